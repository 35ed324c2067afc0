#pragma once
// The verse program's file bytes, for tests that write its files: verse data as the
// data file stores it, and the settings file as delivered.
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/verse_data.h"

// A settings file that starts the rotation at the first record.
inline const std::string StartIni = "verse line = 0000000000\r\n";

inline std::string Scramble(std::string_view plain) {
  std::string out;
  for (char c : plain) out.push_back(static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c))));
  return out;
}
