#pragma once
// Palette files for tests, laid out by the palette format: whole ones as the format
// writes them, damaged ones whose length byte claims other than the entries they hold,
// and where an entry stands in a file.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/palette_file.h"

// The header as it stands in the file: its length byte, then its text.
inline const std::string PaletteHeaderBytes = PaletteFileBytes("").substr(0, PaletteFileHeaderSize);

// The position in the file of palette entry `entry` (1-based), after the header and
// the palette's length byte.
constexpr std::size_t PaletteEntryAt(std::size_t entry) { return PaletteFileHeaderSize + entry; }

// A palette file of `entries` whose length byte says `length`.
inline std::string PaletteFileClaiming(std::string_view entries, int length) {
  std::string bytes = PaletteFileBytes(entries);
  bytes[PaletteFileHeaderSize] = static_cast<char>(length);
  return bytes;
}
