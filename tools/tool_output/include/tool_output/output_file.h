#pragma once
// The build tools' output files. The content goes to a new file beside the output,
// which takes the output's name only once every byte is on disk; a write that fails
// (a full disk, a file-size limit) leaves the previous output as it was. A tool ended
// meanwhile by SIGINT, SIGTERM or SIGHUP removes that file first and then dies by the
// signal; only a kill that no program can catch leaves a hidden ".NAME.XXXXXX".
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace tools {

namespace detail {

// The temporary file being written, for the signal handler: plain storage, so that
// the handler neither allocates nor locks.
inline char UnfinishedOutput[4096];
inline volatile sig_atomic_t UnfinishedOutputSet = 0;

inline constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

inline void RemoveUnfinishedOutput(int sig) {
  if (UnfinishedOutputSet) unlink(UnfinishedOutput);
  UnfinishedOutputSet = 0;
  // Then the signal's own end, once this handler returns.
  signal(sig, SIG_DFL);
  raise(sig);
}

// From the creation of the temporary file until its end: the ending signals remove
// it. They are held back until the file is registered, so that none is missed; a
// signal that its sender made the tool ignore stays ignored.
class TUnfinishedOutput {
 public:
  TUnfinishedOutput() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : EndingSignals) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &SavedMask);
    Blocked = true;
    struct sigaction remove {};
    remove.sa_handler = RemoveUnfinishedOutput;
    sigemptyset(&remove.sa_mask);
    for (int sig : EndingSignals) sigaddset(&remove.sa_mask, sig);
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
      Caught[i] = false;
      if (sigaction(EndingSignals[i], nullptr, &Old[i]) != 0) continue;
      if (!(Old[i].sa_flags & SA_SIGINFO) && Old[i].sa_handler == SIG_IGN) continue;
      Caught[i] = sigaction(EndingSignals[i], &remove, nullptr) == 0;
    }
  }
  ~TUnfinishedOutput() {
    Hold();
    UnfinishedOutputSet = 0;
    for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
      if (Caught[i]) sigaction(EndingSignals[i], &Old[i], nullptr);
    Let();
  }
  TUnfinishedOutput(const TUnfinishedOutput&) = delete;
  TUnfinishedOutput& operator=(const TUnfinishedOutput&) = delete;

  // Registers the file just made, and lets the signals come.
  void Registered(const std::string& temp) {
    if (temp.size() < sizeof UnfinishedOutput) {
      std::memcpy(UnfinishedOutput, temp.c_str(), temp.size() + 1);
      UnfinishedOutputSet = 1;
    }
    Let();
  }
  // Held back again: the file is being renamed or removed.
  void Hold() {
    if (Blocked) return;
    sigset_t ending;
    sigemptyset(&ending);
    for (int sig : EndingSignals) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    Blocked = true;
  }

 private:
  void Let() {
    if (!Blocked) return;
    Blocked = false;
    pthread_sigmask(SIG_SETMASK, &SavedMask, nullptr);
  }

  sigset_t SavedMask{};
  bool Blocked = false;
  struct sigaction Old[std::size(EndingSignals)]{};
  bool Caught[std::size(EndingSignals)]{};
};

}  // namespace detail

// Empty when the output is in place; otherwise why not, for a message.
inline std::string ReplaceOutputFile(const std::string& given, std::string_view contents) {
  // Beyond a file-size limit a write must come back short, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);
  // An output that is a link is replaced where it leads, and the link stays.
  std::string path = given;
  if (char* real = realpath(given.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "/." + name + ".XXXXXX";
  detail::TUnfinishedOutput unfinished;
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  unfinished.Registered(temp);
  // The output keeps the permissions of the file it replaces, or gets those of a new one.
  struct stat old {};
  mode_t mode = 0;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  int error = 0;
  for (std::size_t done = 0; done < contents.size() && error == 0;) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      error = ENOSPC;
    } else if (errno != EINTR) {
      error = errno;
    }
  }
  if (error == 0 && fchmod(fd, mode) != 0) error = errno;
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  // A signal from here on finds the output complete, or the old one and no litter.
  unfinished.Hold();
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace tools
