#include "verse/color_file.h"

#include <cstddef>
#include <string_view>

#include "dos/file.h"
#include "formats/palette_file.h"
#include "tv/palettes.h"

namespace {
constexpr std::string_view PaletteFileName = "Color.pal";
}  // namespace

static_assert(static_cast<std::size_t>(AppPaletteSize) <= PaletteFileMaxEntries,
              "the palette's length is one byte");

std::string ColorFileBytes(const TPalette& palette) {
  std::string entries;
  entries.reserve(AppPaletteSize);
  for (int i = 1; i <= AppPaletteSize; ++i) entries += static_cast<char>(palette[i]);
  return PaletteFileBytes(entries);
}

int WriteColorPalette(const TPalette& palette) {
  // A shared installation's folder takes no new file: the palette is then written
  // over the old one in place.
  return dos::ReplaceFile(PaletteFileName, ColorFileBytes(palette), dos::TClosedFolder::WriteInPlace);
}
