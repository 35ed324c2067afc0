#include "dos/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "dos/cp437.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "internal.h"

namespace dos {

namespace {

bool IsRunningFile(const std::string& path, const struct stat& running) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == running.st_dev &&
         st.st_ino == running.st_ino;
}

// The path the program was started by (found on PATH when it names no folder, as the
// shell found it), absolute, its last name as given: a link there is not followed,
// so that the program's folder is the link's, as DOS takes a program's folder from
// its own path. Empty when that path leads elsewhere than to the running file.
std::string StartedPath(const struct stat& running) {
  const std::string_view given = program_invocation_name != nullptr ? program_invocation_name : "";
  if (given.empty()) return {};
  std::vector<std::string> candidates;
  if (given.find('/') != std::string_view::npos) {
    candidates.emplace_back(given);
  } else if (const char* path = std::getenv("PATH")) {
    const std::string_view dirs = path;
    for (std::size_t at = 0; at <= dirs.size();) {
      std::size_t end = dirs.find(':', at);
      if (end == std::string_view::npos) end = dirs.size();
      const std::string dir(dirs.substr(at, end - at));
      candidates.push_back((dir.empty() ? std::string(".") : dir) + "/" + std::string(given));
      at = end + 1;
    }
  }
  for (const std::string& candidate : candidates) {
    if (!IsRunningFile(candidate, running)) continue;
    const std::size_t slash = candidate.rfind('/');
    const std::string name = candidate.substr(slash + 1);
    const std::string dir = slash == 0 ? std::string("/") : candidate.substr(0, slash);
    char real[PATH_MAX];
    if (name.empty() || name == "." || name == ".." || realpath(dir.c_str(), real) == nullptr) continue;
    return detail::JoinHost(real, name);
  }
  return {};
}

// The host path of the running program, or empty: the path it was started by where
// that leads to it, else the host's record of the executable.
std::string ExecutablePath() {
  struct stat running {};
  if (stat("/proc/self/exe", &running) == 0) {
    std::string started = StartedPath(running);
    if (!started.empty()) return started;
  }
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0 || buf[0] != '/') return {};
  return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace

std::string ProgramPath() {
  const std::string host = ExecutablePath();
  if (host.empty()) return {};
  // The folder alone goes through the host's resolution, which would follow a link
  // in the last name.
  const std::size_t slash = host.rfind('/');
  std::string dos, name;
  if (!HostToDosPath(slash == 0 ? std::string("/") : host.substr(0, slash), dos)) return {};
  const std::string hostName = host.substr(slash + 1);
  if (!detail::DosCanSpell(hostName) || !Utf8ToCp437Strict(hostName, name)) return {};
  if (dos.back() != '\\') dos += '\\';
  return dos + name;
}

std::string ProgramName() {
  std::string name = program_invocation_short_name;
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

// A member of TFile kept here, beside the program's own path that it needs.
int TFile::ResetBesideProgram(std::string_view name) {
  Close();
  // The name must be one entry of the program's folder: "..\X" or "C:X" fails before the folder is
  // searched.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/:*?") != std::string_view::npos)
    return deFileNotFound;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 32) return deFileNotFound;
  const std::string exe = ExecutablePath();
  if (exe.empty()) return deFileNotFound;
  const std::string folder = exe.rfind('/') == 0 ? std::string("/") : exe.substr(0, exe.rfind('/'));
  struct stat st;
  const std::optional<std::string> onDisk = detail::MatchEntry(folder, name, st);
  if (!onDisk) return deFileNotFound;
  // Only files, opened without blocking: a pipe or a device put there would never end.
  const int fd =
      open(detail::JoinHost(folder, *onDisk).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoToDos(errno, deDiskReadError);
  // Checked on the open descriptor, so the answer holds for the very file that will be read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return deAccessDenied;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  Fd = fd;
  Mode = fmRead;
  Error = 0;
  std::string dosName;
  if (!Utf8ToCp437Strict(*onDisk, dosName)) dosName = detail::SpellHostName(*onDisk);
  DosName = "?\\" + dosName;
  return deOk;
}

void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  hour = static_cast<std::uint16_t>(local.tm_hour);
  minute = static_cast<std::uint16_t>(local.tm_min);
  // A leap second can give 60, while DOS seconds end at 59.
  second = static_cast<std::uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  hundredths = static_cast<std::uint16_t>(ts.tv_nsec / 10000000);
}

void Delay(unsigned milliseconds) {
  // 1500 ms becomes 1 s and 500000000 ns.
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // A signal leaves the unslept time in left, so the loop sleeps only the rest.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace dos
