/*
 * Edits one line of text of up to MaxLen characters, with a selection and sideways scrolling.
 * CurPos, SelStart and SelEnd are positions in Data and FirstPos is the first character shown;
 * Draw turns them into columns, keeping the first and last column for the arrows. HandleEvent
 * brings the positions into range and passes the event to HandleMouse or HandleKey. A key goes to
 * MoveCursor, then to EditText if that declines it, and HandleKey afterwards settles the selection
 * and the scrolling for both.
 */
#include "tv/inputline.h"

#include <algorithm>
#include <cstring>

#include "tv/scrollbar.h"

namespace {
constexpr uchar LeftArrow = 0x11;
constexpr uchar RightArrow = 0x10;

// Only a blank separates words, so punctuation counts as part of one.
bool IsWordChar(char c) { return c != ' '; }
}  // namespace

TInputLine::TInputLine(const TRect& bounds, int maxLen) : TView(bounds), MaxLen(std::max(0, maxLen)) {
  State |= sfCursorVis;
  Options |= ofSelectable | ofFirstClick;
}

// One length byte followed by room for MaxLen characters.
std::size_t TInputLine::DataSize() { return static_cast<std::size_t>(MaxLen) + 1; }

void TInputLine::GetData(void* rec) {
  auto* p = static_cast<unsigned char*>(rec);
  // The length has to fit in one byte, so longer text is cut at 255. With MaxLen 5, "abc" is
  // stored as 3, a, b, c, 0, 0.
  std::size_t n = std::min<std::size_t>({Data.size(), static_cast<std::size_t>(MaxLen), 255});
  std::memset(p, 0, DataSize());
  p[0] = static_cast<unsigned char>(n);
  std::memcpy(p + 1, Data.data(), n);
}

void TInputLine::SetData(const void* rec) {
  const auto* p = static_cast<const unsigned char*>(rec);
  // A record longer than this line allows is cut to MaxLen.
  std::size_t n = std::min<std::size_t>(p[0], static_cast<std::size_t>(MaxLen));
  Data.assign(reinterpret_cast<const char*>(p + 1), n);
  SelectAll(true);
}

TPalette* TInputLine::GetPalette() {
  static TPalette p(std::string_view("\x13\x13\x14\x15", 4));
  return &p;
}

bool TInputLine::CanScroll(int delta) {
  if (delta < 0) return FirstPos > 0;
  if (delta > 0) return static_cast<int>(Data.size()) - FirstPos + 2 > Size.x;
  return false;
}

void TInputLine::Draw() {
  uchar color = static_cast<uchar>(GetColor((State & sfFocused) ? 2 : 1));
  int width = std::min(Size.x, MaxViewWidth);
  TDrawBuffer b;
  b.MoveChar(0, ' ', color, width);
  if (FirstPos < static_cast<int>(Data.size()) && width > 2)
    b.MoveStr(1,
              std::string_view(Data).substr(static_cast<std::size_t>(FirstPos),
                                            static_cast<std::size_t>(width - 2)),
              color);
  if (CanScroll(1)) b.MoveChar(width - 1, RightArrow, static_cast<uchar>(GetColor(4)), 1);
  if (State & sfSelected) {
    if (CanScroll(-1)) b.MoveChar(0, LeftArrow, static_cast<uchar>(GetColor(4)), 1);
    int l = std::max(0, SelStart - FirstPos);
    int r = std::min(width - 2, SelEnd - FirstPos);
    // The character 0 leaves the text in place and changes only its colour. With FirstPos 2 and a
    // selection from 4 to 7, l = 2 and r = 5, which colours columns 3 to 5.
    if (l < r) b.MoveChar(l + 1, 0, static_cast<uchar>(GetColor(3)), r - l);
  }
  WriteLine(0, 0, width, Size.y, b);
  SetCursor(CurPos - FirstPos + 1, 0);
}

void TInputLine::SelectAll(bool enable) {
  SelStart = 0;
  CurPos = SelEnd = enable ? static_cast<int>(Data.size()) : 0;
  FirstPos = std::max(0, CurPos - Size.x + 2);
  DrawView();
}

