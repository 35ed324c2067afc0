// The built sorelt30-autoexec on a pseudo-terminal, with drive C mapped to a temporary folder
// and small shell scripts as the programs that the batch file starts.
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"

// Runs the built program on batch files kept in a temporary folder and compares what reaches the
// terminal with the exact rows expected. The fixture fills the folder that stands for drive C and
// passes the mapping to the child in SORELT_DRIVES, so whatever a test needs there has to be
// written before the child starts. Most checks wait for the exit first and read the screen
// afterwards, when it can no longer change. The last test spawns the process itself, because it
// needs standard input and output to be of different kinds.
extern char** environ;

namespace {

namespace fs = std::filesystem;

class AutoexecBatch : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    // A fatal failure in the base class returns only from its own SetUp, so it has to be asked for
    // here before Base is used.
    if (HasFatalFailure()) return;
    fs::create_directories(Base / "c" / "BIN");
  }

  // The stream is a temporary that closes at the end of its statement, so the bytes are in the
  // file before its mode changes or a child opens it. The folder in `relative` must exist already;
  // SetUp makes only BIN.
  void Write(const fs::path& relative, const std::string& bytes, bool executable = false) {
    const fs::path p = Base / "c" / relative;
    std::ofstream(p, std::ios::binary) << bytes;
    if (executable) fs::permissions(p, fs::perms::owner_exec, fs::perm_options::add);
  }

  std::string Drives() const { return "C=" + (Base / "c").string(); }

  // ASSERT macros need a function that returns void, so a failed start is recorded with EXPECT and
  // comes back as null; callers assert on the pointer before using it.
  std::unique_ptr<TPtySession> Start() {
    TPtyOptions o;
    o.Argv = {AUTOEXEC_EXE};
    o.Env = {{"SORELT_DRIVES", Drives()}};
    o.Cwd = Base.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
  }

  // The screen's rows up to the last one that is not empty, without trailing blanks.
  static std::vector<std::string> Rows(const TPtySession& s) {
    std::vector<std::string> rows;
    for (int y = 0; y < s.Height(); ++y) {
      std::string r = s.RowText(y);
      // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the
      // whole row.
      r.erase(r.find_last_not_of(' ') + 1);
      rows.push_back(r);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

TEST_F(AutoexecBatch, LinesRunInOrderWithEchoRemAndABadCommand) {
  // The shell's printf repeats its format for each argument, so the brackets show how the line was
  // split: two arguments print " [one] [two]", a single one would print " [one two]".
  Write("BIN/SAY.COM", "#!/bin/sh\nprintf 'SAY'; printf ' [%s]' \"$@\"; printf '\\n'\n", true);
  Write("AUTOEXEC.BAT",
        "REM first\r\n@ECHO OFF\r\nREM second\r\nECHO Before\r\nMISSING one\r\n\\BIN\\SAY one two\r\n"
        "ECHO After\r\n");
  auto s = Start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  // The first REM is echoed after the prompt because echo is still on; the @ hides the ECHO OFF
  // line itself, and the second REM leaves no row. The bad command neither stops the batch nor
  // changes the exit code.
  const std::vector<std::string> expected = {"C:\\>REM first", "Before", "Bad command or file name",
                                             "SAY [one] [two]", "After"};
  EXPECT_EQ(Rows(*s), expected);
}

// With one descriptor free the batch file is read, but its program cannot be
// started: the line says so, never that the program is missing. With enough it runs.
TEST_F(AutoexecBatch, AProgramThatCannotBeStartedForWantOfDescriptorsIsNamed) {
  Write("BIN/SAY.COM", "#!/bin/sh\nprintf 'SAY'; printf ' [%s]' \"$@\"; printf '\\n'\n", true);
  Write("AUTOEXEC.BAT", "@ECHO OFF\r\n\\BIN\\SAY one\r\nECHO After\r\n");
  // RLIMIT_NOFILE is one more than the highest descriptor number allowed: at 4, the three standard
  // descriptors leave only number 3.
  const struct {
    unsigned long Limit;
    const char* Line;
  } cases[] = {{4, "Cannot run \\BIN\\SAY: too many open files"}, {16, "SAY [one]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE("ulimit -n " + std::to_string(c.Limit));
    TPtyOptions o;
    o.Argv = {AUTOEXEC_EXE};
    o.Env = {{"SORELT_DRIVES", Drives()}};
    o.Cwd = Base.string();
    o.Limits = {{RLIMIT_NOFILE, c.Limit}};
    std::string error;
    auto s = TPtySession::Start(o, &error);
    ASSERT_TRUE(s) << error;
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    EXPECT_EQ(Rows(*s), (std::vector<std::string>{c.Line, "After"}));
  }
}

TEST_F(AutoexecBatch, ShellCharactersInALineAreNotInterpreted) {
  Write("BIN/SAY.COM", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\n", true);
  Write("AutoExec.bat",
        "@ECHO OFF\r\n\\BIN\\SAY $HOME a>out.txt | tee x ; touch y && %PATH% * `touch z`\r\n");
  auto s = Start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  // Words part at blanks alone, so `touch z` in backquotes arrives as two arguments, each keeping
  // its quote character.
  const std::vector<std::string> expected = {"[$HOME]", "[a>out.txt]", "[|]", "[tee]", "[x]",
                                             "[;]",     "[touch]",     "[y]", "[&&]",  "[%PATH%]",
                                             "[*]",     "[`touch]",    "[z`]"};
  EXPECT_EQ(Rows(*s), expected);
  // A shell would have made these through the redirection, tee and touch. Both the drive's folder
  // and the child's starting folder are searched.
  for (const char* name : {"out.txt", "x", "y", "z"}) {
    EXPECT_FALSE(fs::exists(Base / "c" / name)) << name;
    EXPECT_FALSE(fs::exists(Base / name)) << name;
  }
}

TEST_F(AutoexecBatch, MissingBatchFileIsAQuietSuccess) {
  auto s = Start();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
  // The raw output is compared, since Rows would also be empty for stray blanks or line ends.
  EXPECT_EQ(s->Output(), "");
}

TEST_F(AutoexecBatch, WithoutATerminalNothingRuns) {
  // The marker has an absolute path, so it betrays a run even where the output goes unread.
  Write("BIN/MARK.COM", "#!/bin/sh\ntouch '" + (Base / "marker").string() + "'\n", true);
  Write("AutoExec.bat", "ECHO shown\r\n\\BIN\\MARK\r\n");
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int null = open("/dev/null", O_RDWR);
  const int file = open((Base / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(null, 0);
  ASSERT_GE(file, 0);
  // The children are spawned with this process's own environ, so the mapping is set here and
  // removed after the loop.
  setenv("SORELT_DRIVES", Drives().c_str(), 1);
  struct {
    const char* What;
    int In, Out;
  } cases[] = {{"input a terminal, output a file", slave, file},
               {"input not a terminal, output a terminal", null, slave},
               {"neither a terminal", null, file}};
  for (const auto& c : cases) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, c.In, 0);
    posix_spawn_file_actions_adddup2(&fa, c.Out, 1);
    char* argv[] = {const_cast<char*>(AUTOEXEC_EXE), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, AUTOEXEC_EXE, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.What;
    EXPECT_FALSE(fs::exists(Base / "marker")) << c.What;
  }
  unsetenv("SORELT_DRIVES");
  // Two of the cases write to this one file, so a single look after the loop covers both.
  EXPECT_EQ(fs::file_size(Base / "out"), 0u);
  for (int fd : {master, slave, null, file}) close(fd);
}

}  // namespace
