#pragma once
// The build tools' output files. The content goes to a new file beside the output,
// which takes the output's name only once every byte is on disk; a write that fails
// (a full disk, a file-size limit) leaves the previous output as it was, and a
// program that is stopped meanwhile leaves at most a hidden ".NAME.XXXXXX" beside it.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace tools {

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
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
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
  if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return std::strerror(error);
  }
  return {};
}

}  // namespace tools
