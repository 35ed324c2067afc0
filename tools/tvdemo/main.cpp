// A small program on the windowing library: desktop, menu bar with submenus, status
// line, a clock and a framed window with a shadow. Alt+X ends it.
#include <memory>

#include "tv/app.h"
#include "tv/clock.h"
#include "tv/desktop.h"
#include "tv/menus.h"
#include "tv/statusline.h"
#include "tv/window.h"

namespace {
constexpr ushort cmNewWindow = 200;

// Menu and status line only emit commands; cmQuit is left to TApplication, while cmNewWindow comes
// back through HandleEvent to NewWindow, which the constructor also uses for the first window.
class TDemoApp : public TApplication {
 public:
  TDemoApp() {
    InitApplication();
    TRect r = GetExtent();
    // Columns are half-open, so on an 80-column screen the clock covers 71 to 79 of the top row.
    Clock = Insert(std::make_unique<TClockView>(TRect(r.b.x - 9, 0, r.b.x, 1)));
    NewWindow();
  }
  void InitMenuBar() override {
    TRect r = GetExtent();
    r.b.y = r.a.y + 1;
    SetMenuBar(std::make_unique<TMenuBar>(
        r, NewMenu(NewSubMenu("~W~indow", hcNoContext,
                              NewMenu(NewItem("~N~ew", "F3", kbF3, cmNewWindow),
                                      NewItem("E~x~it", "Alt+X", kbAltX, cmQuit))))));
  }
  void InitStatusLine() override {
    TRect r = GetExtent();
    r.a.y = r.b.y - 1;
    SetStatusLine(std::make_unique<TStatusLine>(
        r, std::vector<TStatusDef>{
               {0,
                0xFFFF,
                {{"~Alt-X~ Exit", kbAltX, cmQuit}, {"~F3~ New", kbF3, cmNewWindow}, {"", kbF10, cmMenu}}}}));
  }
  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.What == evCommand && event.Message.Command == cmNewWindow) {
      NewWindow();
      ClearEvent(event);
    }
  }
  void Idle() override {
    TApplication::Idle();
    Clock->Update();
  }
  void ChangeBounds(const TRect& bounds) override {
    TApplication::ChangeBounds(bounds);
    Clock->MoveTo(bounds.b.x - 9, 0);
  }

 private:
  void NewWindow() {
    // Each further subview shifts the 40 by 10 frame: n = 0 gives (2,1)-(42,11), n = 1 gives
    // (5,2)-(45,12).
    int n = static_cast<int>(Desktop->SubViews().size()) - 1;
    TRect r(2 + 3 * n, 1 + n, 42 + 3 * n, 11 + n);
    Desktop->Insert(std::make_unique<TWindow>(r, "Demo", wnNoNumber));
  }
  // Not owning. Null until the constructor's Insert, and Idle and ChangeBounds dereference it
  // unchecked, so neither may run earlier.
  TClockView* Clock = nullptr;
};
}  // namespace

int main() {
  TDemoApp app;
  app.Run();
  app.Done();
  return 0;
}
