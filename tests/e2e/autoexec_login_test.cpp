// From an installed distribution to a verse at each login: the build is installed
// into a temporary prefix, the installed sorelt30-setup installs onto a drive mapped
// to a temporary folder, and the installed sorelt30-autoexec then runs the start line that
// setup wrote, twice, on a pseudo-terminal.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dos/cp437.h"
#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "versedata/versedata.h"

namespace {

namespace fs = std::filesystem;

#if defined(SETUP_EXE) && defined(SORELT30_EXE)

// The first line of each verse of a data file, as the terminal shows it.
std::vector<std::string> FirstLines(const fs::path& data) {
  std::vector<std::string> records;
  // EXPECT lets a decoding failure be recorded without stopping the function; the caller's check
  // for at least two verses then ends the test if too few records came back.
  const versedata::TStatus s = versedata::DecodeFile(ReadFile(data), records);
  EXPECT_TRUE(s.Succeeded) << s.Error;
  std::vector<std::string> lines;
  // A record without a line break makes find return npos, and substr then takes the whole record.
  // A record "A\r\nB" gives "A".
  for (const std::string& r : records) lines.push_back(dos::Cp437ToUtf8(r.substr(0, r.find("\r\n"))));
  return lines;
}

class AutoexecLogin : public TDriveFolderTest {
 protected:
  // Setup and autoexec are both started through here with the same drive map, so autoexec finds
  // under C: what setup wrote there. A failed start records a failure and returns null, which
  // callers must check before using the session.
  std::unique_ptr<TPtySession> Start(const fs::path& program) {
    TPtyOptions o;
    o.Argv = {program.string()};
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}};
    o.Cwd = Base.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
  }
};

TEST_F(AutoexecLogin, InstalledSetupThenEachLoginShowsTheNextVerse) {
  const fs::path prefix = Base / "prefix";
  ASSERT_EQ(RunQuietly({CMAKE_EXE, "--install", SORELT_BINARY_DIR, "--prefix", prefix.string()}), 0);
  const fs::path dist = prefix / "lib/sorelt30";
  for (const char* name : {"setup", "Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
    EXPECT_TRUE(fs::is_regular_file(dist / name)) << name;
  for (const char* name :
       {"sorelt30", "sorelt30-autoexec", "sorelt30-setup", "sorelt-versedata", "sorelt-helpc"})
    EXPECT_EQ(access((prefix / "bin" / name).c_str(), X_OK), 0) << name;
  for (const char* name :
       {"sorelt30-autoexec.1", "sorelt30-setup.1", "sorelt30.1", "sorelt-versedata.1", "sorelt-helpc.1"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/man/man1" / name)) << name;
  // The commands carry the package's prefix: sorelt30 itself, sorelt30- for the
  // user's commands, sorelt- for the data tools.
  for (const auto& e : fs::directory_iterator(prefix / "bin")) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name == "sorelt30" || name.starts_with("sorelt30-") || name.starts_with("sorelt-")) << name;
  }
  // A page's NAME line lists the commands it describes, for whatis and apropos, and
  // nothing that is no command on PATH.
  for (const auto& e : fs::directory_iterator(prefix / "share/man/man1")) {
    const std::string text = ReadFile(e.path());
    if (text.starts_with(".so ")) continue;  // another command's page, by its name
    std::istringstream page(text);
    std::string line;
    while (std::getline(page, line) && line != ".SH NAME") {
    }
    std::getline(page, line);
    const std::size_t dash = line.find(" \\- ");
    ASSERT_NE(dash, std::string::npos) << e.path() << ": " << line;
    std::istringstream names(line.substr(0, dash));
    for (std::string written; std::getline(names >> std::ws, written, ',');) {
      std::string name;  // roff's \- is the command's hyphen
      for (const char c : written)
        if (c != '\\') name += c;
      EXPECT_EQ(access((prefix / "bin" / name).c_str(), X_OK), 0) << e.path() << " names " << name;
    }
  }

  // The installer with its defaults, C and SORELT30, adding the start line to a new
  // C:\AutoExec.bat.
  {
    auto s = Start(prefix / "bin/sorelt30-setup");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find("Always Serving") == std::string::npos; }));
    ASSERT_TRUE(s->Send("\x1bi"));
    ASSERT_TRUE(s->WaitForText("Installation Menu")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    ASSERT_TRUE(s->WaitForText("Setup is about to add")) << s->ScreenText();
    ASSERT_TRUE(
        s->Send("\x1b"
                "a"));
    ASSERT_TRUE(s->WaitForText("Autoexec.bat Doesn't Exist.")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    ASSERT_TRUE(s->WaitForText("Installation Complete.")) << s->ScreenText();
    ASSERT_TRUE(
        s->WaitUntil([&] { return s->ScreenText().find("Installation Complete.") == std::string::npos; }));
    ASSERT_TRUE(s->Send("\x1bx"));
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
  }
  EXPECT_EQ(ReadFile(Base / "c/AutoExec.bat"), "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n");
  EXPECT_EQ(ReadFile(Base / "c/SORELT30/Sorelt30.exe"), ReadFile(dist / "Sorelt30.ex_"));

  const std::vector<std::string> verses = FirstLines(dist / "Sorelt30.dat");
  ASSERT_GE(verses.size(), 2u);
  ASSERT_NE(verses[0], verses[1]);
  for (int login = 0; login < 2; ++login) {
    auto s = Start(prefix / "bin/sorelt30-autoexec");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->WaitForText(verses[login])) << "login " << login << "\n" << s->ScreenText();
    EXPECT_TRUE(s->WaitForText("Holy Verse"));
    ASSERT_TRUE(
        s->Send("\x1b"
                "c"));
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0) << "login " << login;
  }
}

#else

// Carries the same name as the real test, so a build without one of the two programs reports a
// skip instead of silently lacking the test.
TEST(AutoexecLogin, InstalledSetupThenEachLoginShowsTheNextVerse) {
  GTEST_SKIP() << "needs the setup and Sorelt30 targets";
}

#endif

}  // namespace
