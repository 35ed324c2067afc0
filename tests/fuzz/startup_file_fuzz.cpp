// The start-up file scanner on arbitrary files: the first input byte gives the length
// of the line looked for, the bytes after it the line, the rest the file. The answer
// is checked against the text-file rules: a CR ends a line (an LF right after it
// belongs to the line end), character 26 ends the file, a line counts by its first
// 255 characters.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "dos/drives.h"
#include "fuzz_drive.h"
#include "dos/textfile.h"
#include "installer/startup_file.h"

namespace {

std::string Folder;

bool Expected(const std::string& file, const std::string& line) {
  std::string current;
  std::size_t i = 0;
  const std::size_t end = file.find('\x1A') == std::string::npos ? file.size() : file.find('\x1A');
  while (i < end) {
    const char c = file[i++];
    if (c == '\r') {
      if (i < end && file[i] == '\n') ++i;
      if (current == line) return true;
      current.clear();
    } else if (current.size() < 255) {
      current += c;
    }
  }
  return end > 0 && file[end - 1] != '\r' && !(end > 1 && file[end - 1] == '\n' && file[end - 2] == '\r') &&
         current == line;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = MakeFuzzDrive("startup", false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = data[0] % 64 < size - 1 ? data[0] % 64 : size - 1;
  const std::string line(reinterpret_cast<const char*>(data + 1), n);
  const std::string file(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
  {
    std::ofstream out(Folder + "/AutoExec.bat", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  dos::TTextFile f;
  if (f.Reset("C:\\AutoExec.bat") != 0) __builtin_trap();
  int error = -1;
  const bool found = FindStartLine(f, line, error);
  if (error != 0 || found != Expected(file, line)) __builtin_trap();
  return 0;
}
