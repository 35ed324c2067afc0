#pragma once
// Processes doing the same step at the same moment, for races between programs: each
// is a child that waits at a closed gate, and all of them go together when it opens.
// Each child ends with status 0 when its step succeeded, 1 when it failed; a child
// that did not succeed fails the test. Call it inside ASSERT_NO_FATAL_FAILURE so that
// a fork or a wait that fails ends the test.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

inline void RunAtOnce(int processes, const std::function<bool()>& step) {
  int gate[2];
  ASSERT_EQ(pipe(gate), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < processes; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(gate[1]);
      char go;
      if (read(gate[0], &go, 1) != 0) _exit(2);
      _exit(step() ? 0 : 1);
    }
    children.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // all go
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
}
