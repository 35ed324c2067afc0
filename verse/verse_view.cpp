#include "verse/verse_view.h"

#include <algorithm>
#include <vector>

const std::string_view ContactEmail = SORELT_CONTACT_EMAIL;

TVerseView::TVerseView(const TRect& bounds) : TView(bounds) {
  // Follows the window's size when the screen is resized.
  GrowMode = gfGrowHiX | gfGrowHiY;
  LoadFailed = false;
  LoadVerse();
}

namespace {

// One row of the view as the text leaves it. The text is laid out character by
// character: each character is written as itself followed by blanks over the next
// Span - 1 cells (clipped to the row), so a character that lands to the left of
// earlier ones wipes them. Applying those writes to a row kept in memory and
// putting the row on the screen once gives the same cells as writing each
// character to the screen, at a fraction of the cost.
class TVerseRow {
 public:
  TVerseRow(int width, int span, TCell blank)
      : Width(width), Span(span), Blank(blank), Cells(static_cast<std::size_t>(width), blank),
        Known(static_cast<std::size_t>(width), 0) {}

  // The row as the view's plain drawing leaves it: blanks in the cells that one
  // draw buffer reaches, the cells beyond as they were on the screen.
  void Clear() {
    std::fill(Cells.begin(), Cells.end(), Blank);
    const int painted = std::min(Width, MaxViewWidth);
    std::fill(Known.begin(), Known.begin() + painted, 1);
    std::fill(Known.begin() + painted, Known.end(), 0);
    High = 0;
  }

  void Write(int x, TCell c) {
    const int end = std::min(x + Span, Width);
    // Cells from High on are blank already; only the ones before it need wiping.
    for (int i = x + 1; i < std::min(end, High); ++i) Cells[static_cast<std::size_t>(i)] = Blank;
    for (int i = std::max(x, MaxViewWidth); i < end; ++i) Known[static_cast<std::size_t>(i)] = 1;
    Cells[static_cast<std::size_t>(x)] = c;
    High = end >= High ? x + 1 : std::max(High, x + 1);
  }

  // Puts the known cells of the row on the screen, one draw buffer at a time.
  void Put(TView& view, int y) const {
    int x = 0;
    while (x < Width) {
      if (!Known[static_cast<std::size_t>(x)]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < Width && end - x < MaxViewWidth && Known[static_cast<std::size_t>(end)]) ++end;
      view.WriteLine(x, y, end - x, 1, Cells.data() + x);
      x = end;
    }
  }

 private:
  int Width, Span;
  TCell Blank;
  std::vector<TCell> Cells;
  std::vector<std::uint8_t> Known;
  int High = 0;  // the cells from here on are blank
};

}  // namespace

void TVerseView::Draw() {
  constexpr std::uint8_t Cr = 13, Lf = 10;
  TextColor = static_cast<uchar>(GetColor(1));
  const int w = Size.x;
  if (LoadFailed) {
    TView::Draw();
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
  if (w <= 0 || Size.y <= 0) return;
  // The cells as a draw buffer makes them: an attribute of 0 keeps the buffer's own.
  TDrawBuffer cell;
  cell.MoveChar(0, ' ', TextColor, 1);
  const TCell blank = cell[0];
  auto make = [&](std::uint8_t c) { return MakeCell(c, CellAttr(blank)); };
  // A character writes itself and blanks: the first W - 2 cells of a draw buffer.
  const int span = std::min(w - 2, MaxViewWidth);

  TVerseRow row(w, span, blank);
  row.Clear();
  int rowY = 0;  // the row being built; row 0 never holds text
  auto finishRow = [&] {
    row.Put(*this, rowY);
    row.Clear();
  };
  int x = 0;
  int y = 1;
  std::uint8_t shown = ' ';  // a 0 repeats the character before it
  for (std::uint8_t c : VerseText) {
    if (c != 0) shown = c;
    ++x;
    if (x == w) {
      x = 1;
      ++y;
    }
    if (c == Cr) x = -1;
    if (c == Lf) ++y;
    // Rows only move down: once below the view, nothing more is shown.
    if (y >= Size.y) break;
    if (c == Cr || c == Lf || span <= 0) continue;
    while (rowY < y) {
      finishRow();
      ++rowY;
    }
    row.Write(x, make(shown));
  }
  for (; rowY < Size.y; ++rowY) finishRow();
}
