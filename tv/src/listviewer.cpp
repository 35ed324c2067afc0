/*
 * Shows a scrolling list in one or more columns, filled downwards first and then across. Focused,
 * TopItem and Range are the shared state: keys, mouse and the vertical scroll bar all end in
 * FocusItemNum, which clamps the item, and FocusItem then scrolls just far enough and redraws. The
 * list holds no items itself; Draw asks GetText and IsSelected for the cells in view. Choosing an
 * item only broadcasts a message to the owner.
 */
#include "tv/listviewer.h"

#include <algorithm>

#include "control_marks.h"
#include "tv/group.h"
#include "tv/scrollbar.h"

namespace {
constexpr uchar Divider = 0xB3;
// This many mouse repeats outside the list make one step, which slows the scrolling.
constexpr int MouseAutosToSkip = 4;
}  // namespace

// At least one column is forced because the widths below are divided by NumCols.
TListViewer::TListViewer(const TRect& bounds, ushort numCols, TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TView(bounds), HScrollBar(hScrollBar), VScrollBar(vScrollBar), NumCols(std::max<int>(1, numCols)) {
  Options |= ofFirstClick | ofSelectable;
  EventMask |= evBroadcast;
  // A single column pages by one row less than its height, so one row stays in sight. Several
  // columns page by the whole grid, and an arrow step moves by one column.
  if (VScrollBar) {
    if (NumCols == 1) VScrollBar->SetStep(std::max(1, Size.y - 1), 1);
    else VScrollBar->SetStep(Size.y * NumCols, Size.y);
  }
  if (HScrollBar) HScrollBar->SetStep(Size.x / NumCols, 1);
}

void TListViewer::ChangeBounds(const TRect& bounds) {
  TView::ChangeBounds(bounds);
  if (HScrollBar) HScrollBar->SetStep(Size.x / NumCols, HScrollBar->ArStep);
  if (VScrollBar) VScrollBar->SetStep(Size.y, VScrollBar->ArStep);
}

TPalette* TListViewer::GetPalette() {
  static TPalette p(std::string_view("\x1A\x1A\x1B\x1C\x1D", 5));
  return &p;
}

std::string TListViewer::GetText(int, int) { return {}; }

// By default the focused item counts as selected, so it stays marked when the list is not active.
bool TListViewer::IsSelected(int item) { return item == Focused; }

void TListViewer::Draw() {
  bool active = (State & (sfSelected | sfActive)) == (sfSelected | sfActive);
  uchar normalColor = static_cast<uchar>(GetColor(active ? 1 : 2));
  uchar focusedColor = static_cast<uchar>(GetColor(3));
  uchar selectedColor = static_cast<uchar>(GetColor(4));
  uchar dividerColor = static_cast<uchar>(GetColor(5));
  int indent = HScrollBar ? std::max(0, HScrollBar->Value) : 0;
  int width = std::min(Size.x, MaxViewWidth);
  // The extra cell pushes the last divider out of view: with 20 cells and one column, colWidth is
  // 21 and the divider lands on cell 20.
  int colWidth = width / NumCols + 1;
  TDrawBuffer b;
  for (int i = 0; i < Size.y; ++i) {
    for (int j = 0; j < NumCols; ++j) {
      // With 5 rows and TopItem 10, row 2 of column 1 is item 1 * 5 + 2 + 10 = 17.
      int item = j * Size.y + i + TopItem;
      int curCol = j * colWidth;
      uchar color;
      int scOff;
      // Focused is 0 in an empty list too, so Range is tested to keep the focus colour off it.
      if (active && Focused == item && Range > 0) {
        color = focusedColor;
        SetCursor(curCol + 1, i);
        scOff = 0;
      } else if (item < Range && IsSelected(item)) {
        color = selectedColor;
        scOff = 2;
      } else {
        color = normalColor;
        scOff = 4;
      }
      b.MoveChar(curCol, ' ', color, colWidth);
      if (item < Range) {
        std::string text = GetText(item, colWidth + indent);
        // Text no longer than the horizontal offset has been scrolled away, and substr would throw
        // for an offset past its end.
        if (static_cast<int>(text.size()) > indent) {
          std::string_view shown = std::string_view(text).substr(static_cast<std::size_t>(indent));
          // Two cells of the column are its margin and the divider.
          shown = shown.substr(0, static_cast<std::size_t>(std::max(0, colWidth - 2)));
          b.MoveStr(curCol + 1, shown, color);
        }
        if (ShowMarkers) {
          b.PutChar(curCol, SpecialChars[scOff]);
          b.PutChar(curCol + colWidth - 2, SpecialChars[scOff + 1]);
        }
      } else if (i == 0 && j == 0) {
        b.MoveStr(curCol + 1, "<empty>", static_cast<uchar>(GetColor(1)));
      }
      b.MoveChar(curCol + colWidth - 1, Divider, dividerColor, 1);
    }
    WriteLine(0, i, width, 1, b);
  }
}

// Does no range check of its own; FocusItemNum does that first.
void TListViewer::FocusItem(int item) {
  Focused = item;
  if (VScrollBar) VScrollBar->SetValue(item);
  if (item < TopItem) {
    TopItem = NumCols == 1 ? item : item - item % std::max(1, Size.y);
  } else if (item >= TopItem + Size.y * NumCols) {
    // One column puts the item on the bottom row: item 12 with 5 rows gives TopItem 8. Several
    // columns put it in the last one: item 23 with 5 rows and 2 columns gives 23 - 3 - 5 = 15, so
    // items 15 to 24 show.
    if (NumCols == 1) TopItem = item - Size.y + 1;
    else TopItem = item - item % std::max(1, Size.y) - Size.y * (NumCols - 1);
  }
  TopItem = std::max(0, TopItem);
  DrawView();
}

// Callers may pass any number, such as Focused - 1 at the top, and rely on the clamp here. An
// empty list is left alone.
void TListViewer::FocusItemNum(int item) {
  if (item < 0) item = 0;
  else if (item >= Range && Range > 0) item = Range - 1;
  if (Range != 0) FocusItem(item);
}

void TListViewer::SelectItem(int) { Message(Owner, evBroadcast, cmListItemSelected, this); }

void TListViewer::SetRange(int range) {
  Range = std::max(0, range);
  // A focus that falls outside goes to the first item, not the nearest: cutting 100 items to 10
  // with item 50 focused gives 0.
  if (Focused >= Range) Focused = 0;
  if (TopItem >= Range) TopItem = 0;
  if (VScrollBar) VScrollBar->SetParams(Focused, 0, Range - 1, VScrollBar->PgStep, VScrollBar->ArStep);
  DrawView();
}

void TListViewer::SetState(ushort state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfSelected | sfActive | sfVisible)) {
    // The scroll bars follow the list and show only while it is both active and visible.
    bool show = GetState(sfActive) && GetState(sfVisible);
    for (TScrollBar* sb : {HScrollBar, VScrollBar}) {
      if (!sb) continue;
      if (show) sb->Show();
      else sb->Hide();
    }
    DrawView();
  }
}

