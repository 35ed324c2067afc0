#pragma once
// The library's basic types, by their classic names: the 16-bit word that holds key
// codes, commands and event kinds, and the byte that holds colour attributes.
#include <cstdint>

using ushort = std::uint16_t;
using uchar = std::uint8_t;
