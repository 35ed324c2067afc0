#pragma once
// Small file helpers shared by the tests: whole files in and out, a file-size limit
// that makes writes come up short as on a full disk, and descriptors used up. The one
// file reader of the tests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A file that cannot be written fails the test that needed it.
inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  EXPECT_TRUE(out) << "cannot write " << p;
}

// Lowers the file-size limit for one scope.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Saved);
    rlimit lower = Saved;
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &Saved); }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

 private:
  rlimit Saved{};
};

// Takes every descriptor below `limit` (or the hard limit, when that is lower) but
// `free` for one scope, as a program that leaks them would; then closes them and puts
// the limit back.
class TDescriptorsTaken {
 public:
  explicit TDescriptorsTaken(int free = 0, rlim_t limit = 64) {
    getrlimit(RLIMIT_NOFILE, &Saved);
    rlimit lower = Saved;
    lower.rlim_cur = Saved.rlim_max < limit ? Saved.rlim_max : limit;
    setrlimit(RLIMIT_NOFILE, &lower);
    for (int fd; (fd = dup(0)) >= 0;) Taken.push_back(fd);
    for (; free > 0 && !Taken.empty(); --free) {
      close(Taken.back());
      Taken.pop_back();
    }
  }
  ~TDescriptorsTaken() {
    for (int fd : Taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &Saved);
  }
  TDescriptorsTaken(const TDescriptorsTaken&) = delete;
  TDescriptorsTaken& operator=(const TDescriptorsTaken&) = delete;

 private:
  rlimit Saved{};
  std::vector<int> Taken;
};