void TListViewer::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  // Must be the same column width as in Draw, or clicks would hit the wrong column.
  int colWidth = std::min(Size.x, MaxViewWidth) / NumCols + 1;
  auto itemAt = [&](TPoint mouse) { return mouse.y + Size.y * (mouse.x / colWidth) + TopItem; };
  if (event.What == evMouseDown) {
    // Read before the loop, since MouseEvent puts later events into the same variable.
    bool doubleClick = (event.Mouse.EventFlags & meDoubleClick) != 0;
    int oldItem = Focused;
    int newItem = MouseInView(event.Mouse.Where) ? itemAt(MakeLocal(event.Mouse.Where)) : oldItem;
    int count = 0;
    do {
      if (newItem != oldItem) FocusItemNum(newItem);
      oldItem = newItem;
      TPoint mouse = MakeLocal(event.Mouse.Where);
      if (MouseInView(event.Mouse.Where)) {
        newItem = itemAt(mouse);
      } else {
        // Held outside the list: step towards the pointer every few repeats.
        if (event.What == evMouseAuto) ++count;
        if (count == MouseAutosToSkip) {
          count = 0;
          if (NumCols == 1) {
            if (mouse.y < 0) newItem = Focused - 1;
            else if (mouse.y >= Size.y) newItem = Focused + 1;
          } else {
            // Left and right move by a column, above and below go to its ends: with item 7 focused
            // and 5 rows, above gives 5 and below gives 9.
            if (mouse.x < 0) newItem = Focused - Size.y;
            else if (mouse.x >= Size.x) newItem = Focused + Size.y;
            else if (mouse.y < 0) newItem = Focused - Focused % Size.y;
            else if (mouse.y >= Size.y) newItem = Focused - Focused % Size.y + Size.y - 1;
          }
        }
      }
    } while (MouseEvent(event, evMouseMove | evMouseAuto));
    FocusItemNum(newItem);
    // The test keeps a double click in an empty list from selecting item 0.
    if (doubleClick && Range > Focused) SelectItem(Focused);
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    int newItem;
    if (event.KeyDown.CharCode() == ' ' && Focused < Range) {
      SelectItem(Focused);
      newItem = Focused;
    } else {
      switch (CtrlToArrow(event.KeyDown.KeyCode)) {
        case kbUp: newItem = Focused - 1; break;
        case kbDown: newItem = Focused + 1; break;
        case kbRight:
          // Returning here leaves the event uncleared, so a one-column list does not consume left
          // and right.
          if (NumCols == 1) return;
          newItem = Focused + Size.y;
          break;
        case kbLeft:
          if (NumCols == 1) return;
          newItem = Focused - Size.y;
          break;
        case kbPgDn: newItem = Focused + Size.y * NumCols; break;
        case kbPgUp: newItem = Focused - Size.y * NumCols; break;
        // Home and End stay within the visible page, while the Ctrl page keys reach the ends of
        // the list.
        case kbHome: newItem = TopItem; break;
        case kbEnd: newItem = TopItem + Size.y * NumCols - 1; break;
        case kbCtrlPgDn: newItem = Range - 1; break;
        case kbCtrlPgUp: newItem = 0; break;
        default: return;
      }
    }
    FocusItemNum(newItem);
    ClearEvent(event);
  } else if (event.What == evBroadcast && (Options & ofSelectable) && event.Message.InfoPtr) {
    if (event.Message.Command == cmScrollBarClicked &&
        (event.Message.InfoPtr == HScrollBar || event.Message.InfoPtr == VScrollBar)) {
      Focus();
    } else if (event.Message.Command == cmScrollBarChanged) {
      // The vertical bar's value is an item number. The horizontal one is only an offset that Draw
      // reads, so a redraw is enough.
      if (event.Message.InfoPtr == VScrollBar) FocusItemNum(VScrollBar->Value);
      else if (event.Message.InfoPtr == HScrollBar) DrawView();
    }
  }
}
