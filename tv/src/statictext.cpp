/*
 * Draws text wrapped at words into the view, one row per pass, with p as the read position carried
 * from row to row. Rows left after the text ends are blanked.
 */
#include "tv/statictext.h"

TStaticText::TStaticText(const TRect& bounds, std::string_view text) : TView(bounds), Text(text) {}

TPalette* TStaticText::GetPalette() {
  static TPalette p(std::string_view("\x06", 1));
  return &p;
}

void TStaticText::GetText(std::string& s) { s = Text; }

void TStaticText::Draw() {
  constexpr char Cr = 13, Lf = 10, CentreMark = 3;
  uchar color = static_cast<uchar>(GetColor(1));
  std::string s;
  GetText(s);
  int l = static_cast<int>(s.size());
  int width = std::min(Size.x, MaxViewWidth);
  int p = 0;
  bool center = false;
  TDrawBuffer b;
  for (int y = 0; y < Size.y; ++y) {
    b.MoveChar(0, ' ', color, width);
    if (p < l) {
      if (s[static_cast<std::size_t>(p)] == CentreMark) {
        // Centring lasts through the wrapped rows until a carriage return ends the paragraph.
        center = true;
        ++p;
      }
      int i = p;
      int j;
      // Take whole words while they fit; j is where the last word taken began.
      do {
        j = p;
        while (p < l && s[static_cast<std::size_t>(p)] == ' ') ++p;
        while (p < l && s[static_cast<std::size_t>(p)] != ' ' && s[static_cast<std::size_t>(p)] != Cr) ++p;
      } while (p < l && p < i + width && s[static_cast<std::size_t>(p)] != Cr);
      // The last word overran the row, so back up to where it began. With width 10, "hello
      // wonderful" stops at p = 15 and returns to 5. A word too long for a whole row has j == i
      // and is cut at the width.
      if (p > i + width) p = j > i ? j : i + width;
      j = center ? (width - p + i) / 2 : 0;
      b.MoveBuf(j, s.data() + i, color, p - i);
      while (p < l && s[static_cast<std::size_t>(p)] == ' ') ++p;
      if (p < l && s[static_cast<std::size_t>(p)] == Cr) {
        center = false;
        ++p;
        if (p < l && s[static_cast<std::size_t>(p)] == Lf) ++p;
      }
    }
    WriteLine(0, y, width, 1, b);
  }
}
