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

}  // namespace
