// --help and --version of the four host commands, as GNU programs answer them: on
// standard output, exit status 0, the version 3.0, with or without a terminal.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"

extern char** environ;

namespace {

struct TRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs argv with standard input from /dev/null and both outputs into pipes: no
// terminal anywhere.
TRun RunWithoutTerminal(const std::vector<std::string>& args) {
  TRun r;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int e = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  if (e == 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0 && poll(fds, 2, -1) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) {
          (i == 0 ? r.Out : r.Err).append(buf, static_cast<std::size_t>(n));
        } else {
          fds[i].fd = -1;
          --open;
        }
      }
    }
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.Status = WEXITSTATUS(status);
  }
  close(out[0]);
  close(err[0]);
  return r;
}

struct TCommand {
  const char* Name;
  std::string Path;
};

std::vector<TCommand> Commands() {
  const std::string tools = SORELT_BINARY_DIR "/tools/";
  return {{"autoexec", AUTOEXEC_EXE},
          {"sorelt-versedata", tools + "sorelt-versedata"},
          {"sorelt-helpc", tools + "sorelt-helpc"},
          {"sorelt30-setup", tools + "sorelt30-setup"}};
}

TEST(HostCommands, AnswerHelpAndVersionWithoutATerminal) {
  for (const TCommand& c : Commands()) {
    // Other arguments before the option change nothing.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"x"}}) {
      std::vector<std::string> argv = {c.Path};
      argv.insert(argv.end(), extra.begin(), extra.end());
      argv.push_back("--version");
      TRun v = RunWithoutTerminal(argv);
      EXPECT_EQ(v.Status, 0) << c.Name << v.Err;
      EXPECT_EQ(v.Err, "") << c.Name;
      EXPECT_TRUE(v.Out.starts_with(std::string(c.Name) + " (Sorelt 3.0) 3.0\n")) << c.Name << ": " << v.Out;
      EXPECT_NE(v.Out.find("Copyright (c) 2026 Sorelt 3.0 developers"), std::string::npos) << v.Out;
      EXPECT_NE(v.Out.find("Expat"), std::string::npos) << v.Out;

      argv.back() = "--help";
      TRun h = RunWithoutTerminal(argv);
      EXPECT_EQ(h.Status, 0) << c.Name << h.Err;
      EXPECT_EQ(h.Err, "") << c.Name;
      EXPECT_TRUE(h.Out.starts_with("Usage: " + std::string(c.Name))) << c.Name << ": " << h.Out;
      EXPECT_NE(h.Out.find("--version"), std::string::npos) << h.Out;
    }
    // A write that fails is an error, not a silent success.
    if (access("/dev/full", W_OK) == 0) {
      const std::string line = "exec \"$0\" --help >/dev/full";
      EXPECT_EQ(RunWithoutTerminal({"/bin/sh", "-c", line, c.Path}).Status, 1) << c.Name;
    }
  }
}

TEST(HostCommands, AnswerHelpOnATerminalWithoutTakingItOver) {
  for (const TCommand& c : Commands()) {
    PtyOptions o;
    o.Argv = {c.Path, "--help"};
    std::string error;
    auto s = PtySession::Start(o, &error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0) << c.Name;
    EXPECT_EQ(s->RowText(0).substr(0, 7 + std::string(c.Name).size()), "Usage: " + std::string(c.Name))
        << s->ScreenText();
  }
}

TEST(HostCommands, AnUnknownOptionIsABadArgument) {
  for (const TCommand& c : Commands()) {
    TRun r = RunWithoutTerminal({c.Path, "--no-such-option", "a", "b"});
    EXPECT_EQ(r.Status, 2) << c.Name << r.Out << r.Err;
    EXPECT_EQ(r.Out, "") << c.Name;
    EXPECT_NE(r.Err.find("usage: "), std::string::npos) << c.Name << r.Err;
  }
}

}  // namespace
