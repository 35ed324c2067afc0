#pragma once
// The verse program's reading of the scrambled bytes of the verse data file.
#include <cstdint>

#include "formats/verse_data.h"

// Turns a stored byte of the data file into the character it stands for.
inline void DecodeByte(std::uint8_t& b) { b = DecodeStoredByte(b); }
