#pragma once
// Host commands run to the end from a test, without a pseudo-terminal: the build's
// own install step, or an installed program whose output and exit status the test
// reads. argv[0] is a path; nothing is looked up on PATH.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace hostcommand {

// Starts args with the file actions given; -1 when it cannot be started.
inline pid_t Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* fa) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], fa, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The exit status of a started command, or -1 when it did not exit by itself.
inline int ExitStatus(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace hostcommand

// Exit status of a program run with its standard output thrown away (its standard
// input and error are the test's), or -1.
inline int RunQuietly(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const pid_t pid = hostcommand::Spawn(args, &fa);
  posix_spawn_file_actions_destroy(&fa);
  return pid < 0 ? -1 : hostcommand::ExitStatus(pid);
}

// What a command run without a terminal wrote, and its exit status (-1: it did not
// start, or did not exit by itself).
struct THostRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs argv with standard input from /dev/null and both outputs into pipes: no
// terminal anywhere.
inline THostRun RunWithoutTerminal(const std::vector<std::string>& args) {
  THostRun r;
  int out[2], err[2];
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  const pid_t pid = hostcommand::Spawn(args, &fa);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  if (pid >= 0) {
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
    r.Status = hostcommand::ExitStatus(pid);
  }
  close(out[0]);
  close(err[0]);
  return r;
}
