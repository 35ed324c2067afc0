#include "verse/verse_view.h"

const std::string_view ContactEmail = SORELT_CONTACT_EMAIL;

TVerseView::TVerseView(const TRect& bounds) : TView(bounds) {
  // Follows the window's size when the screen is resized.
  GrowMode = gfGrowHiX | gfGrowHiY;
  LoadFailed = false;
  LoadVerse();
}

void TVerseView::Draw() {
  constexpr std::uint8_t Cr = 13, Lf = 10;
  TView::Draw();
  TextColor = static_cast<uchar>(GetColor(1));
  const int w = Size.x;
  TDrawBuffer line;
  line.MoveChar(0, ' ', TextColor, w);
  int x = 0;
  int y = 1;
  if (LoadFailed) {
    auto panelRow = [&](int row, std::string_view text) {
      TDrawBuffer b;
      b.MoveChar(0, ' ', TextColor, w);
      b.MoveStr(0, text, TextColor);
      WriteLine(1, row, w - 2, 1, b);
    };
    panelRow(1, "Cannot Display Verse.");
    panelRow(3, "Please contact W.F.N. at :");
    panelRow(4, std::string(" ") + std::string(ContactEmail));
    return;
  }
  // Each character is written as itself followed by blanks over the rest of the row,
  // so a character that lands to the left of earlier ones wipes them.
  for (std::uint8_t c : VerseText) {
    line.MoveChar(0, c, TextColor, 1);  // a 0 keeps the character the cell had
    ++x;
    if (x == w) {
      x = 1;
      ++y;
    }
    if (c == Cr) x = -1;
    if (c == Lf) ++y;
    if (c != Cr && c != Lf && y < Size.y) WriteLine(x, y, w - 2, 1, line);
  }
}
