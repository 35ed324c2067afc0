// The build tools' output file and the signals that end a tool: SIGINT, SIGTERM or
// SIGHUP, whether it comes the moment the temporary file exists or in the middle of
// the write, removes that file, leaves the previous output as it was, and the tool
// dies by the signal. The test's own mkostemp and fsync, which the output file calls,
// send the signal at those two moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/signal_on_create.h"
#include "support/test_files.h"
#include "tool_output/output_file.h"

namespace {
volatile sig_atomic_t gSignalOnFlush = 0;
}  // namespace

// The content is written, not yet on disk: the middle of the write.
extern "C" int fsync(int fd) {
  if (gSignalOnFlush != 0) raise(gSignalOnFlush);
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

TEST(ToolOutputSignal, ASignalRemovesTheTemporaryFileAndEndsTheTool) {
  for (const bool onCreate : {true, false}) {
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(sig)) + (onCreate ? ", at the creation" : ", in the write"));
      std::string pattern = (fs::temp_directory_path() / "sorelt30-tools-XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      const fs::path dir = pattern;
      WriteFile(dir / "Help.hlp", "previous output");
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        signal(sig, SIG_DFL);  // as a shell starts a tool
        (onCreate ? SignalOnCreate : gSignalOnFlush) = sig;
        const std::string why = tools::ReplaceOutputFile((dir / "Help.hlp").string(), "new output");
        _exit(why.empty() ? 0 : 1);  // the signal never came
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
      EXPECT_EQ(names, std::vector<std::string>{"Help.hlp"});
      EXPECT_EQ(ReadFile(dir / "Help.hlp"), "previous output");
      fs::remove_all(dir);
    }
  }
}

// The tool's own actions are back afterwards, and an ignored signal stays ignored
// while the output is written.
TEST(ToolOutputSignal, TheToolsOwnActionsStayAsTheyWere) {
  std::string pattern = (fs::temp_directory_path() / "sorelt30-tools-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_IGN);  // as nohup starts it
    gSignalOnFlush = SIGHUP;
    if (!tools::ReplaceOutputFile((dir / "Color.Pal").string(), "palette").empty()) _exit(1);
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    if (now.sa_handler != SIG_DFL) _exit(2);
    sigaction(SIGHUP, nullptr, &now);
    if (now.sa_handler != SIG_IGN) _exit(3);
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    if (sigismember(&mask, SIGINT) || sigismember(&mask, SIGTERM) || sigismember(&mask, SIGHUP)) _exit(4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(dir / "Color.Pal"), "palette");
  fs::remove_all(dir);
}

}  // namespace
