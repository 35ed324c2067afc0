#include "verse/verse_palettes.h"

#include <string_view>

#include "tv/app.h"
#include "tv/palettes.h"
#include "tv/stream.h"

TPalette AppPalettes[3] = {TPalette::FromTable(StdAppColor), TPalette::FromTable(StdAppBlackWhite),
                           TPalette::FromTable(StdAppMonochrome)};

namespace {
constexpr std::string_view PaletteFileName = "Color.pal";
constexpr std::string_view PaletteHeader = "Sorelt 3.0 Color Palette";
}  // namespace

bool LoadColorPalette(std::unique_ptr<std::string>& palette) {
  palette.reset();
  auto s = std::make_unique<TBufStream>(PaletteFileName, stOpenRead, 1024);
  if (LowMemory() || s->Status != stOk) return false;
  char header[1 + PaletteHeader.size()];
  s->Read(header, sizeof header);
  if (static_cast<unsigned char>(header[0]) != PaletteHeader.size() ||
      std::string_view(header + 1, PaletteHeader.size()) != PaletteHeader)
    return false;
  std::unique_ptr<std::string> entries = s->ReadStr();
  // A palette part shorter than its length byte reads as zeros; that is a damaged
  // file, not a palette of error colours.
  if (!entries || s->Status != stOk) return false;
  palette = std::move(entries);
  return true;
}
