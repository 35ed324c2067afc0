#pragma once
// Small file helpers shared by the tests: whole files in and out, verse data bytes as
// the data file stores them, and a file-size limit that makes writes come up short as
// on a full disk.
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "formats/verse_data.h"

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Scramble(std::string_view plain) {
  std::string out;
  for (char c : plain) out.push_back(static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c))));
  return out;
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
