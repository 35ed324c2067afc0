// Sorelt30 as a user runs it: on a pseudo-terminal, from a folder on a DOS drive that
// holds its files, the screen read back cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> Verses = {"First verse.\r\n\r\nOne 1:1", "Second verse.\r\n\r\nTwo 2:2",
                                         "Third verse.\r\n\r\nThree 3:3"};

const char* const AltC =
    "\x1b"
    "c";

// Drive C is a folder of the test; the program is installed in C:\SORELT30 as the
// installer leaves it.
class VerseProgramTest : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp"});
    std::string data;
    for (const std::string& v : Verses) data += Scramble(v + "$");
    WriteFile(Program / "Sorelt30.dat", data);
  }

  // The installed program with these arguments, in cwd (drive C's folder if empty).
  std::unique_ptr<TPtySession> Start(std::vector<std::string> args, const fs::path& cwd = {}) {
    TPtyOptions o;
    o.Argv = {(Program / "Sorelt30.exe").string()};
    for (auto& a : args) o.Argv.push_back(a);
    o.Cwd = cwd.string();
    return TProgramFolderTest::Start(o);
  }

  // Waits for the desktop with its verse window.
  static bool WaitForDesktop(TPtySession& s) {
    return s.WaitForText("Holy Verse", 10000, 4) && s.WaitForText("Continue", 10000, 24);
  }

  static void ExpectEndedWith(TPtySession& s, int code) {
    ASSERT_TRUE(s.WaitForExit(10000)) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), code);
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.TermiosRestored());
  }
};

TEST_F(VerseProgramTest, EachStartShowsTheNextVerseAndTheLastIsFollowedByTheFirst) {
  const char* positions[] = {"0000000024", "0000000049", "0000000000", "0000000024"};
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE(run);
    auto s = Start({"\\SORELT30"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
    const std::string& verse = Verses[static_cast<std::size_t>(run % 3)];
    const std::string firstLine = verse.substr(0, verse.find('\r'));
    EXPECT_TRUE(s->WaitForText(firstLine, 5000, 6)) << s->ScreenText();
    EXPECT_EQ(s->RowCp437(6).substr(0, 2 + firstLine.size()), "\xBA " + firstLine);
    EXPECT_EQ(s->Cell(2, 6).Attr(), 0x17);
    // The position moves on once the verse is on the screen.
    const std::string moved = std::string("verse line = ") + positions[run] + "\r\n";
    EXPECT_TRUE(s->WaitUntil([&] { return ReadFile(Program / "Sorelt30.ini") == moved; }))
        << ReadFile(Program / "Sorelt30.ini");
    s->Send(AltC);
    ExpectEndedWith(*s, 0);
  }
}

TEST_F(VerseProgramTest, ClickReleasedOnContinueEndsTheProgram) {
  auto s = Start({"C:\\SORELT30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
  // Released elsewhere it does nothing.
  s->Send(TPtySession::SgrMouse(0, 38, 24, true));
  s->Send(TPtySession::SgrMouse(0, 10, 10, false));
  s->Pump(300);
  EXPECT_FALSE(s->Exited());
  s->Send(TPtySession::SgrMouse(0, 38, 24, true));
  s->Send(TPtySession::SgrMouse(0, 38, 24, false));
  ExpectEndedWith(*s, 0);
}

TEST_F(VerseProgramTest, ARelativeArgumentIsTakenFromTheStartDirectory) {
  auto s = Start({"sorelt30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("First verse.", 5000, 6)) << s->ScreenText();
  s->Send(AltC);
  ExpectEndedWith(*s, 0);
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), "verse line = 0000000024\r\n");
}

TEST_F(VerseProgramTest, ABadDirectoryEndsTheProgramBeforeTheScreenIsTakenOver) {
  const struct {
    const char* Arg;
    int Code;
  } cases[] = {{"\\NOWHERE", 3}, {"C:\\SORELT30\\NOWHERE", 3}, {"Q:\\SORELT30", 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arg);
    auto s = Start({c.Arg});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->ExitCode(), c.Code);
    EXPECT_NE(s->Output().find("Runtime error " + std::to_string(c.Code)), std::string::npos) << s->Output();
    EXPECT_EQ(s->Output().find("\x1b[?1049h"), std::string::npos);  // never entered the full screen
    EXPECT_TRUE(s->TermiosRestored());
  }
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), "verse line = 0000000000\r\n");
}

TEST_F(VerseProgramTest, AStartDirectoryThatVanishedGivesTheScreenBackBeforeTheReport) {
  const fs::path start = Drive / "START";
  fs::create_directories(start);
  auto s = Start({"\\SORELT30"}, start);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
  fs::remove(start);
  s->Send(AltC);
  ExpectEndedWith(*s, 3);
  const std::string& out = s->Output();
  const auto report = out.find("Runtime error 3");
  ASSERT_NE(report, std::string::npos) << out;
  EXPECT_NE(out.find("START"), std::string::npos);
  EXPECT_LT(out.rfind("\x1b[?1049l", report), report);
}

