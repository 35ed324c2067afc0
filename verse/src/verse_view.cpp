#include "verse/verse_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dos/runerror.h"
#include "rotation/verse_rotation.h"
#include "tv/group.h"
#include "verse/settings_file.h"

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
      : Width(width), Span(span), Blank(blank), Cells(static_cast<std::size_t>(width), blank) {}

  bool Written() const { return Dirty > 0; }

  void Write(int x, TCell c) {
    const int end = std::min(x + Span, Width);
    // Cells from High on are blank already; only the ones before it need wiping.
    for (int i = x + 1; i < std::min(end, High); ++i) Cells[static_cast<std::size_t>(i)] = Blank;
    Cells[static_cast<std::size_t>(x)] = c;
    if (end >= High) High = x + 1;
    Dirty = std::max(Dirty, x + 1);
  }

  // Puts the row on the screen and starts the next one blank.
  void Put(TView& view, int y) {
    view.WriteLine(0, y, Width, 1, Cells.data());
    std::fill(Cells.begin(), Cells.begin() + Dirty, Blank);
    High = Dirty = 0;
  }

 private:
  int Width, Span;
  TCell Blank;
  std::vector<TCell> Cells;
  int High = 0;   // the cells from here on are blank
  int Dirty = 0;  // the cells from here on were never written
};

}  // namespace

void TVerseView::Draw() {
  TextColor = static_cast<uchar>(GetColor(1));
  const int w = Size.x;
  // The window has the focus, and so the hidden cursor: it rests where the text starts,
  // for a screen reader that reads from it.
  auto restCursor = [&](int x, int y) {
    if (Owner) Owner->SetCursor(Origin.x + x, Origin.y + y);
  };
  restCursor(1, 1);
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
  TDrawBuffer blankLine;
  blankLine.MoveChar(0, ' ', TextColor, w);
  const TCell blank = blankLine[0];
  auto make = [&](std::uint8_t c) { return MakeCell(c, CellAttr(blank)); };
  // A character writes itself and blanks: the first W - 2 cells of a draw buffer.
  const int span = std::min(w - 2, MaxViewWidth);

  TVerseRow row(w, span, blank);
  int rowY = 0;       // the row being built; row 0 never holds text
  int blankFrom = 0;  // the rows from here to rowY hold no text and are not put yet
  auto putBlankRows = [&](int end) {
    if (end > blankFrom) WriteLine(0, blankFrom, w, end - blankFrom, blankLine);
  };
  auto putRow = [&] {
    if (!row.Written()) return;
    putBlankRows(rowY);
    row.Put(*this, rowY);
    blankFrom = rowY + 1;
  };
  TVersePen pen{w};
  bool first = true;
  std::uint8_t shown = ' ';  // a 0 repeats the character before it
  for (std::uint8_t c : VerseText) {
    if (c != 0) shown = c;
    const bool painted = pen.Advance(c);
    // Rows only move down: once below the view, nothing more is shown.
    if (pen.Y >= Size.y) break;
    if (!painted || span <= 0) continue;
    if (pen.Y != rowY) {
      putRow();
      rowY = pen.Y;
    }
    if (std::exchange(first, false)) restCursor(pen.X, pen.Y);
    row.Write(pen.X, make(shown));
  }
  putRow();
  putBlankRows(Size.y);
  // Seen once it has been drawn whole at any size the screen had meanwhile.
  if (!ShownWhole) ShownWhole = VerseShownWhole(Record, Size);
}

bool TVersePen::Advance(std::uint8_t c) {
  constexpr std::uint8_t Cr = 13, Lf = 10;
  ++X;
  if (X == Width) {
    X = 1;
    ++Y;
  }
  if (c == Cr) X = -1;
  if (c == Lf) ++Y;
  return c != Cr && c != Lf;
}

bool VerseShownWhole(std::string_view record, TPoint size) {
  // Draw writes a character with the blanks after it, W - 2 cells: none below 3.
  const bool paints = std::min(size.x - 2, MaxViewWidth) > 0;
  TVersePen pen{size.x};
  for (const char c : record) {
    if (pen.Advance(static_cast<std::uint8_t>(c)) && (!paints || pen.Y >= size.y || pen.X >= size.x))
      return false;
  }
  return true;
}

std::string TVerseView::UnseenRecord() const { return LoadFailed || ShownWhole ? std::string() : Record; }

void TVerseView::LoadVerse() {
  Step = std::make_unique<TVerseStep>(VerseText);
  const TRotationStep step = Step->Step;
  Record = step.Record;
  // The boxes come once the folder is unlocked: every step but a staged one is over.
  if (step.Kind != TRotationStep::Staged) Step.reset();
  switch (step.Kind) {
    case TRotationStep::NoSettings: FileNotFoundMessage(SettingsFileName); break;
    case TRotationStep::Fault: dos::RunError(step.Error, step.FaultName); break;
    case TRotationStep::NoData:
      FileNotFoundMessage(DataFileName);
      LoadFailed = true;
      break;
    case TRotationStep::NoTerminator:
      FileErrorMessage(DataFileName);
      LoadFailed = true;
      break;
    case TRotationStep::NotStored: FileErrorMessage(SettingsFileName); break;
    case TRotationStep::NoPosition:
    case TRotationStep::Undelivered:
    case TRotationStep::Staged:
    case TRotationStep::Moved: break;
  }
}

void TVerseView::CommitVerse() {
  if (!Step) return;
  const TRotationStep::TKind kind = Step->Commit();
  Step.reset();
  if (kind == TRotationStep::NotStored) FileErrorMessage(SettingsFileName);
}
