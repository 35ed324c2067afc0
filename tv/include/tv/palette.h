#pragma once
// A palette: a length byte and up to 255 entries, each an index into the owner's
// palette (or, for the application, an attribute byte).
#include <array>
#include <cstdint>
#include <string_view>

class TPalette {
 public:
  TPalette() { Data.fill(0); }
  // From the entries themselves (the length is their count).
  explicit TPalette(std::string_view entries);
  // From a length-prefixed table (element 0 is the length).
  static TPalette FromTable(const std::uint8_t* table);

  int Length() const { return Data[0]; }
  // i = 0 is the length byte; entries are 1-based.
  std::uint8_t& operator[](int i) { return Data[static_cast<std::size_t>(i)]; }
  std::uint8_t operator[](int i) const { return Data[static_cast<std::size_t>(i)]; }

  std::array<std::uint8_t, 256> Data;
};
