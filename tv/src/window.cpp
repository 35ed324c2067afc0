/*
 * Makes a group into a framed window with a title and number, which can be closed, zoomed and
 * selected by that number. Events go to the views inside first, and the window acts on what they
 * leave: commands, Tab keys and the selecting broadcast. Zooming and moving both pass through
 * Locate, which applies SizeLimits.
 */
#include "tv/window.h"

#include "tv/frame.h"

TWindow::TWindow(const TRect& bounds, std::string_view title, short number)
    : TGroup(bounds), ZoomRect(GetBounds()), Number(number), Title(title) {
  State |= sfShadow;
  Options |= ofSelectable | ofTopSelect;
  GrowMode = gfGrowAll | gfGrowRel;
  // From this constructor the call reaches TWindow's own InitFrame, even if a derived class has
  // another.
  Frame = Insert(InitFrame(GetExtent()));
}

std::unique_ptr<TFrame> TWindow::InitFrame(const TRect& r) { return std::make_unique<TFrame>(r); }

TPalette* TWindow::GetPalette() {
  // The palettes are shared by all windows, so a change through the returned pointer shows in each
  // window using that one.
  static TPalette blue(std::string_view("\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 8));
  static TPalette cyan(std::string_view("\x10\x11\x12\x13\x14\x15\x16\x17", 8));
  static TPalette gray(std::string_view("\x18\x19\x1A\x1B\x1C\x1D\x1E\x1F", 8));
  switch (Palette) {
    case wpCyanWindow: return &cyan;
    case wpGrayWindow: return &gray;
    default: return &blue;
  }
}

std::string TWindow::GetTitle(int maxSize) {
  if (maxSize < 0) maxSize = 0;
  if (static_cast<int>(Title.size()) > maxSize) return Title.substr(0, static_cast<std::size_t>(maxSize));
  return Title;
}

void TWindow::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmClose:
        // A null InfoPtr addresses whichever window gets the command; otherwise only the window
        // named.
        if ((Flags & wfClose) && (!event.Message.InfoPtr || event.Message.InfoPtr == this)) {
          // Cleared first, since Close may destroy this window and no member may be used after it.
          ClearEvent(event);
          if (!(State & sfModal)) {
            Close();
          } else {
            // A modal window is not removed while it runs; it gets cmCancel as a new event
            // instead.
            TEvent e;
            e.What = evCommand;
            e.Message.Command = cmCancel;
            PutEvent(e);
          }
        }
        break;
      case cmZoom:
        if ((Flags & wfZoom) && (!event.Message.InfoPtr || event.Message.InfoPtr == this)) {
          Zoom();
          ClearEvent(event);
        }
        break;
      default: break;
    }
  } else if (event.What == evKeyDown) {
    if (event.KeyDown.KeyCode == kbTab) {
      FocusNext(false);
      ClearEvent(event);
    } else if (event.KeyDown.KeyCode == kbShiftTab) {
      FocusNext(true);
      ClearEvent(event);
    }
  } else if (event.What == evBroadcast && event.Message.Command == cmSelectWindowNum &&
             Number != wnNoNumber && reinterpret_cast<std::intptr_t>(event.Message.InfoPtr) == Number &&
             (Options & ofSelectable)) {
    // In this broadcast InfoPtr carries a number, not an address.
    Select();
    ClearEvent(event);
  }
}

void TWindow::SetState(ushort aState, bool enable) {
  TGroup::SetState(aState, enable);
  // The inner call has only sfActive, so it does not recurse further.
  if (aState & sfSelected) SetState(sfActive, enable);
}

void TWindow::SizeLimits(TPoint& min, TPoint& max) {
  TView::SizeLimits(min, max);
  min = {16, 6};
}

void TWindow::Close() {
  if (Valid(cmClose) && Owner) Owner->Remove(this);  // destroys this window
}

void TWindow::Zoom() {
  TPoint mn, mx;
  SizeLimits(mn, mx);
  // Filling the owner counts as zoomed: in an owner of 80 by 25, a 40 by 10 window grows, and the
  // next call restores it.
  if (!(Size == mx)) {
    ZoomRect = GetBounds();
    TRect r(0, 0, mx.x, mx.y);
    Locate(r);
  } else {
    // A copy, because Locate may change its argument and ZoomRect must keep the saved place.
    TRect r = ZoomRect;
    Locate(r);
  }
}
