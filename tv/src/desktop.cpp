/*
 * A group over a patterned background that moves the focus among its views on cmNext and cmPrev.
 * InitDesktopViews is a separate step after construction; TProgram takes it before inserting the
 * desktop.
 */
#include "tv/desktop.h"

#include "tv/background.h"

uchar TDesktop::DefaultBkgrnd = 0xB0;

TDesktop::TDesktop(const TRect& bounds) : TGroup(bounds) { GrowMode = gfGrowHiX | gfGrowHiY; }

std::unique_ptr<TBackground> TDesktop::InitBackground(const TRect& r) {
  return std::make_unique<TBackground>(r, DefaultBkgrnd);
}

void TDesktop::InitDesktopViews() {
  // A second call must not insert another background below the views.
  if (Background) return;
  std::unique_ptr<TBackground> b = InitBackground(GetExtent());
  if (b) Background = static_cast<TBackground*>(InsertBefore(std::move(b), nullptr));
}

void TDesktop::HandleEvent(TEvent& event) {
  TGroup::HandleEvent(event);
  if (event.What == evCommand) {
    switch (event.Message.Command) {
      case cmNext:
        FocusNext(false);
        ClearEvent(event);
        break;
      case cmPrev:
        FocusNext(true);
        ClearEvent(event);
        break;
      default: break;
    }
  }
}
