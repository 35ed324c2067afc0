/*
 * Shows one help topic at a time in a scrolling view and lets the user jump along its cross
 * references. LoadTopic replaces the topic and what is derived from it, Draw keeps its finished
 * rows and lays out only those that scrolled in, and keys or the mouse move Selected, which counts
 * references from 1 and is 0 for none. Line numbers depend on the width, so the viewer passes its
 * own width, at least 1, to the topic. The window around it supplies the scroll bars and closes on
 * Esc.
 */
#include "tv/helpwin.h"

#include <algorithm>

#include "tv/scrollbar.h"

// ---- THelpViewer ----

THelpViewer::THelpViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
                         std::unique_ptr<THelpFile> hFile, ushort context)
    : TScroller(bounds, hScrollBar, vScrollBar), HFile(std::move(hFile)) {
  Options |= ofSelectable;
  GrowMode = gfGrowHiX | gfGrowHiY;
  LoadTopic(context);
}

// CurrentTopic is not null after this, as a viewer without a file gets the invalid topic; the
// other methods use it unchecked.
void THelpViewer::LoadTopic(int context) {
  CurrentTopic = HFile ? HFile->GetTopic(static_cast<ushort>(context)) : THelpFile::InvalidTopic();
  Selected = CurrentTopic->GetNumCrossRefs() > 0 ? 1 : 0;
  const auto& refs = CurrentTopic->CrossRefList();
  RefsByStart.resize(refs.size());
  for (std::size_t k = 0; k < refs.size(); ++k) RefsByStart[k] = static_cast<int>(k);
  // Holds reference indexes ordered by where they start, so that DrawRow can use a binary search.
  // The list itself keeps its order, because Selected counts along it.
  std::stable_sort(RefsByStart.begin(), RefsByStart.end(), [&](int a, int b) {
    return refs[static_cast<std::size_t>(a)].Offset < refs[static_cast<std::size_t>(b)].Offset;
  });
  LongestRef = 0;
  for (const TCrossRef& r : refs) LongestRef = std::max(LongestRef, static_cast<int>(r.Length));
  // A new number for each load makes the rows kept by Draw stale, even when the same context is
  // loaded again.
  ++Topics;
  UpdateLimit();
}

void THelpViewer::UpdateLimit() {
  const int width = std::max(Size.x, 1);
  const int lines = CurrentTopic->NumLines(width);
  int longest = 0;
  for (int i = 0; i < lines; ++i)
    longest = std::max(longest, static_cast<int>(CurrentTopic->GetLine(i, width).size()));
  SetLimit(longest, lines);
}

void THelpViewer::SwitchToTopic(int context) {
  LoadTopic(context);
  ScrollTo(0, 0);
  DrawView();
}

void THelpViewer::ChangeBounds(const TRect& bounds) {
  TScroller::ChangeBounds(bounds);
  // Another width breaks the lines at other places, so their number and the longest one are worked
  // out again.
  UpdateLimit();
}

TPalette* THelpViewer::GetPalette() {
  static TPalette palette(std::string_view("\x06\x07\x08", 3));
  return &palette;
}

