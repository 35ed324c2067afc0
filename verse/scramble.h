#pragma once
// How the bytes of the verse data file are stored: a character d (1 to 255) is kept as
// ((d + K - 1) mod 255) + 1. The cycle has 255 values, so a stored 0 reads back like a
// stored 255; K is chosen so that this character is not the record terminator "$".
#include <cstdint>

constexpr int ScrambleOffset = 113;
static_assert(ScrambleOffset >= 1 && ScrambleOffset <= 254 && 255 - ScrambleOffset != '$');

inline void DecodeByte(std::uint8_t& b) {
  int v = static_cast<int>(b) - ScrambleOffset;
  if (v < 1) v += 255;
  b = static_cast<std::uint8_t>(v);
}

inline std::uint8_t EncodeByte(std::uint8_t d) {
  return static_cast<std::uint8_t>(((d + ScrambleOffset - 1) % 255) + 1);
}
