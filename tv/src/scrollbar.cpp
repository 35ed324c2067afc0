/*
 * Draws a scroll bar and turns mouse and key input into a value held between a minimum and a
 * maximum. The value maps to a thumb cell for drawing and hit tests, and the end of a drag maps a
 * cell back to a value. Clicks, keys and setters meet in one routine that clamps, redraws if the
 * thumb moves and broadcasts a changed value to the owner.
 */
#include "tv/scrollbar.h"

#include <algorithm>

#include "tv/group.h"
#include "tv/window.h"

namespace {
// First arrow, last arrow, page area, thumb, page area of a bar without range.
constexpr uchar VChars[5] = {0x1E, 0x1F, 0xB1, 0xFE, 0xB2};
constexpr uchar HChars[5] = {0x11, 0x10, 0xB1, 0xFE, 0xB2};
}  // namespace

// Pairs the two tables by index on the low byte alone, so a code whose low byte is 0x04 becomes
// kbRight; a code that matches nothing comes back whole.
ushort CtrlToArrow(ushort keyCode) {
  static constexpr uchar ctrlChars[] = {0x13, 0x04, 0x18, 0x05, 0x01, 0x06, 0x07, 0x16, 0x12, 0x03, 0x08};
  static constexpr ushort arrows[] = {kbLeft, kbRight, kbDown, kbUp,   kbHome, kbEnd,
                                      kbDel,  kbIns,   kbPgUp, kbPgDn, kbBack};
  uchar ch = static_cast<uchar>(keyCode & 0xFF);
  for (std::size_t i = 0; i < sizeof(ctrlChars); ++i)
    if (ch == ctrlChars[i]) return arrows[i];
  return keyCode;
}

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
  if (Size.x == 1) {
    GrowMode = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    std::copy(std::begin(VChars), std::end(VChars), Chars);
  } else {
    GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    std::copy(std::begin(HChars), std::end(HChars), Chars);
  }
}

TPalette* TScrollBar::GetPalette() {
  static TPalette p(std::string_view("\x04\x05\x05", 3));
  return &p;
}

// At least 3, which leaves one cell for the thumb between the arrows.
int TScrollBar::GetSize() {
  int s = Size.x == 1 ? Size.y : Size.x;
  return std::clamp(s, 3, MaxViewWidth);
}

// Rounds to the nearest cell between the arrows: with size 20, range 0 to 100 and value 50, (50 *
// 17 + 50) / 100 is 9, and 1 for the arrow makes it cell 10. An empty range answers 1 before the
// division by zero.
int TScrollBar::GetPos() {
  int r = MaxVal - MinVal;
  if (r == 0) return 1;
  long long num = static_cast<long long>(Value - MinVal) * (GetSize() - 3) + (r >> 1);
  return static_cast<int>(num / r) + 1;
}

void TScrollBar::Draw() { DrawPos(GetPos()); }

void TScrollBar::DrawPos(int pos) {
  TDrawBuffer b;
  int s = GetSize() - 1;
  b.MoveChar(0, Chars[0], static_cast<uchar>(GetColor(2)), 1);
  if (MaxVal == MinVal) {
    b.MoveChar(1, Chars[4], static_cast<uchar>(GetColor(1)), s - 1);
  } else {
    b.MoveChar(1, Chars[2], static_cast<uchar>(GetColor(1)), s - 1);
    b.MoveChar(pos, Chars[3], static_cast<uchar>(GetColor(3)), 1);
  }
  b.MoveChar(s, Chars[1], static_cast<uchar>(GetColor(2)), 1);
  // One cell per row when vertical: the buffer runs down the bar.
  int w = std::min(Size.x, MaxViewWidth), h = Size.y;
  if (Size.x == 1) h = std::min(Size.y, MaxViewWidth);
  else h = std::min(Size.y, 1);
  WriteBuf(0, 0, w, h, b);
}

int TScrollBar::GetPartCode(TPoint mouse, const TRect& extent, int p, int s) {
  if (!extent.Contains(mouse)) return -1;
  int mark = Size.x == 1 ? mouse.y : mouse.x;
  if (mark == p) return sbIndicator;
  int part;
  if (mark < 1) part = sbLeftArrow;
  else if (mark < p) part = sbPageLeft;
  else if (mark < s) part = sbPageRight;
  else part = sbRightArrow;
  if (Size.x == 1) part += 4;
  return part;
}

