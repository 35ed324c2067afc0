#pragma once
// A row of cells that a view fills and then writes to the screen.
#include <string_view>
#include <vector>
#include "tv/terminal.h"

// The most cells a draw buffer holds: a row of the widest screen a terminal can
// report, or a column of the tallest (both are 16-bit sizes).
constexpr int MaxViewWidth = 65535;

// The buffer grows to the cells a view uses, so a row of any screen width fits;
// cells never written are blanks in light grey on black.
class TDrawBuffer {
 public:
  TDrawBuffer() = default;
  TDrawBuffer(const TDrawBuffer& other) { *this = other; }
  TDrawBuffer& operator=(const TDrawBuffer& other);
  // Fills count cells from indent on with c and attr; c = 0 keeps the characters,
  // attr = 0 keeps the attributes.
  void MoveChar(int indent, uchar c, uchar attr, int count);
  // Copies the characters of str from indent on; attr = 0 keeps the attributes.
  void MoveStr(int indent, std::string_view str, uchar attr);
  // Like MoveStr, but "~" toggles between the low byte of attrs and the high byte.
  void MoveCStr(int indent, std::string_view str, ushort attrs);
  // Copies count characters of source; attr = 0 keeps the attributes.
  void MoveBuf(int indent, const void* source, uchar attr, int count);
  void PutAttribute(int indent, uchar attr) {
    if (indent >= 0 && indent < Len) Data[indent] = MakeCell(CellChar(Data[indent]), attr);
    else PutAttributeOutside(indent, attr);
  }
  void PutChar(int indent, uchar c) {
    if (indent >= 0 && indent < Len) Data[indent] = MakeCell(c, CellAttr(Data[indent]));
    else PutCharOutside(indent, c);
  }
  // Makes the first n cells (at most MaxViewWidth) readable; returns how many are.
  int Fit(int n);
  int Length() const { return Len; }
  TCell* Cells() { return Data; }
  const TCell* Cells() const { return Data; }
  // A cell outside 0 .. MaxViewWidth - 1 is a scratch cell that is never shown.
  TCell& operator[](int i);

 private:
  // A row of a usual width is kept in the buffer itself; a wider one on the heap.
  static constexpr int InlineCells = 256;
  // A cell not yet readable, or outside any row.
  void PutAttributeOutside(int indent, uchar attr);
  void PutCharOutside(int indent, uchar c);
  TCell Inline[InlineCells];
  std::vector<TCell> Heap;
  TCell* Data = Inline;
  int Len = 0;
  TCell Outside = 0;
};

// Length of a text with "~" marks, not counting the marks.
int CStrLen(std::string_view s);
