/*
 * Draws a window's border, title and icons, and turns clicks on the top line into commands. Style
 * comes from the owner's state and content from the owning TWindow; with another kind of owner
 * only the plain border appears. Draw and HandleEvent must agree on the icon columns.
 */
#include "tv/frame.h"

#include "tv/window.h"

namespace {
// Corners and lines: top left, horizontal, top right, vertical, bottom left, bottom right.
constexpr uchar SingleFrame[6] = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9};
constexpr uchar DoubleFrame[6] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC};

TWindow* OwnerWindow(TView* frame) { return dynamic_cast<TWindow*>(frame->Owner); }
}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
  GrowMode = gfGrowHiX | gfGrowHiY;
  EventMask |= evBroadcast;
}

TPalette* TFrame::GetPalette() {
  static TPalette p(std::string_view("\x01\x01\x02\x02\x03", 5));
  return &p;
}

void TFrame::Draw() {
  TWindow* w = OwnerWindow(this);
  ushort ownerState = Owner ? Owner->State : 0;
  ushort cFrame, cTitle;
  const uchar* chars;
  bool active = false;
  // Dragging is tested first, so a window being moved looks the same whether active or not.
  if (ownerState & sfDragging) {
    cFrame = 0x0505;
    cTitle = 0x0005;
    chars = SingleFrame;
  } else if (!(ownerState & sfActive)) {
    cFrame = 0x0101;
    cTitle = 0x0002;
    chars = SingleFrame;
  } else {
    // The low byte colours the lines and brackets, the high byte the icon between the tildes.
    cFrame = 0x0503;
    cTitle = 0x0004;
    chars = DoubleFrame;
    active = true;
  }
  cFrame = GetColor(cFrame);
  cTitle = GetColor(cTitle);
  uchar frameAttr = static_cast<uchar>(cFrame & 0xFF);
  int width = Size.x;
  TDrawBuffer b;

  // Top line with the title and the icons.
  b.MoveChar(0, chars[1], frameAttr, width);
  b.PutChar(0, chars[0]);
  b.PutChar(width - 1, chars[2]);
  if (w) {
    std::string title = w->GetTitle(width - 10);
    if (!title.empty()) {
      int l = std::max(0, std::min(static_cast<int>(title.size()), width - 10));
      // At width 30 an 8-character title starts at column 11, with blanks at 10 and 19 to part it
      // from the line.
      int i = (width - l) / 2;
      b.PutChar(i - 1, ' ');
      b.MoveBuf(i, title.data(), static_cast<uchar>(cTitle & 0xFF), l);
      b.PutChar(i + l, ' ');
    }
    if (active) {
      // The brackets and icon take columns 2 to 4, the range HandleEvent tests.
      if (w->Flags & wfClose) b.MoveCStr(2, "[~\xFE~]", cFrame);
      if (w->Flags & wfZoom) {
        TPoint mn, mx;
        w->SizeLimits(mn, mx);
        // A window already at its largest allowed size shows the other icon.
        bool zoomed = w->Size == mx;
        b.MoveCStr(width - 5, zoomed ? "[~\x12~]" : "[~\x18~]", cFrame);
      }
    }
  }
  WriteLine(0, 0, width, 1, b);

  // Sides with the interior painted in the frame colour.
  b.MoveChar(0, ' ', frameAttr, width);
  b.PutChar(0, chars[3]);
  b.PutChar(width - 1, chars[3]);
  if (Size.y > 2) WriteLine(0, 1, width, Size.y - 2, b);

  if (Size.y > 1) {
    b.MoveChar(0, chars[1], frameAttr, width);
    b.PutChar(0, chars[4]);
    b.PutChar(width - 1, chars[5]);
    WriteLine(0, Size.y - 1, width, 1, b);
  }
}

void TFrame::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  TWindow* w = OwnerWindow(this);
  if (!w || event.What != evMouseDown) return;
  TPoint mouse = MakeLocal(event.Mouse.Where);
  // Other rows and inactive windows leave the press uncleared.
  if (mouse.y != 0 || !(Owner->State & sfActive)) return;
  auto track = [&](int from, int to, ushort command) {
    // The icon acts when the button is released over it.
    do {
      mouse = MakeLocal(event.Mouse.Where);
    } while (MouseEvent(event, evMouseMove));
    if (mouse.y == 0 && mouse.x >= from && mouse.x <= to) {
      TEvent e;
      e.What = evCommand;
      e.Message.Command = command;
      // The owner goes along to tell which window the command is meant for.
      e.Message.InfoPtr = Owner;
      PutEvent(e);
    }
    ClearEvent(event);
  };
  if ((w->Flags & wfClose) && mouse.x >= 2 && mouse.x <= 4) {
    track(2, 4, cmClose);
  } else if ((w->Flags & wfZoom) && mouse.x >= Size.x - 5 && mouse.x <= Size.x - 3) {
    // At width 30 these are columns 25 to 27, where Draw puts the icon.
    track(Size.x - 5, Size.x - 3, cmZoom);
  } else if ((w->Flags & wfZoom) && (event.Mouse.EventFlags & meDoubleClick)) {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = cmZoom;
    e.Message.InfoPtr = Owner;
    // The icons were tested first, so this is a double click elsewhere on the top line.
    PutEvent(e);
    ClearEvent(event);
  }
}

void TFrame::SetState(ushort aState, bool enable) {
  TView::SetState(aState, enable);
  // Draw reads the owner's flags, not the frame's own, so the owner's State must be up to date
  // before this call.
  if (aState & (sfActive | sfDragging)) DrawView();
}
