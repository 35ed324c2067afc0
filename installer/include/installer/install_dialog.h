#pragma once
// The installation dialog: where the verse program is to go.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A length-prefixed string of at most N characters, laid out as dialog records hold
// text: the length byte, then the characters.
template <std::size_t N>
struct TShortString {
  std::uint8_t Length = 0;
  char Chars[N] = {};

  std::string Str() const { return std::string(Chars, Length); }
  void Assign(std::string_view s) {
    const std::size_t n = s.size() < N ? s.size() : N;
    std::memcpy(Chars, s.data(), n);
    Length = static_cast<std::uint8_t>(n);
  }
};

// The record the dialog fills: its two input lines exchange the first 2 bytes
// (Drive) and the next 101 (Directory, up to 100 characters).
struct TInstallData {
  TShortString<1> Drive;
  TShortString<255> Directory;
};
static_assert(sizeof(TShortString<1>) == 2);
static_assert(offsetof(TInstallData, Directory) == 2);

// Runs the dialog with the defaults "C" and "SORELT30", whatever the record held,
// and copies the fields back into it however the dialog ended. Returns cmOK or
// cmCancel (also when memory is low and the dialog is not shown).
std::uint16_t ExecInstallDialog(TInstallData& data);
