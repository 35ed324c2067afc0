// The palette file reader on arbitrary files: a palette is delivered exactly when the
// file holds the header, a length byte of at least 1 and that many entries, and it is
// then those entries.
#include "fuzz_target.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "dos/dir.h"
#include "dos/drives.h"
#include "fuzz_drive.h"
#include "verse/verse_palettes.h"

namespace {
std::string Folder;
const std::string Header = std::string("\x18") + "Sorelt 3.0 Color Palette";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = MakeFuzzDrive("palette");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(Folder + "/Color.Pal", std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  std::unique_ptr<std::string> palette;
  const bool ok = LoadColorPalette(palette);
  const std::size_t length = size > 25 ? static_cast<unsigned char>(file[25]) : 0;
  const bool expected = file.compare(0, 25, Header) == 0 && length > 0 && size >= 26 + length;
  if (ok != expected || ok != static_cast<bool>(palette)) __builtin_trap();
  if (ok && *palette != file.substr(26, length)) __builtin_trap();
  return 0;
}
