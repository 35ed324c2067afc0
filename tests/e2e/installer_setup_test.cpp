// The installer as a user runs it, on a pseudo-terminal: drive C is a temporary
// folder, the sources stand in another one, the current directory of setup.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/drives.h"
#include "dos/paths.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    names.push_back(fs::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

class InstallerE2E : public TProgramFolderTest {
 protected:
  // Drive C empty.
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove_all(Program);
    Drives = "C=" + Drive.string();
  }
  void TearDown() override {
    Session.reset();
    TProgramFolderTest::TearDown();
  }

  void StartSetup() {
    TPtyOptions o;
    o.Argv = {SETUP_EXE};
    o.Env = {{"SORELT_DRIVES", Drives}};
    o.Cwd = (Base / "src").string();
    std::string error;
    Session = TPtySession::Start(o, &error);
    ASSERT_NE(Session, nullptr) << error;
    ASSERT_TRUE(Session->WaitForText("Always Serving The Lord")) << Session->ScreenText();
    Send("\x1b");
    ASSERT_TRUE(Gone("Always Serving The Lord"));
  }
  void Send(std::string_view keys) { ASSERT_TRUE(Session->Send(keys)); }
  bool Gone(std::string_view text) { return ::Gone(*Session, text); }
  bool See(std::string_view text, int timeoutMs = 10000) { return ::See(*Session, text, timeoutMs); }
  // A double frame exactly over these cells.
  bool BoxAt(int x, int y, int w, int h) {
    return Session->Cell(x, y).Cp437 == 0xC9 && Session->Cell(x + w - 1, y).Cp437 == 0xBB &&
           Session->Cell(x, y + h - 1).Cp437 == 0xC8 && Session->Cell(x + w - 1, y + h - 1).Cp437 == 0xBC;
  }
  std::string Text(int x, int y, int n) {
    return Session->RowCp437(y).substr(static_cast<std::size_t>(x), static_cast<std::size_t>(n));
  }

  // One installation with the defaults. The busy box is on the terminal only while the
  // copies run, a few milliseconds: what setup wrote meanwhile shows it was sent out at
  // once, before the copies, and taken away before the next question.
  void InstallWithDefaults() {
    Send("\x1bi");
    ASSERT_TRUE(See("<> Installation Menu <>"));
    EXPECT_EQ(Text(32, 10, 3), " C ");
    EXPECT_EQ(Text(36, 12, 10), " SORELT30 ");
    const std::size_t mark = Session->Output().size();
    Send("\r");
    ASSERT_TRUE(See("Setup is about to add the following line"));
    const std::string written = Session->Output().substr(mark);
    const std::size_t busy = written.find("Please wait ....");
    ASSERT_NE(busy, std::string::npos) << "the busy box was never sent";
    EXPECT_NE(written.find("<> Busy <>"), std::string::npos);
    EXPECT_LT(busy, written.find("Setup is about to add"));
    EXPECT_EQ(Session->ScreenText().find("Please wait"), std::string::npos);
  }

  std::string Drives;
  std::unique_ptr<TPtySession> Session;
};

TEST_F(InstallerE2E, DefaultInstallationWritesTheStartLineThatStartsTheVerseProgram) {
  const std::string ini = ReadFile(Base / "src" / "Sorelt30.ini");

  StartSetup();
  InstallWithDefaults();
  EXPECT_TRUE(See("C:\\SORELT30\\SORELT30.EXE \\SORELT30"));
  Send("a");
  ASSERT_TRUE(See("Autoexec.bat Doesn't Exist."));
  EXPECT_TRUE(See("Creat It On Drive C"));
  Send("\r");
  ASSERT_TRUE(See("Installation Complete."));
  EXPECT_TRUE(BoxAt(26, 10, 28, 5));
  EXPECT_EQ(Text(29, 12, 22), "Installation Complete.");
  EXPECT_EQ(Session->ScreenText().find("Please wait"), std::string::npos);
  // The box goes by itself.
  ASSERT_TRUE(Gone("Installation Complete."));

  const fs::path c = Base / "c";
  EXPECT_EQ(Entries(c), (std::vector<std::string>{"AutoExec.bat", "SORELT30", "SORELT30/Color.Pal",
                                                  "SORELT30/Help.hlp", "SORELT30/Sorelt30.dat",
                                                  "SORELT30/Sorelt30.exe", "SORELT30/Sorelt30.ini"}));
  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  EXPECT_EQ(ReadFile(c / "AutoExec.bat"), line + "\r\n");
  EXPECT_EQ(ReadFile(c / "SORELT30" / "Sorelt30.exe"), ReadFile(fs::path(SORELT_DIST_DIR) / "Sorelt30.ex_"));
  EXPECT_EQ(ReadFile(c / "SORELT30" / "Sorelt30.dat"), ReadFile(Base / "src" / "Sorelt30.dat"));
  EXPECT_EQ(ReadFile(c / "SORELT30" / "Sorelt30.ini"), ini);

  // A second installation in the same run: the same defaults, the line is there.
  InstallWithDefaults();
  Send("a");
  ASSERT_TRUE(See("Installation Complete."));
  ASSERT_TRUE(Gone("Installation Complete."));
  EXPECT_EQ(ReadFile(c / "AutoExec.bat"), line + "\r\n");

  Send("\x1bx");
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitCode(), 0);
  EXPECT_TRUE(Session->TermiosRestored());
  EXPECT_FALSE(Session->AltScreen());

  // The start line as the start-up file runs it, with drive C current: the program
  // through the DOS path, its directory as the argument.
  setenv("SORELT_DRIVES", Drives.c_str(), 1);
  dos::ResetDrives();
  const std::size_t blank = line.find(' ');
  dos::TResolvedPath program;
  ASSERT_EQ(dos::ResolvePath(line.substr(0, blank), program), 0);
  unsetenv("SORELT_DRIVES");
  dos::ResetDrives();
  ASSERT_TRUE(program.Exists);
  TPtyOptions o;
  o.Argv = {program.HostPath, line.substr(blank + 1)};
  o.Env = {{"SORELT_DRIVES", Drives}};
  o.Cwd = c.string();
  std::string error;
  Session = TPtySession::Start(o, &error);
  ASSERT_NE(Session, nullptr) << error;
  EXPECT_TRUE(See("In the beginning God created the heaven and the earth."));
  Send(
      "\x1b"
      "c");
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitCode(), 0);
}

