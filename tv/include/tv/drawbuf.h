#pragma once
// A row of cells that a view fills and then writes to the screen.
#include <array>
#include <string_view>
#include "tv/terminal.h"

constexpr int MaxViewWidth = 1024;

class TDrawBuffer {
 public:
  TDrawBuffer() { Data.fill(MakeCell(' ', 0x07)); }
  // Fills count cells from indent on with c and attr; c = 0 keeps the characters,
  // attr = 0 keeps the attributes.
  void MoveChar(int indent, uchar c, uchar attr, int count);
  // Copies the characters of str from indent on; attr = 0 keeps the attributes.
  void MoveStr(int indent, std::string_view str, uchar attr);
  // Like MoveStr, but "~" toggles between the low byte of attrs and the high byte.
  void MoveCStr(int indent, std::string_view str, ushort attrs);
  // Copies count characters of source; attr = 0 keeps the attributes.
  void MoveBuf(int indent, const void* source, uchar attr, int count);
  void PutAttribute(int indent, uchar attr);
  void PutChar(int indent, uchar c);
  TCell* Cells() { return Data.data(); }
  const TCell* Cells() const { return Data.data(); }
  TCell& operator[](int i) { return Data[static_cast<std::size_t>(i)]; }

  std::array<TCell, MaxViewWidth> Data;
};

// Length of a text with "~" marks, not counting the marks.
int CStrLen(std::string_view s);
