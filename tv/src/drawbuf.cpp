#include "tv/drawbuf.h"

namespace {
bool InRange(int i) { return i >= 0 && i < MaxViewWidth; }
void Put(TCell& cell, uchar c, uchar attr) {
  uchar ch = c != 0 ? c : CellChar(cell);
  uchar at = attr != 0 ? attr : CellAttr(cell);
  cell = MakeCell(ch, at);
}
}  // namespace

void TDrawBuffer::MoveChar(int indent, uchar c, uchar attr, int count) {
  for (int i = 0; i < count; ++i)
    if (InRange(indent + i)) Put(Data[static_cast<std::size_t>(indent + i)], c, attr);
}

void TDrawBuffer::MoveStr(int indent, std::string_view str, uchar attr) {
  for (std::size_t i = 0; i < str.size(); ++i) {
    int x = indent + static_cast<int>(i);
    if (!InRange(x)) continue;
    TCell& cell = Data[static_cast<std::size_t>(x)];
    cell = MakeCell(static_cast<uchar>(str[i]), attr != 0 ? attr : CellAttr(cell));
  }
}

void TDrawBuffer::MoveCStr(int indent, std::string_view str, ushort attrs) {
  int x = indent;
  bool high = false;
  for (char ch : str) {
    if (ch == '~') {
      high = !high;
      continue;
    }
    if (InRange(x)) {
      uchar attr = static_cast<uchar>(high ? (attrs >> 8) : (attrs & 0xFF));
      Data[static_cast<std::size_t>(x)] = MakeCell(static_cast<uchar>(ch), attr);
    }
    ++x;
  }
}

void TDrawBuffer::MoveBuf(int indent, const void* source, uchar attr, int count) {
  const auto* s = static_cast<const uchar*>(source);
  for (int i = 0; i < count; ++i) {
    int x = indent + i;
    if (!InRange(x)) continue;
    TCell& cell = Data[static_cast<std::size_t>(x)];
    cell = MakeCell(s[i], attr != 0 ? attr : CellAttr(cell));
  }
}

void TDrawBuffer::PutAttribute(int indent, uchar attr) {
  if (!InRange(indent)) return;
  TCell& cell = Data[static_cast<std::size_t>(indent)];
  cell = MakeCell(CellChar(cell), attr);
}

void TDrawBuffer::PutChar(int indent, uchar c) {
  if (!InRange(indent)) return;
  TCell& cell = Data[static_cast<std::size_t>(indent)];
  cell = MakeCell(c, CellAttr(cell));
}

int CStrLen(std::string_view s) {
  int n = 0;
  for (char c : s)
    if (c != '~') ++n;
  return n;
}
