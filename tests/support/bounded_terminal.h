#pragma once
// A memory terminal that stops a program which keeps drawing without asking the
// terminal for input: a program caught in a loop of its own events fails its test
// with an exception instead of hanging it.
#include <stdexcept>

#include "tv/app.h"
#include "tv/memory_terminal.h"

struct TRunaway : std::runtime_error {
  TRunaway() : std::runtime_error("the program keeps drawing without taking input") {}
};

class TBoundedTerminal : public TMemoryTerminal {
 public:
  // Installed through the screen test fixture: Install<TBoundedTerminal>(w, h).
  using TMemoryTerminal::TMemoryTerminal;
  void Flush(const TScreenBuffer& screen) override {
    TMemoryTerminal::Flush(screen);
    // Once only: the views the exception unwinds through draw again as they close.
    if (++FlushesSinceInput > MaxFlushesPerInput && !RanAway) {
      RanAway = true;
      throw TRunaway();
    }
  }
  bool GetEvent(TEvent& event, int timeoutMs) override {
    FlushesSinceInput = 0;
    return TMemoryTerminal::GetEvent(event, timeoutMs);
  }

  // One input event draws a few frames at most; a thousand is a loop.
  static constexpr int MaxFlushesPerInput = 1000;
  int FlushesSinceInput = 0;
  bool RanAway = false;
};