void TInputLine::SetState(ushort state, bool enable) {
  TView::SetState(state, enable);
  // Coming back to the line selects its text, so that typing replaces it.
  if (state == sfSelected || (state == sfActive && (State & sfSelected))) SelectAll(enable);
}

bool TInputLine::Valid(ushort command) { return TView::Valid(command); }

// Gives the scroll direction for a mouse on or beyond an arrow column, and 0 over the text.
int TInputLine::MouseDelta(TEvent& event) {
  TPoint mouse = MakeLocal(event.Mouse.Where);
  if (mouse.x <= 0) return -1;
  if (mouse.x >= Size.x - 1) return 1;
  return 0;
}

int TInputLine::MousePos(TEvent& event) {
  TPoint mouse = MakeLocal(event.Mouse.Where);
  // Column 1 shows the character at FirstPos, so column 4 with FirstPos 5 means position 8. A
  // press beyond the text goes to its end.
  int pos = std::max(mouse.x, 1) + FirstPos - 1;
  return std::clamp(pos, 0, static_cast<int>(Data.size()));
}

// SelStart and SelEnd keep their old values here; HandleKey sets both to CurPos once the edit is
// done.
void TInputLine::DeleteSelect() {
  if (SelStart < SelEnd) {
    Data.erase(static_cast<std::size_t>(SelStart), static_cast<std::size_t>(SelEnd - SelStart));
    CurPos = SelStart;
  }
}

void TInputLine::AdjustSelectBlock(int anchor) {
  SelStart = std::min(CurPos, anchor);
  SelEnd = std::max(CurPos, anchor);
}

void TInputLine::ClampPositions() {
  int len = static_cast<int>(Data.size());
  CurPos = std::clamp(CurPos, 0, len);
  SelStart = std::clamp(SelStart, 0, len);
  // Needs SelStart already in range, as clamp requires a lower bound no greater than the upper
  // one.
  SelEnd = std::clamp(SelEnd, SelStart, len);
  FirstPos = std::clamp(FirstPos, 0, std::max(0, len));
}

void TInputLine::HandleEvent(TEvent& event) {
  // Read before the base class runs, since the press may select the view there and HandleMouse
  // must know how it was before.
  bool wasSelected = (State & sfSelected) != 0;
  TView::HandleEvent(event);
  if (!(State & sfSelected)) return;
  ClampPositions();
  if (event.What == evMouseDown) {
    HandleMouse(event, wasSelected);
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    HandleKey(event);
  }
}

void TInputLine::HandleMouse(TEvent& event, bool wasSelected) {
  const int delta = MouseDelta(event);
  if (!wasSelected) {
    // The click that brings the focus here keeps the whole text selected.
  } else if (CanScroll(delta)) {
    ScrollByMouse(event, delta);
  } else if (event.Mouse.EventFlags & meDoubleClick) {
    SelectAll(true);
  } else {
    SelectByMouse(event);
  }
}

void TInputLine::ScrollByMouse(TEvent& event, int delta) {
  // Held on an arrow, the text goes on scrolling while it can.
  do {
    if (CanScroll(delta)) {
      FirstPos += delta;
      DrawView();
    }
  } while (MouseEvent(event, evMouseAuto));
}

void TInputLine::SelectByMouse(TEvent& event) {
  // From the press to where the mouse is, scrolling while it is held past an end.
  const int anchor = MousePos(event);
  do {
    // The first pass still holds the press itself, so scrolling starts only with the repeated
    // events while the button is held.
    if (event.What == evMouseAuto) {
      const int delta = MouseDelta(event);
      if (CanScroll(delta)) FirstPos += delta;
    }
    CurPos = MousePos(event);
    AdjustSelectBlock(anchor);
    DrawView();
  } while (MouseEvent(event, evMouseMove | evMouseAuto));
}

