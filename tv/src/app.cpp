#include "tv/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "dos/errors.h"
#include "dos/printable.h"
#include "dos/runerror.h"
#include "dos/system.h"
#include "tv/clock.h"
#include "tv/desktop.h"
#include "tv/menus.h"
#include "tv/palettes.h"
#include "tv/screen.h"
#include "tv/statusline.h"

TProgram* Application = nullptr;
TDesktop* Desktop = nullptr;
TMenuBar* MenuBar = nullptr;
TStatusLine* StatusLine = nullptr;
int AppPalette = apColor;
TEvent TProgram::Pending;

namespace {
std::unique_ptr<TTerminal>& NextTerminal() {
  static std::unique_ptr<TTerminal> t;
  return t;
}

bool gLowMemory = false;

// Memory kept back for the first allocation that fails: released then, so that the
// program goes on with LowMemory true (boxes are skipped) and has room to report
// when memory runs out for good.
constexpr std::size_t SafetyPoolSize = 64 * 1024;
std::unique_ptr<char[]> gSafetyPool;

void OnOutOfMemory() {
  if (gSafetyPool) {
    gSafetyPool.reset();
    gLowMemory = true;
    return;  // the allocation is tried again
  }
  // A failure while reporting must not come back here.
  std::set_new_handler(nullptr);
  dos::RunError(dos::deHeapOverflow);
}

// Milliseconds until the wall clock's next whole second.
int MsToNextSecond() {
  using namespace std::chrono;
  auto now = system_clock::now().time_since_epoch();
  auto ms = duration_cast<milliseconds>(now).count() % 1000;
  return static_cast<int>(1000 - ms) + 2;
}

constexpr int MouseAutoDelayMs = 100;
}  // namespace

bool LowMemory() { return gLowMemory; }
void SetLowMemory(bool low) { gLowMemory = low; }
// No group keeps a cached image of its views (every draw writes through to the
// screen buffer), so there is nothing to release; the caller's ReDraw repaints.
void DoneMemory() {}

void TProgram::UseTerminal(std::unique_ptr<TTerminal> terminal) { NextTerminal() = std::move(terminal); }

TProgram::TProgram() : TGroup(TRect(0, 0, 0, 0)) { Application = this; }

TProgram::~TProgram() {
  Done();
  if (Application == this) Application = nullptr;
}

void TProgram::InitApplication() {
  // Before the terminal starts: its frames for a screen of millions of cells are the
  // largest allocations the program makes.
  if (!gSafetyPool) gSafetyPool.reset(new (std::nothrow) char[SafetyPoolSize]);
  std::set_new_handler(OnOutOfMemory);
  Terminal = NextTerminal() ? std::move(NextTerminal()) : MakeCursesTerminal();
  if (!Terminal || !Terminal->Start()) {
    const std::string why = Terminal ? Terminal->StartFailure() : std::string();
    if (why.empty()) std::fprintf(stderr, "This program needs a terminal to run in.\n");
    else std::fprintf(stderr, "%s: %s\n", dos::PrintableText(dos::ProgramName()).c_str(), why.c_str());
    std::exit(1);
  }
  Started = true;
  TScreen::Terminal = Terminal.get();
  TScreen::ScreenMode = Terminal->ScreenMode();
  TPoint size = Terminal->Size();
  TScreen::Buffer.Resize(size.x, size.y);
  // The first frame goes out whole, when the program first waits for input.
  TScreen::DrawDeferred = true;
  Pending.What = evNothing;
  InitScreen();
  SetBounds(TRect(0, 0, size.x, size.y));
  State = sfVisible | sfSelected | sfFocused | sfModal | sfExposed;
  Options = 0;

  InitDesktop();
  if (NewDesktop) {
    NewDesktop->InitDesktopViews();
    InsertView(std::move(NewDesktop), nullptr);
  }
  InitStatusLine();
  if (NewStatusLine) InsertView(std::move(NewStatusLine), nullptr);
  InitMenuBar();
  if (NewMenuBar) InsertView(std::move(NewMenuBar), nullptr);
}

void TProgram::Done() {
  if (!Started) return;
  Started = false;
  Current = nullptr;
  while (!SubViewList.empty()) {
    std::unique_ptr<TView> v = std::move(SubViewList.back());
    SubViewList.pop_back();
    v->Owner = nullptr;
  }
  Desktop = nullptr;
  MenuBar = nullptr;
  StatusLine = nullptr;
  TScreen::Terminal = nullptr;
  TScreen::UpdateLock = 0;
  TScreen::DrawDeferred = false;
  TScreen::Held = 0;
  if (Terminal) Terminal->Stop();
  Terminal.reset();
}

void TProgram::InitScreen() {
  AppPalette = TScreen::ScreenMode;
  ShadowSize = {2, 1};
  ShowMarkers = AppPalette == apMonochrome;
}

void TProgram::InitDesktop() {
  TRect r = GetExtent();
  r.a.y++;
  r.b.y--;
  SetDesktop(std::make_unique<TDesktop>(r));
}

void TProgram::InitMenuBar() {
  TRect r = GetExtent();
  r.b.y = r.a.y + 1;
  SetMenuBar(std::make_unique<TMenuBar>(r, TMenu{}));
}

void TProgram::InitStatusLine() {
  TRect r = GetExtent();
  r.a.y = r.b.y - 1;
  SetStatusLine(std::make_unique<TStatusLine>(
      r, std::vector<TStatusDef>{{0, 0xFFFF, {{"~Alt-X~ Exit", kbAltX, cmQuit}}}}));
}

void TProgram::SetDesktop(std::unique_ptr<TDesktop> d) {
  NewDesktop = std::move(d);
  Desktop = NewDesktop.get();
}

