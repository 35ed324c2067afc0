#pragma once
// Writing the palette file "Color.pal", which the next start reads back.
#include <string>

#include "tv/palette.h"

// The file's bytes: the length-prefixed header text, then entries 1 to 135 of the
// palette, length-prefixed (161 bytes).
std::string ColorFileBytes(const TPalette& palette);

// Writes the palette to "Color.pal" in the current directory. The old file stays
// whole until the new one is complete. A DOS error number, 0 on success.
int WriteColorPalette(const TPalette& palette);
