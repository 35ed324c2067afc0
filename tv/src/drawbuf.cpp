/*
 * Builds a row of screen cells in memory before a view writes it out. The moving methods clip
 * their span to the columns from 0 up to MaxViewWidth, and Fit makes sure those cells exist, first
 * in the inline array and on the heap once that is too small. A row grows as it is written and
 * shrinks only when another is assigned to it.
 */
#include "tv/drawbuf.h"

#include <algorithm>

namespace {
constexpr TCell Blank = 0x0720;  // ' ' in light grey on black

// A zero character or attribute leaves that half of the cell as it was.
void Put(TCell& cell, uchar c, uchar attr) {
  uchar ch = c != 0 ? c : CellChar(cell);
  uchar at = attr != 0 ? attr : CellAttr(cell);
  cell = MakeCell(ch, at);
}
}  // namespace

// Data is not copied, since the other buffer's may point into its own inline array. Emptying this
// one first lets Fit choose the storage afresh.
TDrawBuffer& TDrawBuffer::operator=(const TDrawBuffer& other) {
  if (this == &other) return *this;
  Len = 0;
  Data = Inline;
  Heap.clear();
  Fit(other.Len);
  std::copy_n(other.Data, other.Len, Data);
  Outside = other.Outside;
  return *this;
}

int TDrawBuffer::Fit(int n) {
  n = std::clamp(n, 0, MaxViewWidth);
  if (n <= Len) return n;
  if (Data == Inline && n <= InlineCells) {
    std::fill(Inline + Len, Inline + n, Blank);
  } else {
    if (Data == Inline) Heap.assign(Inline, Inline + Len);
    Heap.resize(static_cast<std::size_t>(n), Blank);
    // Growing may move the heap cells, so Data is set again and references taken earlier are
    // stale.
    Data = Heap.data();
  }
  Len = n;
  return n;
}

TCell& TDrawBuffer::operator[](int i) {
  if (i < 0 || i >= MaxViewWidth) return Outside;
  if (i >= Len) Fit(i + 1);
  return Data[i];
}

void TDrawBuffer::MoveChar(int indent, uchar c, uchar attr, int count) {
  if (count <= 0) return;
  // With indent -2 and count 5 only columns 0 to 2 are filled.
  const long from = std::max(indent, 0);
  const long to = std::min<long>(static_cast<long>(indent) + count, MaxViewWidth);
  if (from >= to) return;
  Fit(static_cast<int>(to));
  if (c != 0 && attr != 0) std::fill(Data + from, Data + to, MakeCell(c, attr));
  else
    for (long i = from; i < to; ++i) Put(Data[i], c, attr);
}

void TDrawBuffer::MoveStr(int indent, std::string_view str, uchar attr) {
  MoveBuf(indent, str.data(), attr, static_cast<int>(std::min<std::size_t>(str.size(), MaxViewWidth + 1u)));
}

// "~F~ile" at indent 2 with attrs 0x1F70 puts F at column 2 in 0x1F and ile at 3 to 5 in 0x70; the
// tildes take no column.
void TDrawBuffer::MoveCStr(int indent, std::string_view str, ushort attrs) {
  long x = indent;
  bool high = false;
  for (char ch : str) {
    if (ch == '~') {
      high = !high;
      continue;
    }
    if (x >= 0 && x < MaxViewWidth) {
      uchar attr = static_cast<uchar>(high ? (attrs >> 8) : (attrs & 0xFF));
      (*this)[static_cast<int>(x)] = MakeCell(static_cast<uchar>(ch), attr);
    }
    ++x;
  }
}

void TDrawBuffer::MoveBuf(int indent, const void* source, uchar attr, int count) {
  if (count <= 0) return;
  const auto* s = static_cast<const uchar*>(source);
  const long from = std::max(indent, 0);
  const long to = std::min<long>(static_cast<long>(indent) + count, MaxViewWidth);
  if (from >= to) return;
  Fit(static_cast<int>(to));
  for (long x = from; x < to; ++x) {
    TCell& cell = Data[x];
    cell = MakeCell(s[x - indent], attr != 0 ? attr : CellAttr(cell));
  }
}

void TDrawBuffer::PutAttributeOutside(int indent, uchar attr) {
  if (indent < 0 || indent >= MaxViewWidth) return;
  TCell& cell = (*this)[indent];
  cell = MakeCell(CellChar(cell), attr);
}

void TDrawBuffer::PutCharOutside(int indent, uchar c) {
  if (indent < 0 || indent >= MaxViewWidth) return;
  TCell& cell = (*this)[indent];
  cell = MakeCell(c, CellAttr(cell));
}

int CStrLen(std::string_view s) {
  int n = 0;
  for (char c : s)
    if (c != '~') ++n;
  return n;
}