TEST_F(VerseProgramTest, AProgramFolderThatVanishedDuringTheStartGivesTheScreenBack) {
  fs::remove(Program / "Sorelt30.ini");
  auto s = Start({"\\SORELT30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("File Sorelt30.ini Not Found.")) << s->ScreenText();
  fs::remove_all(Program);
  s->Send("\r");  // closes the box; the construction then cannot return to the folder
  ExpectEndedWith(*s, 3);
  const std::string& out = s->Output();
  const auto report = out.find("Runtime error 3");
  ASSERT_NE(report, std::string::npos) << out;
  EXPECT_LT(out.rfind("\x1b[?1049l", report), report);
}

TEST_F(VerseProgramTest, F1OpensHelpOnceAndEscClosesIt) {
  auto s = Start({"\\SORELT30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
  s->Send("\x1bOP");
  ASSERT_TRUE(s->WaitForText("The verse window")) << s->ScreenText();
  // 50 x 19, centred: top left at column 15, row 3, titled "Help", only a close icon.
  EXPECT_EQ(s->Cell(15, 3).Cp437, 0xC9);
  EXPECT_EQ(s->Cell(64, 21).Cp437, 0xBC);
  EXPECT_NE(s->RowText(3).find(" Help "), std::string::npos);
  EXPECT_EQ(s->RowCp437(3).substr(17, 3), "[\xFE]");
  EXPECT_EQ(s->RowCp437(3).find("[\x18]"), std::string::npos);
  s->Send("\x1bOP");  // F1 again: no second window
  s->Pump(300);
  s->Send("\x1b");
  ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(3).find(" Help ") == std::string::npos; }))
      << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("First verse.", 5000, 6)) << s->ScreenText();
  EXPECT_EQ(ReadFile(Program / "Help.hlp"), ReadFile(fs::path(SORELT_DIST_DIR) / "Help.hlp"));
  s->Send(AltC);
  ExpectEndedWith(*s, 0);
}

TEST_F(VerseProgramTest, HelpIsFoundBesideAProgramInADeepFolder) {
  // A folder whose DOS path is well over 100 characters long.
  fs::path deep = Program;
  std::string dos = "C:\\SORELT30";
  for (int i = 0; i < 6; ++i) {
    const std::string level = "LEVEL" + std::to_string(i) + "_WITH_A_LONG_NAME";
    deep /= level;
    dos += "\\" + level;
  }
  ASSERT_GT(dos.size() + std::string("\\Help.hlp").size(), 100u);
  fs::create_directories(deep);
  for (const char* f : {"Sorelt30.exe", "Help.hlp", "Sorelt30.dat", "Sorelt30.ini"})
    fs::copy_file(Program / f, deep / f);
  Program = deep;
  auto s = Start({dos});
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
  s->Send("\x1bOP");
  EXPECT_TRUE(s->WaitForText("The verse window")) << s->ScreenText();
  EXPECT_FALSE(s->WaitForText("Could not open help file.", 300));
  s->Send("\x1b");
  s->Pump(300);
  s->Send(AltC);
  ExpectEndedWith(*s, 0);
}

// The program file in a host folder that DOS cannot spell, or that no drive holds
// (a checkout under /home/用户): its help file is found beside it all the same, not
// in the current directory, which has none.
TEST_F(VerseProgramTest, HelpIsFoundBesideAProgramInAFolderDosCannotSpell) {
  const struct {
    const char* Label;
    const char* Folder;  // below the test's base
    const char* Help;    // the help file's name there; nullptr: none
    bool OnNoDrive;      // drive Z is mapped elsewhere
  } cases[] = {
      {"CJK", "\xE7\x94\xA8\xE6\x88\xB7", "Help.hlp", false},
      {"DOS-forbidden, the name in another case", "a*b?c", "HELP.HLP", false},
      {"on no drive", "plain", "Help.hlp", true},
      {"none there", "\xE7\xA9\xBA", nullptr, false},
  };
  fs::remove(Program / "Help.hlp");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const fs::path folder = Base / c.Folder;
    fs::create_directories(folder);
    fs::copy_file(Program / "Sorelt30.exe", folder / "Sorelt30.exe");
    if (c.Help != nullptr) fs::copy_file(Source / "Help.hlp", folder / c.Help);
    TPtyOptions o;
    o.Argv = {(folder / "Sorelt30.exe").string(), "\\SORELT30"};
    std::string drives = "C=" + Drive.string();
    if (c.OnNoDrive) {
      fs::create_directories(Base / "z");
      drives += ";Z=" + (Base / "z").string();
    }
    o.Env = {{"SORELT_DRIVES", drives}};
    o.Cwd = Drive.string();
    auto s = TPtySession::Start(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(WaitForDesktop(*s)) << s->ScreenText();
    s->Send("\x1bOP");
    if (c.Help != nullptr) {
      EXPECT_TRUE(s->WaitForText("The verse window")) << s->ScreenText();
      EXPECT_EQ(s->ScreenText().find("Could not open help file."), std::string::npos) << s->ScreenText();
    } else {
      EXPECT_TRUE(s->WaitForText("Could not open help file.")) << s->ScreenText();
    }
    s->Send("\x1b");
    ASSERT_TRUE(s->WaitUntil([&] {
      const std::string text = s->ScreenText();
      return text.find(" Help ") == std::string::npos && text.find("Could not open") == std::string::npos;
    })) << s->ScreenText();
    s->Send(AltC);
    ExpectEndedWith(*s, 0);
  }
}

}  // namespace
