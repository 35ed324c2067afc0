/*
 * Finds the path of a per-user configuration file from the environment and reads such a file
 * whole, up to a size limit. The result tells a missing file from one that is unreadable or too
 * long, and bytes is left empty unless the read succeeded.
 */
#include "dos/user_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dos {

namespace {

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string UserConfigFile(std::string_view name) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string config;
  // A relative or empty value is passed over in favour of HOME.
  if (xdg != nullptr && xdg[0] == '/') {
    config = StripTrailingSlashes(xdg);
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    config = StripTrailingSlashes(home);
    if (config != "/") config += '/';
    config += ".config";
  }
  // A root folder is dropped here so that the path does not start with two slashes. HOME
  // "/home/u/" leads to "/home/u/.config/sorelt30/" and the name.
  return (config == "/" ? "" : config) + "/sorelt30/" + std::string(name);
}

TConfigRead ReadUserConfigFile(const std::string& path, std::size_t limit, std::string& bytes) {
  bytes.clear();
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before fstat could turn it
  // down.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? TConfigRead::Missing : TConfigRead::Unreadable;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  // Reading stops once the limit is passed, so at most one buffer more than the limit is held.
  while (ok && bytes.size() <= limit) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  if (!ok) {
    bytes.clear();
    return TConfigRead::Unreadable;
  }
  if (bytes.size() > limit) {
    bytes.clear();
    return TConfigRead::TooLong;
  }
  return TConfigRead::Read;
}

}  // namespace dos
