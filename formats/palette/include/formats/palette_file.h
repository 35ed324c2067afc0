#pragma once
// The palette file "Color.pal": the header text, length-prefixed, then a palette of N
// entries (one attribute byte each), length-prefixed. The colours dialog and the
// build tool write it, the verse program reads it at start.
#include <cstddef>
#include <string>
#include <string_view>

constexpr std::string_view PaletteFileHeader = "Sorelt 3.0 Color Palette";
// The header as it stands in the file: its length byte, then its text.
constexpr std::size_t PaletteFileHeaderSize = 1 + PaletteFileHeader.size();
// A palette's length is one byte.
constexpr std::size_t PaletteFileMaxEntries = 255;

// True when `bytes` (the file's first PaletteFileHeaderSize bytes, or more) begin
// with the header.
inline bool IsPaletteFileHeader(std::string_view bytes) {
  return bytes.size() >= PaletteFileHeaderSize &&
         static_cast<unsigned char>(bytes[0]) == PaletteFileHeader.size() &&
         bytes.substr(1, PaletteFileHeader.size()) == PaletteFileHeader;
}

// The bytes of a palette file holding `entries` (at most PaletteFileMaxEntries).
inline std::string PaletteFileBytes(std::string_view entries) {
  std::string bytes;
  bytes.reserve(PaletteFileHeaderSize + 1 + entries.size());
  bytes += static_cast<char>(PaletteFileHeader.size());
  bytes += PaletteFileHeader;
  bytes += static_cast<char>(entries.size());
  bytes += entries;
  return bytes;
}
