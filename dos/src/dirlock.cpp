#include "dos/dirlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "dos/paths.h"

namespace dos {

TDirLock::TDirLock(std::string_view dosDirectory) {
  TResolvedPath r;
  if (ResolvePath(dosDirectory, r) != 0 || !r.Exists || !r.IsDirectory) return;
  const int fd = open(r.HostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  int locked = -1;
  do {
    locked = flock(fd, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    close(fd);
    return;
  }
  Fd = fd;
}

void TDirLock::Release() {
  if (Fd < 0) return;
  close(Fd);  // the lock goes with the last descriptor
  Fd = -1;
}

}  // namespace dos
