#pragma once
// A terminal in memory, for tests: a W x H grid of cells that holds what the last
// flush showed, and a script of input events. An application under test runs on it
// unchanged: install it before the application is constructed.
#include <cstddef>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include "tv/terminal.h"

// Thrown when the application asks for input after the script has run out, so that
// a test that forgot to close a box fails instead of hanging.
struct TScriptExhausted : std::runtime_error {
  TScriptExhausted() : std::runtime_error("memory terminal: the input script ran out") {}
};

class TMemoryTerminal : public TTerminal {
 public:
  // Told when a memory terminal is made and when it goes, with its script as it was
  // left, so that a test framework can hold each test to the script it wrote. tv
  // itself sets neither.
  struct TWatch {
    void (*Made)(const TMemoryTerminal& terminal) = nullptr;
    void (*Gone)(const TMemoryTerminal& terminal) = nullptr;
  };
  static TWatch Watch;

  TMemoryTerminal(int width, int height, int screenMode = apColor);
  ~TMemoryTerminal() override;
  TMemoryTerminal(const TMemoryTerminal&) = delete;
  TMemoryTerminal& operator=(const TMemoryTerminal&) = delete;
  // Creates one and hands it to the next application; returns it for the test to use.
  static TMemoryTerminal* Install(int width, int height, int screenMode = apColor);

  bool Start() override;
  void Stop() override;
  TPoint Size() const override { return {Screen.Width, Screen.Height}; }
  int ScreenMode() const override { return Mode; }
  void Flush(const TScreenBuffer& screen) override;
  void SetCursor(int x, int y, bool visible) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;
  void EscapeUnused() override { ++UnusedEscapes; }

  // The script.
  void PushKey(ushort keyCode, ushort shiftState = 0);
  void PushText(std::string_view cp437);  // each character as its key
  void PushMouse(ushort what, int x, int y, uchar buttons, uchar flags = 0);
  // A left (or other) click: press and release at one cell.
  void PushClick(int x, int y, uchar buttons = mbLeftButton);
  void PushResize(int width, int height);
  // Runs when reached, before the next event is taken.
  void PushAction(std::function<void()> action);
  // One wait that ends without input (the program's idle time).
  void PushIdle();
  bool ScriptEmpty() const { return Script.empty(); }
  std::size_t ScriptSteps() const { return Script.size(); }

  // What the last flush showed.
  uchar Char(int x, int y) const { return CellChar(Screen.At(x, y)); }
  uchar Attr(int x, int y) const { return CellAttr(Screen.At(x, y)); }
  std::string Row(int y) const;  // the characters of a row, CP437
  std::string Text(int x, int y, int length) const;
  // Finds text on the screen; false when absent. x and y receive its position.
  bool Find(std::string_view text, int* x = nullptr, int* y = nullptr) const;

  TScreenBuffer Screen;
  int Mode;
  bool Started = false;
  bool Stopped = false;
  int Flushes = 0;
  TPoint CursorPos;
  bool CursorVisible = false;
  int UnusedEscapes = 0;  // Esc keys that went to no view

 private:
  struct TStep {
    enum TKind { Event, Action, Idle } K;
    TEvent Ev;
    std::function<void()> Fn;
  };
  std::deque<TStep> Script;
};
