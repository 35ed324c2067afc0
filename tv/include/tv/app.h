#pragma once
// The application: the group that owns the whole screen and runs the event loop.
#include <memory>
#include "tv/group.h"
#include "tv/terminal.h"

class TDesktop;
class TMenuBar;
class TStatusLine;

class TProgram : public TGroup {
 public:
  TProgram();
  ~TProgram() override;

  // The library's construction of the application: takes the terminal over, chooses
  // the palette mode, then builds the program view: InitDesktop, InitStatusLine and
  // InitMenuBar, inserting the desktop, the status line and the menu bar in this
  // order. A derived application calls it from its own constructor, so that its
  // overrides are the ones called.
  void InitApplication();
  // Gives the screen back and destroys all views. Safe to call more than once.
  void Done();

  virtual void InitDesktop();
  virtual void InitMenuBar();
  virtual void InitStatusLine();
  virtual void InitScreen();
  // Stores the view built by InitDesktop/InitMenuBar/InitStatusLine in its global;
  // the library inserts it.
  void SetDesktop(std::unique_ptr<TDesktop> d);
  void SetMenuBar(std::unique_ptr<TMenuBar> m);
  void SetStatusLine(std::unique_ptr<TStatusLine> s);

  void GetEvent(TEvent& event) override;
  void PutEvent(const TEvent& event) override;
  void HandleEvent(TEvent& event) override;
  // What no view took of an event; an Esc is told to the terminal.
  void EventError(TEvent& event) override;
  TPalette* GetPalette() override;
  void ChangeBounds(const TRect& bounds) override;
  virtual void Idle();
  virtual void Run();
  // Redraws everything from the palette in force.
  void ReDraw();

  // A terminal that the next InitApplication uses instead of the real one (tests).
  static void UseTerminal(std::unique_ptr<TTerminal> terminal);

  static TEvent Pending;

 protected:
  // While set, the next frame waits at most FrameWaitMs for the terminal, FrameShown
  // is called (and the flag cleared), and only then does the rest of the frame go:
  // for what must follow the screen's being shown without waiting on a slow terminal.
  bool AwaitingFrame = false;
  static constexpr int FrameWaitMs = 50;
  virtual void FrameShown() {}

 private:
  void SendFrame();
  // Fetches from the terminal, waiting at most until something is due.
  bool WaitForEvent(TEvent& event);
  bool PollTerminal(TEvent& event, int timeoutMs);
  void ApplyResize(TPoint size);
  std::unique_ptr<TTerminal> Terminal;
  std::unique_ptr<TDesktop> NewDesktop;
  std::unique_ptr<TMenuBar> NewMenuBar;
  std::unique_ptr<TStatusLine> NewStatusLine;
  bool Started = false;
  uchar HeldButtons = 0;
  bool WaitTimedOut = false;  // the last wait for input ended without any
  TPoint LastMouse;
};

class TApplication : public TProgram {
 public:
  TApplication();
  ~TApplication() override;
};

extern TProgram* Application;
extern TDesktop* Desktop;
extern TMenuBar* MenuBar;
extern TStatusLine* StatusLine;
// Palette mode: apColor, apBlackWhite or apMonochrome, set at start from the screen.
extern int AppPalette;

// True when an allocation failed, or when a test forces it.
bool LowMemory();
void SetLowMemory(bool low);
// Releases cached screen images of all groups (the next draw rebuilds them).
void DoneMemory();
