#pragma once
// Host commands run to the end from a test, without a pseudo-terminal: the build's
// own install step, or an installed program whose output and exit status the test
// reads. argv[0] is a path; nothing is looked up on PATH.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace hostcommand {

// Starts args with the file actions given, in the test's environment or in `env`
// ("NAME=value" entries); -1 when it cannot be started.
inline pid_t Spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* fa,
                   const std::vector<std::string>& env = {}) {
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], fa, nullptr, argv.data(), env.empty() ? environ : envp.data()) != 0)
    return -1;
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

// Where a command's standard output goes: a pipe the test reads; none (fd 1 closed);
// /dev/full, where every write fails for want of space; a pipe whose reader is gone,
// with SIGPIPE ignored, so that a write fails with EPIPE instead of killing the
// command.
enum class TStandardOutput { Pipe, Closed, DevFull, BrokenPipe };

struct THostOptions {
  // Set over the test's own environment for the command.
  std::vector<std::pair<std::string, std::string>> Env;
  // Left out of the command's environment (TERM, HOME, ...).
  std::vector<std::string> Unset;
  TStandardOutput Output = TStandardOutput::Pipe;
};

// Runs argv with standard input from /dev/null and its outputs into pipes (standard
// output as the options say): no terminal anywhere.
inline THostRun RunWithoutTerminal(const std::vector<std::string>& args, const THostOptions& options = {}) {
  THostRun r;
  int out[2], err[2];
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : options.Env) replaced = replaced || entry.starts_with(name + "=");
    for (const std::string& name : options.Unset) replaced = replaced || entry.starts_with(name + "=");
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : options.Env) env.push_back(name + "=" + value);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  switch (options.Output) {
    case TStandardOutput::Pipe: posix_spawn_file_actions_adddup2(&fa, out[1], 1); break;
    case TStandardOutput::Closed: posix_spawn_file_actions_addclose(&fa, 1); break;
    case TStandardOutput::DevFull: posix_spawn_file_actions_addopen(&fa, 1, "/dev/full", O_WRONLY, 0); break;
    case TStandardOutput::BrokenPipe:
      posix_spawn_file_actions_adddup2(&fa, out[1], 1);
      close(out[0]);
      out[0] = -1;
      break;
  }
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  if (out[0] >= 0) posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, err[0]);
  struct sigaction ignore = {}, saved = {};
  ignore.sa_handler = SIG_IGN;
  const bool ignorePipe = options.Output == TStandardOutput::BrokenPipe;
  if (ignorePipe) sigaction(SIGPIPE, &ignore, &saved);
  const pid_t pid = hostcommand::Spawn(args, &fa, env);
  if (ignorePipe) sigaction(SIGPIPE, &saved, nullptr);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);
  close(err[1]);
  if (pid >= 0) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = out[0] >= 0 ? 2 : 1;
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
  if (out[0] >= 0) close(out[0]);
  close(err[0]);
  return r;
}