void TProgram::SetMenuBar(std::unique_ptr<TMenuBar> m) {
  NewMenuBar = std::move(m);
  MenuBar = NewMenuBar.get();
}

void TProgram::SetStatusLine(std::unique_ptr<TStatusLine> s) {
  NewStatusLine = std::move(s);
  StatusLine = NewStatusLine.get();
}

TPalette* TProgram::GetPalette() {
  static TPalette palettes[3] = {TPalette::FromTable(StdAppColor), TPalette::FromTable(StdAppBlackWhite),
                                 TPalette::FromTable(StdAppMonochrome)};
  int mode = AppPalette >= 0 && AppPalette <= 2 ? AppPalette : apColor;
  return &palettes[mode];
}

void TProgram::ApplyResize(TPoint size) {
  if (size.x < 1 || size.y < 1) return;
  TScreen::Buffer.Resize(size.x, size.y);
  // Views would draw while their bounds change, some against owners not yet at the
  // new size, and then all again: they are drawn once, when every bound is final.
  const bool deferred = TScreen::DrawDeferred;
  TScreen::DrawDeferred = true;
  ChangeBounds(TRect(0, 0, size.x, size.y));
  TScreen::DrawDeferred = deferred;
  ReDraw();
}

void TProgram::ChangeBounds(const TRect& bounds) { TGroup::ChangeBounds(bounds); }

bool TProgram::PollTerminal(TEvent& event, int timeoutMs) {
  // What is drawn while the terminal is asked (a test's script) is not held.
  const int held = TScreen::Held;
  TScreen::Held = 0;
  const bool got = Terminal && Terminal->GetEvent(event, timeoutMs);
  TScreen::Held = held;
  return got;
}

void TProgram::SendFrame() {
  if (!AwaitingFrame) {
    TScreen::Flush();
    return;
  }
  AwaitingFrame = false;
  TScreen::Flush(FrameWaitMs);
  FrameShown();
  TScreen::FinishFrame();
}

bool TProgram::WaitForEvent(TEvent& event) {
  // Whatever was drawn since the last wait goes out here, in one frame; the first
  // frame holds what the first idle call draws (the clock) as well.
  bool idled = false;
  if (TScreen::DrawDeferred) {
    TScreen::THold hold;
    TScreen::DrawDeferred = false;
    ReDraw();
    Idle();
    idled = true;
  }
  SendFrame();
  // Right after a wait that ended without input, looking again would find none: an
  // idle tick costs one wait and the write of what it drew.
  bool got = !WaitTimedOut && PollTerminal(event, 0);
  WaitTimedOut = false;
  if (!got) {
    if (!idled) {
      TScreen::THold hold;
      Idle();
    }
    SendFrame();
    int timeout = -1;
    if (TClockView::Count > 0) timeout = MsToNextSecond();
    if (HeldButtons) timeout = timeout < 0 ? MouseAutoDelayMs : std::min(timeout, MouseAutoDelayMs);
    got = PollTerminal(event, timeout);
    if (!got) {
      WaitTimedOut = true;
      if (HeldButtons) {
        event = TEvent{};
        event.What = evMouseAuto;
        event.Mouse.Where = LastMouse;
        event.Mouse.Buttons = HeldButtons;
        return true;
      }
      return false;
    }
  }
  if (event.What == evResize) {
    ApplyResize(event.Mouse.Where);
    return false;
  }
  if (event.What & evMouse) {
    LastMouse = event.Mouse.Where;
    if (event.What != evMouseUp) HeldButtons = event.Mouse.Buttons;
    else if (event.Mouse.Buttons == 0) HeldButtons = 0;  // all released
    else HeldButtons &= static_cast<uchar>(~event.Mouse.Buttons);
  }
  return true;
}

void TProgram::GetEvent(TEvent& event) {
  if (Pending.What != evNothing) {
    event = Pending;
    Pending.What = evNothing;
  } else if (!WaitForEvent(event)) {
    event = TEvent{};
  }
  if (StatusLine) {
    if ((event.What & evKeyDown) || ((event.What & evMouseDown) && FirstThat([&](TView* v) {
                                                                     return v->ContainsMouse(event);
                                                                   }) == StatusLine))
      StatusLine->HandleEvent(event);
  }
}

void TProgram::PutEvent(const TEvent& event) { Pending = event; }

void TProgram::HandleEvent(TEvent& event) {
  if (event.What == evKeyDown) {
    char c = GetAltChar(event.KeyDown.KeyCode);
    if (c >= '1' && c <= '9') {
      if (Message(Desktop, evBroadcast, cmSelectWindowNum,
                  reinterpret_cast<void*>(static_cast<std::intptr_t>(c - '0'))))
        ClearEvent(event);
    }
  }
  TGroup::HandleEvent(event);
  if (event.What == evCommand && event.Message.Command == cmQuit) {
    EndModal(cmQuit);
    ClearEvent(event);
  }
}

void TProgram::EventError(TEvent& event) {
  // On a terminal without a Meta key it may be the first half of an Alt key.
  if (event.What == evKeyDown && event.KeyDown.KeyCode == kbEsc && Terminal) Terminal->EscapeUnused();
}

void TProgram::Idle() {
  if (StatusLine) StatusLine->Update();
  if (CommandSetChanged) {
    Message(this, evBroadcast, cmCommandSetChanged, nullptr);
    CommandSetChanged = false;
  }
}

void TProgram::Run() { Execute(); }

void TProgram::ReDraw() { DrawView(); }

TApplication::TApplication() = default;
TApplication::~TApplication() = default;
