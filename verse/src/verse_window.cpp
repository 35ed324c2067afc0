#include "verse/verse_window.h"

#include <algorithm>
#include <memory>

#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/statictext.h"
#include "verse/verse_view.h"

const std::string_view VerseBoxText =
    "\r\x03Love The Lord Almighty God,\r"
    "\r\x03with all your Heart,\r"
    "\r\x03with all your Soul,\r"
    "\r\x03"
    "and with all your Mind.";

TVerseWindow::TVerseWindow(const TRect& bounds) : TWindow(bounds, "\xF7 Holy Verse \xF7", wnNoNumber) {
  Flags = 0;
  TRect r = GetExtent();
  r.Grow(-1, -1);
  View = Insert(std::make_unique<TVerseView>(r));
}

void TVerseWindow::ChangeBounds(const TRect& bounds) {
  // Growing the view by the window's change alone would go wrong once a screen too
  // small for any interior had squeezed it to nothing: place it from the frame.
  Lock();
  TWindow::ChangeBounds(bounds);
  TRect r = GetExtent();
  r.Grow(-1, -1);
  r.b.x = std::max(r.b.x, r.a.x);
  r.b.y = std::max(r.b.y, r.a.y);
  if (View && !(View->GetBounds() == r)) View->ChangeBounds(r);
  Unlock();
}

void TVerseWindow::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  // Only left presses get here (the application drops the others), and with no
  // window flags the frame keeps none for itself.
  if (event.What == evMouseDown) ShowVerseBox();
}

void ShowVerseBox() {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 13), "");
  d->Options |= ofCentered;
  d->Flags = 0;
  d->Insert(std::make_unique<TStaticText>(TRect(1, 1, 39, 9), VerseBoxText));
  d->Insert(std::make_unique<TButton>(TRect(10, 10, 30, 12), "O~K", cmOK, bfDefault));
  if (!LowMemory() && Desktop) Desktop->ExecView(d.get());
}