void TInputLine::HandleKey(TEvent& event) {
  const ushort key = CtrlToArrow(event.KeyDown.KeyCode);
  // Shift with a cursor key (of the pad, not a character) extends the selection from
  // its end away from the cursor.
  const uchar scan = static_cast<uchar>(key >> 8);
  const bool padKey =
      scan == 0x47 || scan == 0x4B || scan == 0x4D || scan == 0x4F || scan == 0x73 || scan == 0x74;
  const bool extendBlock =
      padKey && (event.KeyDown.ControlKeyState & (kbLeftShift | kbRightShift)) && (key & 0xFF) == 0;
  // Fixed before the cursor moves. With 2 to 5 selected and the cursor at 5 the anchor is 2, so
  // one step left selects 2 to 4.
  const int anchor = extendBlock ? (CurPos == SelEnd ? SelStart : SelEnd) : 0;
  // A key that neither method takes stays uncleared for other views.
  if (!MoveCursor(key) && !EditText(key, event.KeyDown.CharCode())) return;
  if (extendBlock) {
    AdjustSelectBlock(anchor);
  } else {
    SelStart = CurPos;
    SelEnd = CurPos;
  }
  if (FirstPos > CurPos) FirstPos = CurPos;
  FirstPos = std::max(FirstPos, CurPos - Size.x + 2);
  DrawView();
  ClearEvent(event);
}

bool TInputLine::MoveCursor(ushort key) {
  const int len = static_cast<int>(Data.size());
  switch (key) {
    case kbLeft:
      if (CurPos > 0) --CurPos;
      return true;
    case kbRight:
      if (CurPos < len) ++CurPos;
      return true;
    // Blanks are skipped first, then the word before them: in "ab cd" the cursor goes from 5 to 3.
    // Ctrl+Right does the reverse and goes from 0 to 3, the start of the next word.
    case kbCtrlLeft:
      while (CurPos > 0 && !IsWordChar(Data[static_cast<std::size_t>(CurPos - 1)])) --CurPos;
      while (CurPos > 0 && IsWordChar(Data[static_cast<std::size_t>(CurPos - 1)])) --CurPos;
      return true;
    case kbCtrlRight:
      while (CurPos < len && IsWordChar(Data[static_cast<std::size_t>(CurPos)])) ++CurPos;
      while (CurPos < len && !IsWordChar(Data[static_cast<std::size_t>(CurPos)])) ++CurPos;
      return true;
    case kbHome: CurPos = 0; return true;
    case kbEnd: CurPos = len; return true;
    default: return false;
  }
}

bool TInputLine::EditText(ushort key, uchar ch) {
  switch (key) {
    case kbBack:
      if (SelStart < SelEnd) {
        DeleteSelect();
      } else if (CurPos > 0) {
        Data.erase(static_cast<std::size_t>(CurPos - 1), 1);
        --CurPos;
        // Scrolls back together with the cursor, which so keeps its column.
        if (FirstPos > 0) --FirstPos;
      }
      return true;
    case kbDel:
      // Without a selection the character under the cursor becomes one, for DeleteSelect to
      // remove. At the end of the text nothing is deleted.
      if (SelStart == SelEnd && CurPos < static_cast<int>(Data.size())) {
        SelStart = CurPos;
        SelEnd = CurPos + 1;
      }
      DeleteSelect();
      return true;
    case kbIns: SetState(sfCursorIns, !(State & sfCursorIns)); return true;
    default: break;
  }
  if (ch >= ' ') {
    // Done before the length check, so that typing over a selection works in a full line too.
    DeleteSelect();
    // Overwrite mode replaces the character under the cursor.
    if ((State & sfCursorIns) && CurPos < static_cast<int>(Data.size()))
      Data.erase(static_cast<std::size_t>(CurPos), 1);
    // In a full line the character is dropped, yet the key still counts as handled.
    if (static_cast<int>(Data.size()) < MaxLen) {
      if (FirstPos > CurPos) FirstPos = CurPos;
      Data.insert(static_cast<std::size_t>(CurPos), 1, static_cast<char>(ch));
      ++CurPos;
    }
    return true;
  }
  if (ch == 0x19) {  // Ctrl+Y empties the line
    Data.clear();
    CurPos = 0;
    return true;
  }
  return false;
}
