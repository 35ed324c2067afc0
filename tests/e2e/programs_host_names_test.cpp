// The programs started in a host folder that DOS cannot name: a name outside code
// page 437 or with a character DOS forbids, or a folder that no drive holds. The
// verse program reads its files there, ends with 0 and gives the directory back;
// setup finds its five files there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Names as the build delivers them. SetUp puts all five into three folders; setup later installs
// Sorelt30.ex_ under the name Sorelt30.exe.
const char* const DistFiles[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"};
constexpr const char* FirstVerse = "In the beginning God created the heaven and the earth.";

struct THostFolder {
  const char* Label;
  const char* Name;  // the folder the programs start in, below the test's base
  bool OnNoDrive;    // drive Z is mapped elsewhere, so no drive holds the folder
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a failing case, not
// the raw bytes of the struct.
void PrintTo(const THostFolder& f, std::ostream* os) { *os << f.Label; }

// Each test gets a fresh base with the start folder, c (drive C, with an installed SORELT30) and
// an empty z side by side. Since the start folder lies beside c and not below it, drive C never
// holds it.
class HostNamesE2E : public ::testing::TestWithParam<THostFolder> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt30-names-XXXXXX").string();
    // mkdtemp overwrites the six X in place, so pattern holds the real folder name only after this
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Base = fs::canonical(pattern);
    Start = Base / GetParam().Name;
    fs::create_directories(Start / "sub");
    fs::create_directories(Base / "c" / "SORELT30");
    fs::create_directories(Base / "z");
    for (const char* f : DistFiles) {
      const fs::path from = fs::path(SORELT_DIST_DIR) / f;
      ASSERT_TRUE(fs::exists(from)) << from << " is missing: build the whole project first";
      fs::copy_file(from, Start / f);
      fs::copy_file(from, Start / "sub" / f);
      fs::copy_file(from, Base / "c" / "SORELT30" / f);
    }
    Drives = "C=" + (Base / "c").string();
    // Z is mapped only for this case, to an empty sibling of the start folder.
    if (GetParam().OnNoDrive) Drives += ";Z=" + (Base / "z").string();
  }
  void TearDown() override {
    // The session goes first, so that the folder is not deleted under a program it still holds.
    // The error_code overload keeps a failed cleanup from throwing.
    Session.reset();
    std::error_code ec;
    fs::remove_all(Base, ec);
  }

  // Replaces the session of an earlier call, so one test can run several programs in turn from the
  // same folder.
  void Run(std::vector<std::string> argv) {
    TPtyOptions o;
    o.Argv = std::move(argv);
    o.Env = {{"SORELT_DRIVES", Drives}};
    o.Cwd = Start.string();
    std::string error;
    Session = TPtySession::Start(o, &error);
    ASSERT_NE(Session, nullptr) << error;
  }
  // The :: is needed: inside the class this member hides the two-argument helper of the same name.
  bool See(std::string_view text) { return ::See(*Session, text); }
  // The first verse, then Alt+C: the program ends with 0 and no run-time error, so
  // the directory current at start was entered again.
  void ShowVerseAndContinue(std::vector<std::string> argv) {
    Run(std::move(argv));
    ASSERT_TRUE(See(FirstVerse));
    // The literal is split because c is a hex digit: "\x1bc" would be read as one escape, not as
    // Esc and c.
    ASSERT_TRUE(
        Session->Send("\x1b"
                      "c"));
    ASSERT_TRUE(Session->WaitForExit());
    EXPECT_EQ(Session->ExitCode(), 0);
    EXPECT_EQ(Session->Output().find("Runtime error"), std::string::npos) << Session->ScreenText();
  }

  fs::path Base;
  fs::path Start;
  std::string Drives;
  std::unique_ptr<TPtySession> Session;
};

