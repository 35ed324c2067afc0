#pragma once
// The screen the views draw into, and when it reaches the terminal.
#include "tv/terminal.h"

struct TScreen {
  static TScreenBuffer Buffer;
  static TTerminal* Terminal;
  // Screen mode of the terminal in use (apColor, apBlackWhite, apMonochrome).
  static int ScreenMode;
  // While above 0, drawing stays in the buffer (a group is locked).
  static int UpdateLock;
  // While the program is being built nothing is drawn: the whole screen is drawn
  // once, when the program first waits for input.
  static bool DrawDeferred;
  // While above 0 (an event loop is handling an event), what is drawn is sent all at
  // once when the program next waits for input, in one frame.
  static int Held;
  struct THold {
    THold() { ++Held; }
    ~THold() {
      if (Held > 0) --Held;  // an application's end may have let go of every hold
    }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
  };
  // Sends what changed to the terminal, with the cursor of the focused view; with a
  // waitMs of 0 or more, waits at most that long for the terminal (see FinishFrame).
  static void Flush(int waitMs = -1);
  // The rest of a frame that a Flush with a bound left, sent now.
  static void FinishFrame();
  // What a finished drawing calls: a Flush, unless the output is held.
  static void Update();
  static int Width() { return Buffer.Width; }
  static int Height() { return Buffer.Height; }
};
