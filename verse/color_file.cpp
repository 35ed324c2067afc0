/*
 * Builds the whole file in memory first, so that the replacement is one call with one error
 * number.
 */
#include "verse/color_file.h"

#include <string_view>

#include "dos/file.h"
#include "tv/palettes.h"

namespace {
constexpr std::string_view PaletteFileName = "Color.pal";
constexpr std::string_view PaletteHeader = "Sorelt 3.0 Color Palette";
}  // namespace

std::string ColorFileBytes(const TPalette& palette) {
  std::string bytes;
  bytes.reserve(2 + PaletteHeader.size() + AppPaletteSize);
  bytes += static_cast<char>(PaletteHeader.size());
  bytes += PaletteHeader;
  bytes += static_cast<char>(AppPaletteSize);
  // Entry 0 holds the palette's length, so the colours start at 1: 1 + 24 + 1 + 135 bytes.
  for (int i = 1; i <= AppPaletteSize; ++i) bytes += static_cast<char>(palette[i]);
  return bytes;
}

int WriteColorPalette(const TPalette& palette) {
  return dos::ReplaceFile(PaletteFileName, ColorFileBytes(palette));
}