void TScrollBar::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evMouseDown) {
    Message(Owner, evBroadcast, cmScrollBarClicked, this);
    TPoint mouse = MakeLocal(event.Mouse.Where);
    TRect extent = GetExtent();
    extent.Grow(1, 1);
    int p = GetPos();
    int s = GetSize() - 1;
    int clickPart = GetPartCode(mouse, extent, p, s);
    if (clickPart != sbIndicator) {
      // Arrows and page areas repeat while the button is held over them.
      do {
        mouse = MakeLocal(event.Mouse.Where);
        if (GetPartCode(mouse, extent, p, s) == clickPart) {
          SetValue(Value + ScrollStep(clickPart));
          // Paging stops once the thumb reaches the mouse, for the part there is then sbIndicator.
          p = GetPos();
        }
      } while (MouseEvent(event, evMouseAuto));
    } else {
      bool tracking = false;
      do {
        mouse = MakeLocal(event.Mouse.Where);
        tracking = extent.Contains(mouse);
        int i;
        if (tracking) i = std::clamp(Size.x == 1 ? mouse.y : mouse.x, 1, std::max(1, s - 1));
        else i = GetPos();
        if (i != p) {
          // Moves the picture alone; Value waits for the release. Off the bar the thumb goes back
          // to the cell of Value.
          DrawPos(i);
          p = i;
        }
      } while (MouseEvent(event, evMouseMove));
      // The release position counts as the last move.
      mouse = MakeLocal(event.Mouse.Where);
      if (extent.Contains(mouse)) {
        tracking = true;
        p = std::clamp(Size.x == 1 ? mouse.y : mouse.x, 1, std::max(1, s - 1));
      }
      // The inverse of GetPos, rounded: for size 20, s goes from 19 to 17, and cell 10 in a range
      // of 0 to 100 gives (900 + 8) / 17 = 53. With size 3, s would become 0, so the division is
      // skipped.
      if (tracking && s > 2) {
        s -= 2;
        SetValue(static_cast<int>((static_cast<long long>(p - 1) * (MaxVal - MinVal) + (s >> 1)) / s) +
                 MinVal);
      }
      // SetValue compares positions worked out from Value, not the cell last drawn, so it can
      // leave a dragged thumb where it is.
      DrawView();
    }
    ClearEvent(event);
  } else if (event.What == evKeyDown && (State & sfVisible)) {
    int clickPart = sbIndicator;
    int i = Value;
    ushort key = CtrlToArrow(event.KeyDown.KeyCode);
    if (Size.y == 1) {
      switch (key) {
        case kbLeft: clickPart = sbLeftArrow; break;
        case kbRight: clickPart = sbRightArrow; break;
        case kbCtrlLeft: clickPart = sbPageLeft; break;
        case kbCtrlRight: clickPart = sbPageRight; break;
        case kbHome: i = MinVal; break;
        case kbEnd: i = MaxVal; break;
        default: return;
      }
    } else {
      switch (key) {
        case kbUp: clickPart = sbUpArrow; break;
        case kbDown: clickPart = sbDownArrow; break;
        case kbPgUp: clickPart = sbPageUp; break;
        case kbPgDn: clickPart = sbPageDown; break;
        case kbCtrlPgUp: i = MinVal; break;
        case kbCtrlPgDn: i = MaxVal; break;
        default: return;
      }
    }
    Message(Owner, evBroadcast, cmScrollBarClicked, this);
    if (clickPart != sbIndicator) i = Value + ScrollStep(clickPart);
    SetValue(i);
    ClearEvent(event);
  }
}

void TScrollBar::ScrollDraw() { Message(Owner, evBroadcast, cmScrollBarChanged, this); }

// Bit 1 of the part picks the page step and bit 0 the forward direction; the 4 that GetPartCode
// adds for a vertical bar touches neither.
int TScrollBar::ScrollStep(int part) {
  int step = (part & 2) ? PgStep : ArStep;
  return (part & 1) ? step : -step;
}

void TScrollBar::SetParams(int value, int min, int max, int pgStep, int arStep) {
  // std::clamp needs a lower bound that is not above the upper one; a reversed range collapses to
  // min.
  max = std::max(max, min);
  value = std::clamp(value, min, max);
  int oldValue = Value;
  if (oldValue != value || MinVal != min || MaxVal != max) {
    // A step that leaves the thumb where it was (a line of a long text) draws nothing.
    const int oldPos = GetPos();
    const bool wasEmpty = MaxVal == MinVal;
    Value = value;
    MinVal = min;
    MaxVal = max;
    // A range that becomes empty, or stops being so, changes the page area and the thumb even
    // where GetPos stays at 1.
    if (GetPos() != oldPos || wasEmpty != (MaxVal == MinVal)) DrawView();
    if (oldValue != value) ScrollDraw();
  }
  // Stored after the broadcast, so its receivers still see the old steps.
  PgStep = pgStep;
  ArStep = arStep;
}

void TScrollBar::SetRange(int min, int max) { SetParams(Value, min, max, PgStep, ArStep); }
void TScrollBar::SetStep(int pgStep, int arStep) { SetParams(Value, MinVal, MaxVal, pgStep, arStep); }
void TScrollBar::SetValue(int value) { SetParams(value, MinVal, MaxVal, PgStep, ArStep); }

TScrollBar* TWindow::StandardScrollBar(ushort options) {
  TRect r = GetExtent();
  // Both bars lie on the window's edge, clear of the corners: 40 by 10 gives column 39, rows 1 to
  // 8, or row 9, columns 2 to 37.
  if (options & sbVertical) r = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
  else r = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
  TScrollBar* s = Insert(std::make_unique<TScrollBar>(r));
  if (options & sbHandleKeyboard) s->Options |= ofPostProcess;
  return s;
}
