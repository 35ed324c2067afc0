#pragma once
// Entries that are no plain file, put where a test's output or a program's file goes:
// device nodes, sockets, and a pipe whose bytes a thread of the test reads.
//
// A device node is made in the test's own folder wherever the user may make nodes
// (root), so that code under test that wrongly replaced it would harm none of the
// machine's; elsewhere the machine's own node is taken, but only while /dev takes no
// new file from the user, so that no such code can replace that one either. Neither
// safe: no node, and the test skips that case.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace special_files {

// The node of the given type (S_IFCHR or S_IFBLK) and numbers, made at `at`, or the
// machine's `machines`; a block device is only looked at, never opened.
inline std::optional<std::filesystem::path> DeviceNode(const std::filesystem::path& at, mode_t type,
                                                       dev_t numbers, const std::filesystem::path& machines) {
  if (mknod(at.c_str(), type | 0666, numbers) == 0) {
    if (type == S_IFBLK) return at;
    // A file system mounted without devices takes the node but opens none.
    if (const int fd = open(at.c_str(), O_WRONLY | O_CLOEXEC); fd >= 0) {
      close(fd);
      return at;
    }
    unlink(at.c_str());
  }
  struct stat st {};
  if (access("/dev", W_OK) != 0 && stat(machines.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type &&
      (type == S_IFBLK || st.st_rdev == numbers))
    return machines;
  return std::nullopt;
}

// The character device that takes every byte (/dev/null's numbers).
inline std::optional<std::filesystem::path> NullDevice(const std::filesystem::path& at) {
  return DeviceNode(at, S_IFCHR, makedev(1, 3), "/dev/null");
}

// The character device on which every write fails with ENOSPC (/dev/full's numbers).
inline std::optional<std::filesystem::path> FullDevice(const std::filesystem::path& at) {
  return DeviceNode(at, S_IFCHR, makedev(1, 7), "/dev/full");
}

// A block device (the first loop device's numbers, or the machine's /dev/loop0).
inline std::optional<std::filesystem::path> BlockDevice(const std::filesystem::path& at) {
  return DeviceNode(at, S_IFBLK, makedev(7, 0), "/dev/loop0");
}

// Puts a device node given by the functions above at `at`: the node itself, or a link
// to the machine's. False when there is none.
inline bool PlaceDevice(const std::optional<std::filesystem::path>& node, const std::filesystem::path& at) {
  if (!node) return false;
  std::error_code ec;
  if (*node != at) std::filesystem::create_symlink(*node, at, ec);
  return !ec;
}

// Each entry of a folder as "name mode inode device", sorted: what it is, which one,
// and so whether anything was made, replaced or left there.
inline std::vector<std::string> EntryStates(const std::filesystem::path& folder) {
  std::vector<std::string> states;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    lstat(e.path().c_str(), &st);
    states.push_back(e.path().filename().string() + " " + std::to_string(st.st_mode) + " " +
                     std::to_string(st.st_ino) + " " + std::to_string(st.st_rdev));
  }
  std::sort(states.begin(), states.end());
  return states;
}

// A socket bound at `path`, left there once its descriptor is closed.
inline bool MakeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.string().size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

// A pipe at `path` whose bytes a thread reads while the code under test writes them.
// The test holds a writer of its own, so that the reader sees the end only once
// Finish closes that one: a writer that comes and goes, or never comes, is read whole
// either way, and nothing waits for good.
class TPipeReader {
 public:
  explicit TPipeReader(const std::filesystem::path& path) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    Reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    Keeper = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (Reader < 0 || Keeper < 0) return;
    fcntl(Reader, F_SETFL, fcntl(Reader, F_GETFL) & ~O_NONBLOCK);
    Thread = std::thread([this] {
      char buffer[4096];
      for (ssize_t n; (n = read(Reader, buffer, sizeof buffer)) > 0;)
        Got.append(buffer, static_cast<std::size_t>(n));
    });
  }
  ~TPipeReader() { Finish(); }
  TPipeReader(const TPipeReader&) = delete;
  TPipeReader& operator=(const TPipeReader&) = delete;

  bool Ready() const { return Thread.joinable(); }
  // Everything written to the pipe so far, once the writers are gone.
  const std::string& Finish() {
    if (Keeper >= 0) close(Keeper);
    Keeper = -1;
    if (Thread.joinable()) Thread.join();
    if (Reader >= 0) close(Reader);
    Reader = -1;
    return Got;
  }

 private:
  int Reader = -1;
  int Keeper = -1;
  std::thread Thread;
  std::string Got;
};

}  // namespace special_files
