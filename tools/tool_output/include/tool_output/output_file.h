#pragma once
// The build tools' output files. The content goes to a new file beside the output,
// which takes the output's name only once every byte is on disk; a write that fails
// (a full disk, a file-size limit) leaves the previous output as it was. A tool ended
// meanwhile by SIGINT, SIGTERM or SIGHUP removes that file first and then dies by the
// signal; only a kill that no program can catch leaves a hidden ".NAME.XXXXXX".
//
// An output that is a pipe or a character device (a terminal, /dev/null) takes the
// content where it stands, as a shell's redirection gives it: nothing is made, renamed
// or changed beside it, and the open waits for a pipe's reader. A name that holds no
// file's content (a directory, a socket, a block device, a link that leads nowhere) is
// refused before anything is written. A file reached through a descriptor's link
// (/dev/stdout, /dev/fd/N) is the open file itself, which the shell may go on writing
// or may have opened to add to: the output goes at its end, nothing replaced.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace tools {

// How an output is written.
enum class TOutputKind {
  File,     // a regular file, or no entry yet: replaced whole
  Stream,   // a pipe or a character device: written in place
  Opened,   // a file reached through a descriptor's link: added at its end
  Refused,  // no place for a file's content
};

struct TOutputTarget {
  TOutputKind Kind = TOutputKind::File;
  std::string Path;     // what gets the content: for a file, the one a link leads to
  std::string Refusal;  // why not, for a message: "it is a socket"
};

// The kind for an entry's type, links followed.
inline TOutputKind OutputKindOf(mode_t mode) {
  if (S_ISREG(mode)) return TOutputKind::File;
  if (S_ISFIFO(mode) || S_ISCHR(mode)) return TOutputKind::Stream;
  return TOutputKind::Refused;
}

// An entry's type as a message names it.
inline std::string EntryTypeName(mode_t mode) {
  if (S_ISREG(mode)) return "a file";
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a link";
  return "no file";
}

// Whether the name leads, link by link, through a folder of open descriptors
// (/proc/PID/fd): such a link stands for a file opened elsewhere, not for a name.
inline bool ThroughDescriptor(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {  // the kernel's own bound on links
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char* real = realpath(dir.c_str(), nullptr);
    if (real == nullptr) return false;
    const std::string folder = real;
    free(real);
    struct statfs fs {};
    if (folder.size() > 3 && folder.compare(folder.size() - 3, 3, "/fd") == 0 &&
        statfs(folder.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC)
      return true;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    char next[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), next, sizeof next - 1);
    if (n <= 0) return false;
    path = next[0] == '/' ? std::string(next, static_cast<std::size_t>(n))
                          : folder + "/" + std::string(next, static_cast<std::size_t>(n));
  }
  return false;
}

// What the name given as an output stands for, looked at before anything is written.
inline TOutputTarget ClassifyOutput(const std::string& given) {
  TOutputTarget target;
  target.Path = given;
  struct stat st {};
  if (stat(given.c_str(), &st) != 0) {
    const int error = errno;
    struct stat link {};
    if (lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      // Written through, it would make a file wherever the link points.
      target.Kind = TOutputKind::Refused;
      target.Refusal = error == ELOOP ? "it is a loop of links" : "it is a link that leads nowhere";
    } else if (error != ENOENT) {
      target.Kind = TOutputKind::Refused;
      target.Refusal = std::strerror(error);
    }
    return target;
  }
  target.Kind = OutputKindOf(st.st_mode);
  if (target.Kind == TOutputKind::Refused) {
    target.Refusal = "it is " + EntryTypeName(st.st_mode);
  } else if (target.Kind == TOutputKind::File) {
    if (ThroughDescriptor(given)) {
      target.Kind = TOutputKind::Opened;
      return target;
    }
    // An output that is a link is replaced where it leads, and the link stays. One
    // whose file has no name that leads back to it has no place for a rename, and
    // the link must not take the file's place.
    char* real = realpath(given.c_str(), nullptr);
    struct stat named {};
    if (real == nullptr || stat(real, &named) != 0 || named.st_dev != st.st_dev ||
        named.st_ino != st.st_ino) {
      target.Kind = TOutputKind::Refused;
      target.Refusal = "it leads to a file that has no name";
    } else {
      target.Path = real;
    }
    free(real);
  }
  return target;
}

// Empty when the output can be written; otherwise why not, for a message. A tool with
// several outputs asks for each before it writes the first.
inline std::string OutputRefusal(const std::string& given) { return ClassifyOutput(given).Refusal; }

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

// 0 once every byte is written, or the error that stopped the write.
inline int WriteAll(int fd, std::string_view contents) {
  for (std::size_t done = 0; done < contents.size();) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return ENOSPC;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

// Writes the whole content to a pipe or a device, or at the end of an open file; a
// reader that goes away is a failed write, not the tool's death.
inline std::string WriteInPlace(const TOutputTarget& target, std::string_view contents) {
  const bool opened = target.Kind == TOutputKind::Opened;
  int fd = -1;
  do {
    fd = open(target.Path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (opened ? O_APPEND : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::strerror(errno);
  // Something else put there since it was looked at would be written over.
  struct stat st {};
  if (fstat(fd, &st) != 0 || OutputKindOf(st.st_mode) != (opened ? TOutputKind::File : TOutputKind::Stream)) {
    close(fd);
    return opened ? "it is no longer a file" : "it is no longer a pipe or a device";
  }
  struct sigaction ignore {};
  struct sigaction old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  const bool ignoring = sigaction(SIGPIPE, &ignore, &old) == 0;
  int error = WriteAll(fd, contents);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (ignoring) sigaction(SIGPIPE, &old, nullptr);
  return error == 0 ? std::string() : std::strerror(error);
}

}  // namespace detail

// Empty when the output is in place; otherwise why not, for a message.
inline std::string ReplaceOutputFile(const std::string& given, std::string_view contents) {
  // Beyond a file-size limit a write must come back short, not kill the tool.
  signal(SIGXFSZ, SIG_IGN);
  const TOutputTarget target = ClassifyOutput(given);
  if (target.Kind == TOutputKind::Refused) return target.Refusal;
  if (target.Kind != TOutputKind::File) return detail::WriteInPlace(target, contents);
  const std::string& path = target.Path;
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
  int error = detail::WriteAll(fd, contents);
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
