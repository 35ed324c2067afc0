// The settings reader on arbitrary files: the value found for the key "verse line "
// is checked against the text-file rules (a CR ends a line, an LF right after it
// belongs to the line end, character 26 ends the file, a line counts by its first 255
// characters, the key is the text before the first "="), and the value read as a
// position is always one a data file offset can hold.
#include "fuzz_target.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "dos/dir.h"
#include "dos/drives.h"
#include "formats/verse_record.h"
#include "fuzz_drive.h"
#include "verse/settings_file.h"

namespace {

std::string Folder;

std::optional<std::string> Expected(const std::string& file, const std::string& key) {
  const std::size_t end = std::min(file.find('\x1A'), file.size());
  std::size_t i = 0;
  while (i < end) {
    std::string line;
    while (i < end && file[i] != '\r') {
      if (line.size() < 255) line += file[i];
      ++i;
    }
    if (i < end) {
      ++i;
      if (i < end && file[i] == '\n') ++i;
    }
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == key) return line.substr(eq + 1);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = MakeFuzzDrive("settings");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Folder + "/Sorelt30.ini", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  std::string value = "untouched";
  const bool found = ReadIniValue(SettingsFileName, VersePositionKey, value);
  const std::optional<std::string> expected = Expected(file, std::string(VersePositionKey));
  if (found != expected.has_value()) __builtin_trap();
  if (found ? value != *expected : value != "untouched") __builtin_trap();
  int position = -1;
  if (ParseVersePosition(value, position) && (position < 0 || position > MaxVersePosition)) __builtin_trap();
  return 0;
}
