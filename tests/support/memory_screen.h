#pragma once
// Reading what the memory terminal shows, for failure messages and box checks.
#include <string>

#include "tv/memory_terminal.h"

// The whole screen as text, one line a row, characters outside printable ASCII as '#'.
inline std::string Screen(const TMemoryTerminal* t) {
  std::string s;
  for (int y = 0; y < t->Screen.Height; ++y) {
    std::string r = t->Row(y);
    for (char& c : r)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '#';
    s += r + "\n";
  }
  return s;
}

// A window with the active (double) frame covering exactly these cells.
inline bool DoubleFrameAt(const TMemoryTerminal* t, int x, int y, int w, int h) {
  const int r = x + w - 1;
  const int b = y + h - 1;
  return t->Char(x, y) == 0xC9 && t->Char(r, y) == 0xBB && t->Char(x, b) == 0xC8 && t->Char(r, b) == 0xBC &&
         t->Char(x + 1, y) == 0xCD && t->Char(x, y + 1) == 0xBA && t->Char(r, y + 1) == 0xBA &&
         t->Char(r - 1, b) == 0xCD;
}

// The attribute of a run of cells, when they all have the same; -1 otherwise.
inline int AttrOf(const TMemoryTerminal* t, int x, int y, int n) {
  const int a = t->Attr(x, y);
  for (int i = 1; i < n; ++i)
    if (t->Attr(x + i, y) != a) return -1;
  return a;
}
