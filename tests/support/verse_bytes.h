#pragma once
// Verse data bytes as the data file stores them, for tests that write a data file.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/verse_data.h"

inline std::string Scramble(std::string_view plain) {
  std::string out;
  for (char c : plain) out.push_back(static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c))));
  return out;
}
