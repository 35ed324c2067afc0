// What the system's login hook relies on in autoexec: --quiet leaves only the
// started programs' output on the terminal, and the mark of the login shell makes a
// second run from that same shell do nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace {

namespace fs = std::filesystem;

class AutoexecHook : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(Base / "c" / "BIN");
    const fs::path say = Base / "c" / "BIN" / "SAY.COM";
    std::ofstream(say, std::ios::binary) << "#!/bin/sh\necho \"SAID $*\"\n";
    fs::permissions(say, fs::perms::owner_exec, fs::perm_options::add);
    // Echo on, an ECHO text, a missing program, then one that runs.
    std::ofstream(Base / "c" / "AUTOEXEC.BAT", std::ios::binary)
        << "ECHO Hello\r\nC:\\NOWHERE\\MISSING.EXE\r\nC:\\BIN\\SAY.COM one\r\n";
  }

  // The screen's text once autoexec has ended, without blank rows and trailing blanks.
  std::string Run(const std::vector<std::string>& args, const std::string& mark) {
    PtyOptions o;
    o.Argv = {AUTOEXEC_EXE};
    o.Argv.insert(o.Argv.end(), args.begin(), args.end());
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}, {"SORELT30_AUTOEXEC_DONE", mark}};
    o.Cwd = Base.string();
    std::string error;
    auto s = PtySession::Start(o, &error);
    EXPECT_NE(s, nullptr) << error;
    if (!s) return "<not started>";
    EXPECT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    std::string text;
    for (int y = 0; y < s->Height(); ++y) {
      std::string r = s->RowText(y);
      r.erase(r.find_last_not_of(' ') + 1);
      if (!r.empty()) text += r + "\n";
    }
    return text;
  }
};

TEST_F(AutoexecHook, QuietShowsOnlyWhatTheProgramsPrint) {
  const std::string loud = Run({}, "");
  EXPECT_NE(loud.find("Hello"), std::string::npos) << loud;
  EXPECT_NE(loud.find("Bad command or file name"), std::string::npos) << loud;
  EXPECT_NE(loud.find("SAID one"), std::string::npos) << loud;
  for (const char* option : {"--quiet", "-q"}) EXPECT_EQ(Run({option}, ""), "SAID one\n") << option;
  EXPECT_EQ(Run({"--quiet", "c:"}, ""), "SAID one\n");
}

TEST_F(AutoexecHook, TheLoginShellsMarkStopsASecondRunFromThatShellOnly) {
  // The session's parent is this test process, which stands for the login shell.
  const std::string self = std::to_string(getpid());
  EXPECT_EQ(Run({"--quiet"}, self), "");
  EXPECT_EQ(Run({}, self), "");
  // Another shell's mark, or an empty one (how the hook runs it), changes nothing.
  EXPECT_EQ(Run({"--quiet"}, std::to_string(getpid() + 100000)), "SAID one\n");
  EXPECT_EQ(Run({"--quiet"}, ""), "SAID one\n");
}

// A bad entry in the drive table at a quiet login: autoexec says nothing of it, and
// the verse program it starts tells it once, after giving the screen back.
class AutoexecQuietTable : public TProgramFolderTest {};

TEST_F(AutoexecQuietTable, TheDriveTableIsToldOnceByTheProgramItStarts) {
  std::ofstream(Drive / "AUTOEXEC.BAT", std::ios::binary)
      << "@ECHO OFF\r\nC:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n";
  const std::string warning = "SORELT_DRIVES: entry \"Q=relative\" ignored";
  PtyOptions o;
  o.Argv = {AUTOEXEC_EXE, "--quiet"};
  o.Env = {{"SORELT_DRIVES", "C=" + Drive.string() + ";Q=relative"}, {"SORELT30_AUTOEXEC_DONE", ""}};
  o.Cwd = Base.string();
  std::string error;
  auto s = PtySession::Start(o, &error);
  ASSERT_NE(s, nullptr) << error;
  ASSERT_TRUE(s->WaitForText("A verse.")) << s->ScreenText();
  EXPECT_EQ(s->Output().find(warning), std::string::npos) << "told before the program ran";
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  const std::string& out = s->Output();
  const std::size_t first = out.find(warning);
  ASSERT_NE(first, std::string::npos) << s->ScreenText();
  EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << "told twice:\n" << s->ScreenText();
}

}  // namespace