TEST_F(InstallerE2E, InvalidDriveAndMissingHelpFileAreReportedAndNothingMoreIsWritten) {
  fs::remove(Base / "src" / "Help.hlp");
  fs::remove(Base / "c");
  fs::create_directory(Base / "c");
  StartSetup();

  Send("\x1bi");
  ASSERT_TRUE(See("<> Installation Menu <>"));
  Send("Q\r");
  ASSERT_TRUE(See("The Specified Drive Name"));
  EXPECT_TRUE(BoxAt(20, 8, 40, 9));
  EXPECT_EQ(Text(36, 8, 7), " Error ");
  EXPECT_TRUE(See("Is Not Valid."));
  Send("\r");
  ASSERT_TRUE(Gone("The Specified Drive Name"));
  EXPECT_TRUE(Entries(Base / "c").empty());

  Send("\x1bi");
  ASSERT_TRUE(See("<> Installation Menu <>"));
  Send("\r");
  ASSERT_TRUE(See("Cannot Copy Files On The"));
  EXPECT_TRUE(BoxAt(20, 7, 40, 11));
  EXPECT_TRUE(See("Are In The Current Directory."));
  Send("\r");
  ASSERT_TRUE(Gone("Cannot Copy Files On The"));
  EXPECT_EQ(Entries(Base / "c"),
            (std::vector<std::string>{"SORELT30", "SORELT30/Color.Pal", "SORELT30/Sorelt30.dat",
                                      "SORELT30/Sorelt30.exe"}));

  Send("\x1bx");
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitCode(), 0);
  // Neither a start-up file question nor the completion box came.
  EXPECT_EQ(Session->Output().find("Installation Complete."), std::string::npos);
  EXPECT_EQ(Session->Output().find("autoexec.bat file"), std::string::npos);
}

// An installation whose program is a link to the packaged one, as the Debian
// package's wrapper leaves it, with a help file linked too and a settings file whose link
// leads nowhere. Setup run again puts its copies in the links' places and writes
// nothing through them, also as root, for whom no permission bit holds.
TEST_F(InstallerE2E, SetupOverLinksReplacesTheLinksAndLeavesWhatTheyLeadTo) {
  const fs::path packaged = Base / "packaged";
  fs::create_directories(packaged);
  for (const char* f : DistFiles) {
    WriteFile(packaged / f, std::string("the packaged ") + f);
    chmod((packaged / f).c_str(), 0444);
  }
  chmod(packaged.c_str(), 0555);
  const fs::path c = Base / "c";
  const fs::path installed = c / "SORELT30";
  fs::create_directories(installed);
  fs::create_symlink(packaged / "Sorelt30.ex_", installed / "Sorelt30.exe");
  fs::create_symlink("../../packaged/Help.hlp", installed / "Help.hlp");
  fs::create_symlink(Base / "gone" / "Sorelt30.ini", installed / "Sorelt30.ini");
  struct stat before;
  ASSERT_EQ(stat((packaged / "Sorelt30.ex_").c_str(), &before), 0);

  StartSetup();
  InstallWithDefaults();
  Send("a");
  ASSERT_TRUE(See("Autoexec.bat Doesn't Exist."));
  Send("\r");
  ASSERT_TRUE(See("Installation Complete."));
  ASSERT_TRUE(Gone("Installation Complete."));
  Send("\x1bx");
  ASSERT_TRUE(Session->WaitForExit());
  EXPECT_EQ(Session->ExitCode(), 0);

  for (const char* f : DistFiles) {
    SCOPED_TRACE(f);
    EXPECT_EQ(ReadFile(packaged / f), std::string("the packaged ") + f);
    const std::string name = std::string_view(f) == "Sorelt30.ex_" ? "Sorelt30.exe" : f;
    EXPECT_FALSE(fs::is_symlink(installed / name));
    EXPECT_EQ(ReadFile(installed / name), ReadFile(Base / "src" / f));
  }
  EXPECT_EQ(access((installed / "Sorelt30.exe").c_str(), X_OK), 0);
  EXPECT_EQ(Entries(packaged).size(), std::size(DistFiles)) << "nothing left beside the packaged files";
  EXPECT_FALSE(fs::exists(Base / "gone"));
  struct stat after;
  ASSERT_EQ(stat((packaged / "Sorelt30.ex_").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  chmod(packaged.c_str(), 0755);
}

}  // namespace
