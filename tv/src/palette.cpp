/*
 * Builds palettes as a byte array whose element 0 holds the entry count, either from raw entries
 * cut off at 255 or from a table that already starts with its count.
 */
#include "tv/palette.h"

TPalette::TPalette(std::string_view entries) {
  Data.fill(0);
  std::size_t n = entries.size() > 255 ? 255 : entries.size();
  Data[0] = static_cast<std::uint8_t>(n);
  for (std::size_t i = 0; i < n; ++i) Data[i + 1] = static_cast<std::uint8_t>(entries[i]);
}

TPalette TPalette::FromTable(const std::uint8_t* table) {
  TPalette p;
  for (int i = 0; i <= table[0]; ++i) p.Data[static_cast<std::size_t>(i)] = table[i];
  return p;
}
