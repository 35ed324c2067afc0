#pragma once
// The verse program's application palettes and the palette file "Color.pal".
#include <memory>
#include <string>

#include "tv/palette.h"

// One palette of 135 entries for each palette mode (apColor, apBlackWhite,
// apMonochrome). Written at start when "Color.pal" holds a palette.
extern TPalette AppPalettes[3];

// Reads the palette of "Color.pal" in the current directory: true, with palette
// holding its entries, when the file has the right header and a palette of at least
// one entry that is all there. Every other case is false, without a message.
bool LoadColorPalette(std::unique_ptr<std::string>& palette);
