#pragma once
// The screen as the library sees it, and the terminal back ends that show it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "tv/event.h"

// A cell is a CP437 character in the low byte and a PC attribute in the high byte.
using TCell = std::uint16_t;
inline TCell MakeCell(uchar ch, uchar attr) { return static_cast<TCell>(ch | (attr << 8)); }
inline uchar CellChar(TCell c) { return static_cast<uchar>(c & 0xFF); }
inline uchar CellAttr(TCell c) { return static_cast<uchar>(c >> 8); }

// The most cells a screen may have. No terminal shows more than a few million; one
// that claims more (30000 x 30000) would need gigabytes for its buffers and frames.
constexpr std::size_t MaxScreenCells = std::size_t{1} << 24;

struct TScreenBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<TCell> Cells;  // row-major, Width * Height
  // The rows written since the damage was last cleared (every row after a resize), so
  // that a flush looks only at them. A row is marked whenever a writable cell or row
  // of it is taken, whether or not its cells then change. DamagedRows lists each
  // marked row once, in the order marked, so that neither a flush nor the clearing
  // goes over the rows nobody wrote.
  std::vector<std::uint8_t> Damaged;
  std::vector<int> DamagedRows;
  bool AnyDamage = false;
  // A size beyond MaxScreenCells is not tried: the program ends with a heap overflow.
  void Resize(int w, int h);
  TCell& At(int x, int y) {
    MarkRow(y);
    return Cells[static_cast<std::size_t>(y) * Width + x];
  }
  TCell At(int x, int y) const { return Cells[static_cast<std::size_t>(y) * Width + x]; }
  // The first cell of row y, for writing.
  TCell* Row(int y) {
    MarkRow(y);
    return Cells.data() + static_cast<std::size_t>(y) * Width;
  }
  const TCell* Row(int y) const { return Cells.data() + static_cast<std::size_t>(y) * Width; }
  bool RowDamaged(int y) const { return Damaged[static_cast<std::size_t>(y)] != 0; }
  void MarkRow(int y) {
    std::uint8_t& d = Damaged[static_cast<std::size_t>(y)];
    if (d == 0) {
      d = 1;
      DamagedRows.push_back(y);  // Resize reserves room for every row
    }
    AnyDamage = true;
  }
  void ClearDamage();
};

// Screen modes, which select the application palette.
constexpr int apColor = 0;
constexpr int apBlackWhite = 1;
constexpr int apMonochrome = 2;

class TTerminal {
 public:
  virtual ~TTerminal() = default;
  // Takes the terminal over; false when it cannot (the caller reports it).
  virtual bool Start() = 0;
  // Why Start failed, as the end of a line after the program's name; empty when the
  // reason is that there is no terminal at all.
  virtual std::string StartFailure() const { return {}; }
  // Gives the terminal back: its modes as they were found, the main screen (a cleared
  // one on a terminal without a second screen). Safe to call twice.
  virtual void Stop() = 0;
  virtual TPoint Size() const = 0;
  virtual int ScreenMode() const = 0;
  // Shows the buffer; only the cells that differ from what is on the terminal are sent.
  virtual void Flush(const TScreenBuffer& screen) = 0;
  // As Flush, but waits at most waitMs for a terminal that takes the frame slowly:
  // what it has not taken by then goes out in FinishFrame, or before the next frame.
  virtual void FlushWithin(const TScreenBuffer& screen, int waitMs) {
    static_cast<void>(waitMs);
    Flush(screen);
  }
  // Sends the rest of a frame that FlushWithin left, as long as the terminal takes.
  virtual void FinishFrame() {}
  // Cursor position in screen cells and whether it is shown, from the next Flush on.
  // A hidden cursor is still put there, for screen readers that follow it; a position
  // off the screen leaves it wherever the drawing left it.
  virtual void SetCursor(int x, int y, bool visible) = 0;
  // Waits at most timeoutMs (negative: without limit) for the next input event: a key
  // (evKeyDown), a mouse event (evMouseDown/Up/Move with buttons, position and the
  // double-click flag) or a resize (evResize, Mouse.Where = new size). Returns false
  // when the time ran out with no event.
  virtual bool GetEvent(TEvent& event, int timeoutMs) = 0;
  // The Esc key that GetEvent gave last went to no view: a terminal that reads keys
  // from bytes then takes a letter typed soon after it as Alt with that letter.
  virtual void EscapeUnused() {}
};

// The back end for a real terminal (ncursesw). Programs get it unless a test hands the
// application another one.
std::unique_ptr<TTerminal> MakeCursesTerminal();
