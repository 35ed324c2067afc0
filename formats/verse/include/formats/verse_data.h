#pragma once
// The verse data file "Sorelt30.dat": records one after another, each ended by
// VerseRecordTerminator, every byte of the file scrambled. A character d (1 to 255)
// is stored as ((d + K - 1) mod 255) + 1 with K = ScrambleOffset. The cycle has 255
// values, so a stored 0 reads back like a stored 255; K is chosen so that this
// character is not the record terminator. The data tool writes the file, the verse
// program reads it.
#include <cstdint>

constexpr char VerseRecordTerminator = '$';
constexpr int ScrambleOffset = 113;
static_assert(ScrambleOffset >= 1 && ScrambleOffset <= 254 && 255 - ScrambleOffset != VerseRecordTerminator);

// The stored byte of character d.
constexpr std::uint8_t EncodeByte(std::uint8_t d) {
  return static_cast<std::uint8_t>(((d + ScrambleOffset - 1) % 255) + 1);
}

// The character a stored byte stands for.
constexpr std::uint8_t DecodeStoredByte(std::uint8_t b) {
  int v = static_cast<int>(b) - ScrambleOffset;
  if (v < 1) v += 255;
  return static_cast<std::uint8_t>(v);
}

// The same, in place: the verse program's reading of a stored byte.
inline void DecodeByte(std::uint8_t& b) { b = DecodeStoredByte(b); }
