// The start-up file's search and update on arbitrary files: the first input byte gives
// the length of the line looked for, the bytes after it the line, the rest the file.
// The search is checked against a model of the batch runner's reading (CR LF, CR or
// LF ends a line, the first character 26 ends the file, a byte order mark in front
// is skipped). For a line that can stand in a file, the update must leave the lines
// as they were with the line added after them, keep every byte in front of the place
// it went to (and, for an early 26, every byte from it on), and the batch runner must
// then read the line exactly once.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "autoexec/batch.h"
#include "dos/batchlines.h"
#include "fuzz_drive.h"
#include "installer/startup_file.h"

namespace {

std::string Folder;

std::vector<std::string> ModelLines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t i = file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::size_t end = file.find('\x1A') == std::string::npos ? file.size() : file.find('\x1A');
  if (i > end) i = end;
  std::string current;
  bool open = false;
  while (i < end) {
    const char c = file[i++];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i < end && file[i] == '\n') ++i;
      lines.push_back(current);
      current.clear();
      open = false;
    } else {
      current += c;
      open = true;
    }
  }
  if (open) lines.push_back(current);
  return lines;
}

bool ModelFinds(const std::string& file, const std::string& line) {
  for (const std::string& l : ModelLines(file))
    if (l == line) return true;
  return false;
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

  const bool found = FindStartLine(file, line);
  if (found != ModelFinds(file, line)) __builtin_trap();
  std::vector<std::string> before;
  for (std::string_view l : dos::SplitBatchLines(file)) before.emplace_back(l);
  if (before != ModelLines(file)) __builtin_trap();

  // The start line is never empty, holds no line end or 26, and starts with a letter.
  if (found || line.empty() || line.find_first_of("\r\n\x1A") != std::string::npos ||
      line.starts_with("\xEF\xBB\xBF"))
    return 0;
  const TStartLinePlace place = PlaceStartLine(file);
  const std::string after = AddStartLine(file, line);
  const std::size_t tailStart = file.size() > 128 ? file.size() - 128 : 0;
  if (place.At > file.size() || after.compare(0, place.At, file, 0, place.At) != 0) __builtin_trap();
  if (place.At < file.size() && (file[place.At] != '\x1A' || file.find('\x1A') != place.At)) __builtin_trap();
  if (place.At == file.size() && file.find('\x1A') != std::string::npos) __builtin_trap();
  if (place.KeepRest != (place.At < tailStart)) __builtin_trap();
  if (place.KeepRest && !after.ends_with(std::string_view(file).substr(place.At))) __builtin_trap();
  if (!place.KeepRest && !after.ends_with(line + "\r\n")) __builtin_trap();

  std::vector<std::string> expected = before;
  expected.push_back(line);
  if (ModelLines(after) != expected || !FindStartLine(after, line)) __builtin_trap();

  // And as the batch runner reads the file from the disk.
  {
    std::ofstream out(Folder + "/AutoExec.bat", std::ios::binary | std::ios::trunc);
    out.write(after.data(), static_cast<std::streamsize>(after.size()));
  }
  std::vector<std::string> run;
  if (autoexec::ReadBatchFile("C:\\AutoExec.bat", run) != 0 || run != expected) __builtin_trap();
  std::size_t times = 0;
  for (const std::string& l : run) times += l == line;
  if (times != 1) __builtin_trap();
  return 0;
}
