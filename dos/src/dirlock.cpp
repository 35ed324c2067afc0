#include "dos/dirlock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "dos/paths.h"

namespace dos {

namespace {
constexpr long PollMs = 5;
}  // namespace

TDirLock::TDirLock(std::string_view dosDirectory, int waitMs, TLockSignals signals) {
  // Taken once the wait is over, so that the wait itself is never kept from ending:
  // what the holder begins comes after, unlocked or not.
  struct THoldSignals {
    TDirLock& Lock;
    bool Wanted;
    ~THoldSignals() {
      if (!Wanted) return;
      sigset_t held;
      sigemptyset(&held);
      for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGTSTP}) sigaddset(&held, sig);
      Lock.SignalsWait = pthread_sigmask(SIG_BLOCK, &held, &Lock.SavedMask) == 0;
    }
  } hold{*this, signals == TLockSignals::Wait};
  TResolvedPath r;
  if (ResolvePath(dosDirectory, r) != 0 || !r.Exists || !r.IsDirectory) return;
  const int fd = open(r.HostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      Fd = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long waited = (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
    if (waited >= waitMs) break;
    timespec pause{0, PollMs * 1000000L};
    nanosleep(&pause, nullptr);
  }
  close(fd);
}

void TDirLock::Release() {
  if (Fd >= 0) close(Fd);  // the lock goes with the last descriptor
  Fd = -1;
  if (SignalsWait) pthread_sigmask(SIG_SETMASK, &SavedMask, nullptr);
  SignalsWait = false;
}

}  // namespace dos
