#pragma once
// The library's standard application palettes, 135 entries each (entries 1 to 127 are
// the application layout, 128 to 135 the help window's). Element 0 is the length.
#include <cstdint>

constexpr int AppPaletteSize = 135;

extern const std::uint8_t StdAppColor[AppPaletteSize + 1];
extern const std::uint8_t StdAppBlackWhite[AppPaletteSize + 1];
extern const std::uint8_t StdAppMonochrome[AppPaletteSize + 1];
