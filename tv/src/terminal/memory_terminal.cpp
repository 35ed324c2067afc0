/*
 * Plays the part of a terminal in memory, with a queue of scripted steps for input and a cell
 * buffer for output. The Push methods append steps to Script and GetEvent takes them from the
 * front, so they play in the order pushed. Flush copies the program's frame into Screen, which
 * Row, Text and Find read back as CP437 bytes.
 */
#include "tv/memory_terminal.h"

#include "tv/app.h"

TMemoryTerminal::TWatch TMemoryTerminal::Watch;

TMemoryTerminal::TMemoryTerminal(int width, int height, int screenMode) : Mode(screenMode) {
  Screen.Resize(width, height);
  // Runs after the resize, so the hook sees a screen of its final size.
  if (Watch.Made) Watch.Made(*this);
}

TMemoryTerminal::~TMemoryTerminal() {
  if (Watch.Gone) Watch.Gone(*this);
}

TMemoryTerminal* TMemoryTerminal::Install(int width, int height, int screenMode) {
  auto t = std::make_unique<TMemoryTerminal>(width, height, screenMode);
  // Taken before the move empties t; the caller gets a pointer that owns nothing.
  TMemoryTerminal* raw = t.get();
  TProgram::UseTerminal(std::move(t));
  return raw;
}

bool TMemoryTerminal::Start() {
  Started = true;
  return true;
}

void TMemoryTerminal::Stop() { Stopped = true; }

void TMemoryTerminal::Flush(const TScreenBuffer& screen) {
  // A frame of another size leaves the old cells in place but still counts as a flush.
  if (screen.Width == Screen.Width && screen.Height == Screen.Height) Screen.Cells = screen.Cells;
  ++Flushes;
}

void TMemoryTerminal::SetCursor(int x, int y, bool visible) {
  CursorPos = {x, y};
  CursorVisible = visible;
}

bool TMemoryTerminal::GetEvent(TEvent& event, int timeoutMs) {
  while (!Script.empty()) {
    // An idle step is one whole idle cycle: the program's poll sees no input, then its
    // wait ends without any.
    if (timeoutMs == 0 && Script.front().K == TStep::Idle) return false;
    // Off the queue before it runs, so an action can push further steps, which go to the back.
    TStep s = std::move(Script.front());
    Script.pop_front();
    switch (s.K) {
      case TStep::Action: s.Fn(); continue;
      case TStep::Idle: return false;
      case TStep::Event:
        event = s.Ev;
        // Screen takes the new size before the program hears of it, so that its next frame of that
        // size passes the check in Flush.
        if (event.What == evResize) Screen.Resize(event.Mouse.Where.x, event.Mouse.Where.y);
        return true;
    }
  }
  // Also reached when actions used up the last steps within this call.
  throw TScriptExhausted();
}

void TMemoryTerminal::PushKey(ushort keyCode, ushort shiftState) {
  TStep s{TStep::Event, {}, {}};
  s.Ev.What = evKeyDown;
  s.Ev.KeyDown.KeyCode = keyCode;
  s.Ev.KeyDown.ControlKeyState = shiftState;
  Script.push_back(std::move(s));
}

void TMemoryTerminal::PushText(std::string_view cp437) {
  for (char c : cp437) PushKey(KeyCodeForChar(static_cast<uchar>(c)));
}

void TMemoryTerminal::PushMouse(ushort what, int x, int y, uchar buttons, uchar flags) {
  TStep s{TStep::Event, {}, {}};
  s.Ev.What = what;
  s.Ev.Mouse.Where = {x, y};
  s.Ev.Mouse.Buttons = buttons;
  s.Ev.Mouse.EventFlags = flags;
  Script.push_back(std::move(s));
}

void TMemoryTerminal::PushClick(int x, int y, uchar buttons) {
  PushMouse(evMouseDown, x, y, buttons);
  PushMouse(evMouseUp, x, y, buttons);
}

void TMemoryTerminal::PushResize(int width, int height) {
  TStep s{TStep::Event, {}, {}};
  // The new size travels in the mouse position, x as width and y as height.
  s.Ev.What = evResize;
  s.Ev.Mouse.Where = {width, height};
  Script.push_back(std::move(s));
}

void TMemoryTerminal::PushAction(std::function<void()> action) {
  Script.push_back(TStep{TStep::Action, {}, std::move(action)});
}

void TMemoryTerminal::PushIdle() { Script.push_back(TStep{TStep::Idle, {}, {}}); }

std::string TMemoryTerminal::Row(int y) const { return Text(0, y, Screen.Width); }

std::string TMemoryTerminal::Text(int x, int y, int length) const {
  std::string s;
  // Cut at the right edge: at width 80, x 78 and length 5 give two characters.
  for (int i = 0; i < length && x + i < Screen.Width; ++i) s.push_back(static_cast<char>(Char(x + i, y)));
  return s;
}

bool TMemoryTerminal::Find(std::string_view text, int* x, int* y) const {
  for (int r = 0; r < Screen.Height; ++r) {
    std::string row = Row(r);
    auto p = row.find(text);
    if (p != std::string::npos) {
      // One byte per cell makes the offset the column; text running over two rows is not found.
      if (x) *x = static_cast<int>(p);
      if (y) *y = r;
      return true;
    }
  }
  return false;
}
