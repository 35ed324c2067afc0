#include "dos/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "dos/paths.h"

namespace dos {

namespace {

// The name TFile::Replace gives its temporary files (mkostemp's six characters).
bool IsLeftoverName(std::string_view name) {
  constexpr std::string_view prefix = ".sorelt30-";
  if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum) return false;
  }
  return true;
}

// A replacement in progress holds a lock on its temporary file; the kernel drops it
// when the program ends, however it ends.
bool RemoveIfLeftover(int dirFd, const char* name) {
  const int fd = openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool removed = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Still the same file under that name: nothing was put in its place meanwhile.
    struct stat now {};
    if (fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino)
      removed = unlinkat(dirFd, name, 0) == 0;
  }
  close(fd);
  return removed;
}

}  // namespace

int RemoveReplacementLeftovers(std::string_view dosDirectory) {
  TResolvedPath r;
  if (ResolvePath(dosDirectory, r) != 0 || !r.Exists || !r.IsDirectory) return -1;
  const int dirFd = open(r.HostPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return -1;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(dirFd), closedir);
  if (!dir) {
    close(dirFd);
    return -1;
  }
  int removed = 0;
  while (const dirent* e = readdir(dir.get()))
    if (IsLeftoverName(e->d_name) && RemoveIfLeftover(dirFd, e->d_name)) ++removed;
  return removed;
}

}  // namespace dos