void THelpViewer::Draw() {
  const uchar normal = static_cast<uchar>(GetColor(1));
  const uchar keyword = static_cast<uchar>(GetColor(2));
  const uchar selected = static_cast<uchar>(GetColor(3));
  const int width = std::max(Size.x, 1);
  // The hidden cursor rests on the selected reference, where a screen reader then
  // reads; with none in sight, on the first cell.
  TPoint rest{0, 0};
  if (Selected > 0) {
    TPoint loc;
    uchar length = 0;
    int ref = 0;
    CurrentTopic->GetCrossRef(Selected - 1, loc, length, ref, width);
    const TPoint at{loc.x - Delta.x, loc.y - Delta.y};
    if (GetExtent().Contains(at)) rest = at;
  }
  SetCursor(rest.x, rest.y);
  const int w = Size.x, h = Size.y;
  if (w <= 0 || h <= 0) return;
  // What can change a kept row, apart from vertical scrolling, has to be in this key; an influence
  // on DrawRow left out of it would leave old cells on the screen.
  const TRowsKey key{Topics, Size, Delta.x, Selected, {normal, keyword, selected}};
  int keepFrom = 0, keepTo = 0;  // the rows already laid out, in view rows
  if (key == RowsKey) {
    // With 10 rows, RowsTop 4 and Delta.y 6 the shift is 2: rows 2 to 9 move up to 0 to 7, and
    // only rows 8 and 9 are drawn. With a shift of -3, rows 0 to 6 move down to 3 to 9, and rows 0
    // to 2 are drawn.
    const int shift = Delta.y - RowsTop;
    const auto cells = [w](int y) { return static_cast<std::ptrdiff_t>(y) * w; };
    if (shift >= 0 && shift < h) {
      std::copy(Rows.begin() + cells(shift), Rows.end(), Rows.begin());
      keepTo = h - shift;
    } else if (shift < 0 && -shift < h) {
      // Copied from the end, because the ranges overlap and a forward copy would overwrite rows
      // not yet moved.
      std::copy_backward(Rows.begin(), Rows.end() - cells(-shift), Rows.end());
      keepFrom = -shift;
      keepTo = h;
    }
  } else {
    RowsKey = key;
    Rows.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  }
  RowsTop = Delta.y;
  for (int y = 0; y < h; ++y)
    if (y < keepFrom || y >= keepTo) DrawRow(y, Delta.y + y, normal, keyword, selected);
  WriteBuf(0, 0, w, h, Rows.data());
}

void THelpViewer::DrawRow(int y, int line, uchar normal, uchar keyword, uchar selected) {
  const int w = Size.x;
  TCell* row = Rows.data() + static_cast<std::ptrdiff_t>(y) * w;
  std::fill_n(row, w, MakeCell(' ', normal));
  const int width = std::max(w, 1);
  if (line < 0 || line >= CurrentTopic->NumLines(width)) return;
  const std::string_view text = CurrentTopic->LineText(line, width);
  const int len = static_cast<int>(text.size());
  for (int x = 0; x < w && Delta.x + x < len; ++x)
    row[x] = MakeCell(static_cast<uchar>(text[static_cast<std::size_t>(Delta.x + x)]), normal);
  // Cross references by their place in the topic's text, so that one broken over two
  // lines is coloured on both.
  const auto& refs = CurrentTopic->CrossRefList();
  const int off = CurrentTopic->LineOffset(line, width);
  // Only references that start before the row's end and at most the longest one's
  // length before its start can reach it; they are painted in their order.
  const auto startsBefore = [&](int at) {
    return static_cast<std::size_t>(
        std::lower_bound(RefsByStart.begin(), RefsByStart.end(), at,
                         [&](int k, int a) { return refs[static_cast<std::size_t>(k)].Offset - 1 < a; }) -
        RefsByStart.begin());
  };
  RowRefs.clear();
  // With a longest reference of 8 and a row starting at 100, the search begins at references
  // starting at 92. One from 92 to 99 ends before the row, and the test in the loop drops it.
  for (std::size_t i = startsBefore(off - LongestRef), n = startsBefore(off + len); i < n; ++i) {
    const int k = RefsByStart[i];
    if (refs[static_cast<std::size_t>(k)].Offset - 1 + refs[static_cast<std::size_t>(k)].Length > off)
      RowRefs.push_back(k);
  }
  std::sort(RowRefs.begin(), RowRefs.end());
  for (const int ki : RowRefs) {
    const auto k = static_cast<std::size_t>(ki);
    // The span is cut to the reference, the line and the columns in view, all as places in the
    // topic's text. It may come out empty, and then nothing is painted.
    const int from = std::max({refs[k].Offset - 1, off, off + Delta.x});
    const int to = std::min({refs[k].Offset - 1 + refs[k].Length, off + len, off + Delta.x + w});
    const uchar attr = ki + 1 == Selected ? selected : keyword;
    for (int i = from; i < to; ++i) row[i - off - Delta.x] = MakeCell(CellChar(row[i - off - Delta.x]), attr);
  }
}

void THelpViewer::MakeSelectVisible() {
  if (Selected <= 0) return;
  TPoint loc;
  uchar length = 0;
  int ref = 0;
  CurrentTopic->GetCrossRef(Selected - 1, loc, length, ref, std::max(Size.x, 1));
  TPoint d = Delta;
  if (loc.x < d.x) d.x = loc.x;
  else if (loc.x + length > d.x + Size.x) d.x = std::min(loc.x, loc.x + length - Size.x);
  if (loc.y < d.y) d.y = loc.y;
  else if (loc.y >= d.y + Size.y) d.y = loc.y - Size.y + 1;
  if (!(d == Delta)) ScrollTo(d.x, d.y);
}

