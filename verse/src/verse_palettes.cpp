#include "verse/verse_palettes.h"

#include <string_view>

#include "formats/palette_file.h"
#include "tv/app.h"
#include "tv/palettes.h"
#include "tv/stream.h"

TPalette AppPalettes[3] = {TPalette::FromTable(StdAppColor), TPalette::FromTable(StdAppBlackWhite),
                           TPalette::FromTable(StdAppMonochrome)};

namespace {
constexpr std::string_view PaletteFileName = "Color.pal";
}  // namespace

bool LoadColorPalette(std::unique_ptr<std::string>& palette) {
  palette.reset();
  auto s = std::make_unique<TBufStream>(PaletteFileName, stOpenRead, 1024);
  if (LowMemory() || s->Status != stOk) return false;
  char header[PaletteFileHeaderSize] = {};
  s->Read(header, sizeof header);
  if (!IsPaletteFileHeader(std::string_view(header, sizeof header))) return false;
  std::unique_ptr<std::string> entries = s->ReadStr();
  // A palette part shorter than its length byte reads as zeros; that is a damaged
  // file, not a palette of error colours.
  if (!entries || s->Status != stOk) return false;
  palette = std::move(entries);
  return true;
}