TEST_P(HostNamesE2E, TheVerseProgramReadsItsFilesThereAndGivesTheDirectoryBack) {
  // Read before any run. The three copies of the file start out equal, so this one text serves as
  // the reference for all of them.
  const std::string delivered = ReadFile(Start / "Sorelt30.ini");
  {
    SCOPED_TRACE("no argument: the files of the start directory");
    ShowVerseAndContinue({SORELT30_EXE});
    EXPECT_NE(ReadFile(Start / "Sorelt30.ini"), delivered) << "the rotation did not move on there";
  }
  {
    SCOPED_TRACE("the installed directory, on another drive");
    ShowVerseAndContinue({SORELT30_EXE, "C:\\SORELT30"});
    EXPECT_NE(ReadFile(Base / "c" / "SORELT30" / "Sorelt30.ini"), delivered);
  }
  {
    // The two runs before wrote to other folders, so a change in this copy can only come from this
    // run.
    SCOPED_TRACE("a relative argument, below the start directory");
    ShowVerseAndContinue({SORELT30_EXE, "sub"});
    EXPECT_NE(ReadFile(Start / "sub" / "Sorelt30.ini"), delivered);
  }
}

TEST_P(HostNamesE2E, SetupFindsItsFiveFilesThere) {
  Run({SETUP_EXE});
  ASSERT_TRUE(See("Always Serving The Lord"));
  ASSERT_TRUE(Session->Send("\x1b"));
  ASSERT_TRUE(Session->Send("\x1bi"));
  ASSERT_TRUE(See("<> Installation Menu <>"));
  // The copy SetUp made goes away before Enter starts the installation, so the files compared at
  // the end are ones setup wrote.
  fs::remove_all(Base / "c" / "SORELT30");
  ASSERT_TRUE(Session->Send("\r"));
  ASSERT_TRUE(See("Setup is about to add the following line"));
  // Checked once the next dialog is up; before that, the complaint could be absent merely because
  // setup had not looked yet.
  EXPECT_EQ(Session->ScreenText().find("Make Sure That The Needed Files"), std::string::npos);
  ASSERT_TRUE(Session->Send("a"));
  // SetUp put nothing but SORELT30 on drive C, so this message is the expected one.
  ASSERT_TRUE(See("Autoexec.bat Doesn't Exist."));
  ASSERT_TRUE(Session->Send("\r"));
  ASSERT_TRUE(See("Installation Complete."));
  // No key is sent here: the message has to leave the screen by itself before Alt+X is typed.
  ASSERT_TRUE(Session->WaitUntil(
      [&] { return Session->ScreenText().find("Installation Complete.") == std::string::npos; }));
  ASSERT_TRUE(Session->Send("\x1bx"));
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitCode(), 0);
  const struct {
    const char* From;
    const char* To;
  } copies[] = {{"Sorelt30.dat", "Sorelt30.dat"},
                {"Sorelt30.ex_", "Sorelt30.exe"},
                {"Color.Pal", "Color.Pal"},
                {"Help.hlp", "Help.hlp"},
                {"Sorelt30.ini", "Sorelt30.ini"}};
  // Only the .ex_ file changes its name; its bytes must arrive as they were, like those of the
  // other four.
  for (const auto& c : copies) {
    SCOPED_TRACE(c.To);
    const fs::path to = Base / "c" / "SORELT30" / c.To;
    ASSERT_TRUE(fs::exists(to));
    EXPECT_EQ(ReadFile(to), ReadFile(Start / c.From));
  }
}

// Both tests run for each folder, eight in all. The names are UTF-8: E7 94 A8 is U+7528 and F0 9F
// 98 80 is U+1F600, neither in code page 437. The last name is an ordinary one, so there only the
// drive mapping makes the difference.
INSTANTIATE_TEST_SUITE_P(Folders, HostNamesE2E,
                         ::testing::Values(THostFolder{"Cjk", "\xE7\x94\xA8\xE6\x88\xB7", false},
                                           THostFolder{"EmojiAndBlank", "verse \xF0\x9F\x98\x80", false},
                                           THostFolder{"DosForbidden", "a*b?c:d\"e<f>g|h", false},
                                           THostFolder{"OnNoDrive", "plain", true}),
                         [](const auto& test) { return std::string(test.param.Label); });

}  // namespace