// Gives the number counted from 1, as Selected holds it, or 0. A point right of the line's text is
// refused first, as its column added to the line's offset would run into the next line's text.
int THelpViewer::CrossRefAt(TPoint where) {
  const int width = std::max(Size.x, 1);
  const int line = where.y + Delta.y;
  const int column = where.x + Delta.x;
  if (line < 0 || line >= CurrentTopic->NumLines(width) || column < 0) return 0;
  if (column >= static_cast<int>(CurrentTopic->GetLine(line, width).size())) return 0;
  const int at = CurrentTopic->LineOffset(line, width) + column;
  const auto& refs = CurrentTopic->CrossRefList();
  for (std::size_t k = 0; k < refs.size(); ++k) {
    if (at >= refs[k].Offset - 1 && at < refs[k].Offset - 1 + refs[k].Length) return static_cast<int>(k) + 1;
  }
  return 0;
}

void THelpViewer::FollowSelected() {
  if (Selected <= 0) return;
  TPoint loc;
  uchar length = 0;
  int ref = 0;
  CurrentTopic->GetCrossRef(Selected - 1, loc, length, ref, std::max(Size.x, 1));
  // The target was copied to ref, as the switch destroys the topic that holds it.
  SwitchToTopic(ref);
}

void THelpViewer::HandleEvent(TEvent& event) {
  TScroller::HandleEvent(event);
  const int count = CurrentTopic->GetNumCrossRefs();
  if (event.What == evKeyDown) {
    switch (event.KeyDown.KeyCode) {
      case kbTab:
        if (count > 0) {
          // Wraps round: with 3 references, 1, 2 and 3 lead to 2, 3 and 1.
          Selected = Selected % count + 1;
          MakeSelectVisible();
          // Drawn even when nothing had to scroll, because the selection colour has moved.
          DrawView();
        }
        ClearEvent(event);
        break;
      case kbShiftTab:
        if (count > 0) {
          Selected = Selected > 1 ? Selected - 1 : count;
          MakeSelectVisible();
          DrawView();
        }
        ClearEvent(event);
        break;
      case kbEnter:
        FollowSelected();
        ClearEvent(event);
        break;
      default: break;
    }
  } else if (event.What == evMouseDown) {
    const int hit = CrossRefAt(MakeLocal(event.Mouse.Where));
    if (hit > 0) {
      Selected = hit;
      DrawView();
      if (event.Mouse.EventFlags & meDoubleClick) FollowSelected();
    }
    ClearEvent(event);
  }
}

// ---- THelpWindow ----

THelpWindow::THelpWindow(std::unique_ptr<THelpFile> hFile, ushort context)
    : TWindow(TRect(0, 0, 50, 19), "Help", wnNoNumber) {
  Options |= ofCentered;
  TRect r = GetExtent();
  r.Grow(-2, -1);
  TScrollBar* h = StandardScrollBar(sbHorizontal | sbHandleKeyboard);
  TScrollBar* v = StandardScrollBar(sbVertical | sbHandleKeyboard);
  // The bars are made first, since the viewer takes them in its constructor and sets its limits
  // there while loading the topic.
  Viewer = Insert(std::make_unique<THelpViewer>(r, h, v, std::move(hFile), context));
}

TPalette* THelpWindow::GetPalette() {
  static TPalette palette(std::string_view("\x80\x81\x82\x83\x84\x85\x86\x87", 8));
  return &palette;
}

void THelpWindow::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  if (event.What == evKeyDown && event.KeyDown.KeyCode == kbEsc) {
    if (State & sfModal) {
      EndModal(cmCancel);
    } else {
      // Leaves as the close icon does.
      TEvent close;
      close.What = evCommand;
      close.Message.Command = cmClose;
      close.Message.InfoPtr = this;
      PutEvent(close);
    }
    ClearEvent(event);
  } else if (event.What == evCommand && event.Message.Command == cmCancel && (State & sfModal)) {
    // The close icon of a modal window arrives as cmCancel.
    EndModal(cmCancel);
    ClearEvent(event);
  }
}
