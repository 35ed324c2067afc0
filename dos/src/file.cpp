#include "dos/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/paths.h"
#include "internal.h"

namespace dos {

namespace detail {

bool IsExecutableName(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  std::string ext;
  for (char c : name.substr(name.size() - 3))
    ext += static_cast<char>(Cp437UpCase(static_cast<unsigned char>(c)));
  return ext == "EXE" || ext == "COM" || ext == "BAT";
}

mode_t CreationMode(std::string_view name) { return IsExecutableName(name) ? 0777 : 0666; }

void IgnoreFileSizeSignal() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction old {};
  if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGXFSZ, &ign, nullptr);
  }
}

}  // namespace detail

namespace {

std::string ParentOf(const std::string& host) {
  const auto slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

// Execute bits where read bits are for an executable name, none otherwise.
mode_t ExecFixedMode(mode_t mode, std::string_view name) {
  mode &= 07777;
  if (detail::IsExecutableName(name)) return mode | ((mode & 0444) >> 2);
  return mode & ~static_cast<mode_t>(0111);
}

void MarkArchive(int fd) {
  unsigned char kept = 0;
  if (fgetxattr(fd, detail::AttrXattr, &kept, 1) == 1 && (kept & faArchive) == 0) {
    kept |= faArchive;
    fsetxattr(fd, detail::AttrXattr, &kept, 1, 0);
  }
}

mode_t CurrentUmask() {
  const mode_t m = umask(0);
  umask(m);
  return m;
}

// The temporary files of replacements in progress, in plain arrays so that a signal
// handler can remove them without allocating or locking.
constexpr int MaxUnfinished = 8;
constexpr std::size_t UnfinishedPathMax = 4096;
char gUnfinished[MaxUnfinished][UnfinishedPathMax];
volatile std::sig_atomic_t gUnfinishedUsed[MaxUnfinished];

void RememberUnfinished(const std::string& host) {
  if (host.size() >= UnfinishedPathMax) return;
  for (int i = 0; i < MaxUnfinished; ++i) {
    if (gUnfinishedUsed[i]) continue;
    std::memcpy(gUnfinished[i], host.c_str(), host.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gUnfinishedUsed[i] = 1;
    return;
  }
}

void ForgetUnfinished(const std::string& host) {
  if (host.empty()) return;
  for (int i = 0; i < MaxUnfinished; ++i) {
    if (gUnfinishedUsed[i] && std::strcmp(gUnfinished[i], host.c_str()) == 0) {
      gUnfinishedUsed[i] = 0;
      return;
    }
  }
}

// The signals a program ends by are held back from the creation of a temporary file
// until it is registered, so that the handler that removes unfinished replacements
// always knows it. A signal that came meanwhile is delivered when the block ends.
class TCreationSignalBlock {
 public:
  TCreationSignalBlock() {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&held, sig);
    pthread_sigmask(SIG_BLOCK, &held, &Saved);
  }
  ~TCreationSignalBlock() { pthread_sigmask(SIG_SETMASK, &Saved, nullptr); }
  TCreationSignalBlock(const TCreationSignalBlock&) = delete;
  TCreationSignalBlock& operator=(const TCreationSignalBlock&) = delete;

 private:
  sigset_t Saved{};
};

// No new file can be made in the folder, though the file there may still be written:
// a shared installation, a folder closed to the user whose files are open to all.
bool FolderRefusesNewFiles(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// Opens a host name that must be a regular file. The open does not block, in case
// something else (a pipe, a device) was put there meanwhile; on a regular file the
// flag changes nothing, so it stays.
int OpenRegular(const std::string& host, int flags, int openError, int& fd) {
  fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return ErrnoToDos(errno, openError);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    fd = -1;
    return deAccessDenied;
  }
  return deOk;
}

void SyncFolder(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A pipe or a character device takes what is written where it stands, as DOS wrote
// to its devices by their names.
bool IsStream(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Checks shared by Rewrite and Replace. `target` is the host file that gets the
// content: the file a symbolic link leads to, so that the link stays a link.
int ResolveForCreate(std::string_view path, TResolvedPath& r, struct stat& st, bool& existed,
                     std::string& target, TOnLink onLink = TOnLink::WriteThrough) {
  detail::TResolveExtra extra;
  if (int e = detail::Resolve(path, r, false, &extra)) return e;
  if (extra.IsLink && onLink == TOnLink::ReplaceLink) {
    // The link's own name gets a new file; what it leads to, a folder included, is
    // neither looked at nor touched.
    existed = false;
    target = r.HostPath;
    return deOk;
  }
  if (r.Names.empty() || r.IsDirectory) return deAccessDenied;
  // A link that leads nowhere could create a file outside the drive.
  if (extra.IsLink && !r.Exists) return deAccessDenied;
  existed = r.Exists;
  st = extra.St;
  if (existed && detail::IsReadOnlyMode(st.st_mode)) return deAccessDenied;
  // Only files, pipes and character devices: a socket or a block device in a file's
  // place is never written to.
  if (existed && !S_ISREG(st.st_mode) && !IsStream(st.st_mode)) return deAccessDenied;
  target = r.HostPath;
  if (extra.IsLink) {
    char real[PATH_MAX];
    if (realpath(r.HostPath.c_str(), real) == nullptr) return ErrnoToDos(errno, deAccessDenied);
    target = real;
  }
  return deOk;
}

}  // namespace

TFile::~TFile() { Release(); }

void TFile::Release() {
  if (Replacing) {
    // Never finished: the old file stays as it was.
    if (Fd >= 0) close(Fd);
    unlink(TempHost.c_str());
    Forget();
  }
  Close();
}

void TFile::Abandon() {
  if (InPlace) {
    close(Fd);
    Forget();
  }
  Release();
}

TFile::TFile(TFile&& other) noexcept { *this = std::move(other); }

TFile& TFile::operator=(TFile&& other) noexcept {
  if (this != &other) {
    Release();
    Fd = std::exchange(other.Fd, -1);
    Mode = other.Mode;
    Error = std::exchange(other.Error, 0);
    DosName = std::move(other.DosName);
    Replacing = std::exchange(other.Replacing, false);
    Incomplete = std::exchange(other.Incomplete, false);
    InPlace = std::exchange(other.InPlace, false);
    Stream = std::exchange(other.Stream, false);
    Parked = std::exchange(other.Parked, false);
    InPlaceEnd = std::exchange(other.InPlaceEnd, 0);
    TempHost = std::move(other.TempHost);
    TargetHost = std::move(other.TargetHost);
    TargetExisted = other.TargetExisted;
    TargetMode = other.TargetMode;
  }
  return *this;
}

void RemoveUnfinishedReplacements() noexcept {
  for (int i = 0; i < MaxUnfinished; ++i) {
    if (!gUnfinishedUsed[i]) continue;
    unlink(gUnfinished[i]);
    gUnfinishedUsed[i] = 0;
  }
}

void TFile::Forget() {
  if (Replacing) ForgetUnfinished(TempHost);
  Fd = -1;
  Replacing = Incomplete = InPlace = Stream = Parked = false;
  InPlaceEnd = 0;
  TempHost.clear();
  TargetHost.clear();
}

int TFile::Reset(std::string_view path, int mode) {
  Close();
  TResolvedPath r;
  detail::TResolveExtra extra;
  if (int e = detail::Resolve(path, r, false, &extra)) return e;
  if (!r.Exists) return deFileNotFound;
  if (r.IsDirectory) return deAccessDenied;
  struct stat st = extra.St;
  if (mode != fmRead && detail::IsReadOnlyMode(st.st_mode)) return deAccessDenied;
  // Only files: a pipe would block the program (no writer), a device never ends.
  if (!S_ISREG(st.st_mode)) return deAccessDenied;
  const int flags = mode == fmWrite ? O_WRONLY : mode == fmReadWrite ? O_RDWR : O_RDONLY;
  int fd = -1;
  if (int e = OpenRegular(r.HostPath, flags, deDiskReadError, fd)) return e;
  Adopt(fd, mode, r.DosPath);
  return deOk;
}

void TFile::Adopt(int fd, int mode, const std::string& dosName) {
  if (mode != fmRead) detail::IgnoreFileSizeSignal();
  Fd = fd;
  Mode = mode;
  Error = 0;
  DosName = dosName;
}

int TFile::Rewrite(std::string_view path) {
  Close();
  TResolvedPath r;
  struct stat st {};
  bool existed = false;
  std::string target;
  if (int e = ResolveForCreate(path, r, st, existed, target)) return e;
  if (existed && IsStream(st.st_mode)) return OpenStream(target, r.DosPath);
  const int fd =
      open(target.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, detail::CreationMode(r.Names.back()));
  if (fd < 0) return ErrnoToDos(errno, deAccessDenied);
  if (existed) {
    const mode_t fixed = ExecFixedMode(st.st_mode, r.Names.back());
    if (fixed != (st.st_mode & 07777)) fchmod(fd, fixed);
    MarkArchive(fd);
  }
  Adopt(fd, fmReadWrite, r.DosPath);
  return deOk;
}

int TFile::Replace(std::string_view path, TClosedFolder closedFolder, TOnLink onLink) {
  Close();
  TResolvedPath r;
  struct stat st {};
  bool existed = false;
  std::string target;
  if (int e = ResolveForCreate(path, r, st, existed, target, onLink)) return e;
  if (existed && IsStream(st.st_mode)) return OpenStream(target, r.DosPath);
  // Beside the file it replaces: a rename never crosses file systems.
  std::string temp = ParentOf(target) + "/.sorelt30-XXXXXX";
  TCreationSignalBlock held;
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (closedFolder == TClosedFolder::WriteInPlace && existed && FolderRefusesNewFiles(error))
      return OverwriteInPlace(target, r.DosPath);
    return ErrnoToDos(error, deAccessDenied);
  }
  RememberUnfinished(temp);
  flock(fd, LOCK_EX | LOCK_NB);  // in use: RemoveReplacementLeftovers leaves it alone
  Adopt(fd, fmReadWrite, r.DosPath);
  Replacing = true;
  Incomplete = false;
  TempHost = temp;
  TargetHost = target;
  TargetExisted = existed;
  TargetMode = existed ? ExecFixedMode(st.st_mode, r.Names.back())
                       : detail::CreationMode(r.Names.back()) & ~CurrentUmask();
  return deOk;
}

int TFile::OverwriteInPlace(const std::string& target, const std::string& dosName) {
  // Never emptied first: the old content stays until the new one is written over it.
  int fd = -1;
  if (int e = OpenRegular(target, O_RDWR | O_NOFOLLOW, deAccessDenied, fd)) return e;
  MarkArchive(fd);
  Adopt(fd, fmReadWrite, dosName);
  InPlace = true;
  InPlaceEnd = 0;
  return deOk;
}

int TFile::OpenStream(const std::string& target, const std::string& dosName) {
  // A pipe that nobody reads would hold the program for good: refused as a file that
  // cannot be created. Once open, the descriptor blocks as usual.
  const int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO ? deAccessDenied : ErrnoToDos(errno, deAccessDenied);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !IsStream(st.st_mode)) {
    close(fd);
    return deAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Adopt(fd, fmWrite, dosName);
  Stream = true;
  return deOk;
}

int TFile::Park() {
  if (!Replacing || InPlace || Parked) return deOk;
  if (Incomplete || Error != 0) return deDiskWriteError;
  close(Fd);
  Fd = -1;
  Parked = true;
  return deOk;
}

int TFile::Close() {
  if (Parked) {
    // The new file as it was left, never a link put in its place meanwhile.
    Parked = false;
    Fd = open(TempHost.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0) {
      unlink(TempHost.c_str());
      Forget();
      return deDiskWriteError;
    }
  }
  if (Fd < 0) return deFileNotOpen;
  int result = deOk;
  if (Stream) {
    // Nothing to flush, cut or rename: a short write is all that can go wrong.
    if (Incomplete || Error != 0) result = deDiskWriteError;
    if (close(Fd) != 0 && result == deOk) result = ErrnoToDos(errno, deDiskWriteError);
  } else if (InPlace) {
    // The new content is on disk before the old tail goes, so that a stop between
    // the two leaves the new content followed by old bytes, never an empty file.
    if (Incomplete || Error != 0) result = deDiskWriteError;
    if (fsync(Fd) != 0 && result == deOk) result = ErrnoToDos(errno, deDiskWriteError);
    if (result == deOk && ftruncate(Fd, static_cast<off_t>(InPlaceEnd)) != 0)
      result = ErrnoToDos(errno, deDiskWriteError);
    if (result == deOk && fsync(Fd) != 0) result = ErrnoToDos(errno, deDiskWriteError);
    if (close(Fd) != 0 && result == deOk) result = ErrnoToDos(errno, deDiskWriteError);
  } else if (Replacing) {
    if (Incomplete || Error != 0) result = deDiskWriteError;
    if (result == deOk && fsync(Fd) != 0) result = ErrnoToDos(errno, deDiskWriteError);
    if (result == deOk) fchmod(Fd, TargetMode);
    if (close(Fd) != 0 && result == deOk) result = ErrnoToDos(errno, deDiskWriteError);
    if (result == deOk && rename(TempHost.c_str(), TargetHost.c_str()) != 0)
      result = ErrnoToDos(errno, deAccessDenied);
    if (result != deOk) unlink(TempHost.c_str());
    // The new name on disk as well, so that a power loss cannot bring the old file
    // back; where the folder cannot be flushed the rename stands all the same.
    if (result == deOk) SyncFolder(ParentOf(TargetHost));
  } else if (close(Fd) != 0) {
    result = ErrnoToDos(errno, Mode == fmRead ? deDiskReadError : deDiskWriteError);
  }
  Forget();
  return result;
}

int TFile::Seek(std::int64_t pos) {
  if (Fd < 0) return Error = deFileNotOpen;
  if (pos < 0) return Error = deSeekError;
  if (lseek(Fd, static_cast<off_t>(pos), SEEK_SET) < 0) return Error = ErrnoToDos(errno, deSeekError);
  return deOk;
}

std::int64_t TFile::FilePos() {
  if (Fd < 0) {
    Error = deFileNotOpen;
    return -1;
  }
  const off_t p = lseek(Fd, 0, SEEK_CUR);
  if (p < 0) Error = ErrnoToDos(errno, deSeekError);
  return p;
}

std::int64_t TFile::FileSize() {
  struct stat st;
  if (Fd < 0) {
    Error = deFileNotOpen;
    return -1;
  }
  if (fstat(Fd, &st) != 0) {
    Error = ErrnoToDos(errno, deDiskReadError);
    return -1;
  }
  // Written over in place: the old content past what was written is not the file's.
  if (InPlace) return InPlaceEnd;
  return st.st_size;
}

int TFile::Truncate() {
  const std::int64_t pos = FilePos();
  if (pos < 0) return Error;
  if (InPlace) {
    InPlaceEnd = pos;  // cut in Close, once the new content is on disk
    return deOk;
  }
  if (ftruncate(Fd, static_cast<off_t>(pos)) != 0) return Error = ErrnoToDos(errno, deDiskWriteError);
  return deOk;
}

std::size_t TFile::BlockRead(void* buf, std::size_t count) {
  if (Fd < 0) {
    Error = deFileNotOpen;
    return 0;
  }
  if (Mode == fmWrite) {
    Error = deAccessDenied;
    return 0;
  }
  auto* p = static_cast<unsigned char*>(buf);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = read(Fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Error = ErrnoToDos(errno, deDiskReadError);
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

std::size_t TFile::BlockWrite(const void* buf, std::size_t count) {
  if (Fd < 0) {
    Error = deFileNotOpen;
    return 0;
  }
  if (Mode == fmRead) {
    Error = deAccessDenied;
    return 0;
  }
  const auto* p = static_cast<const unsigned char*>(buf);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = Stream ? detail::WriteWithoutPipeSignal(Fd, p + done, count - done)
                             : write(Fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Out of room is a short count; anything else is a fault.
      if (n < 0 && errno != ENOSPC && errno != EDQUOT && errno != EFBIG)
        Error = ErrnoToDos(errno, deDiskWriteError);
      Incomplete = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (InPlace && done > 0) {
    const off_t end = lseek(Fd, 0, SEEK_CUR);
    if (end > InPlaceEnd) InPlaceEnd = end;
  }
  return done;
}

int TFile::IOResult() { return std::exchange(Error, 0); }

TLinkOutcome LinkInPlace(std::string_view path, const std::string& hostTarget, int& hostError) {
  hostError = 0;
  TResolvedPath r;
  if (int e = ResolvePath(path, r); e != deOk || r.Names.empty()) {
    hostError = e == deOk ? EISDIR : ENOENT;
    return TLinkOutcome::Failed;
  }
  constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  // Held back until the link has its name, so that no temporary one is left.
  TCreationSignalBlock held;
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = ParentOf(r.HostPath) + "/.sorelt30-";
    for (int i = 0; i < 6; ++i) temp += letters[letter(pick)];
    if (symlink(hostTarget.c_str(), temp.c_str()) == 0) break;
    if (errno != EEXIST || attempt == 100) {
      hostError = errno;
      return hostError == EPERM || hostError == EOPNOTSUPP ? TLinkOutcome::NoLinks : TLinkOutcome::Failed;
    }
  }
  if (rename(temp.c_str(), r.HostPath.c_str()) != 0) {
    hostError = errno;
    unlink(temp.c_str());
    return TLinkOutcome::Failed;
  }
  return TLinkOutcome::Linked;
}

int ReplaceFile(std::string_view path, std::string_view content, TClosedFolder closedFolder) {
  TFile f;
  if (int e = f.Replace(path, closedFolder)) return e;
  f.BlockWrite(content.data(), content.size());  // a short write makes Close refuse
  return f.Close();
}

namespace detail {

// A write to a pipe whose reader has gone fails with EPIPE, without the signal that
// would end the program: the signal is held back for the write and taken away.
ssize_t WriteWithoutPipeSignal(int fd, const void* buf, std::size_t count) {
  sigset_t pipeSignal, saved, pending;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &saved);
  const bool wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  const ssize_t n = write(fd, buf, count);
  const int error = errno;
  if (n < 0 && error == EPIPE && !wasPending) {
    const timespec now{};
    sigtimedwait(&pipeSignal, nullptr, &now);
  }
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  errno = error;
  return n;
}

}  // namespace detail

}  // namespace dos
