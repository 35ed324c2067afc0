#pragma once
// The screen the views draw into, and when it reaches the terminal.
#include "tv/terminal.h"

struct TScreen {
  static TScreenBuffer Buffer;
  static TTerminal* Terminal;
  // Screen mode of the terminal in use (apColor, apBlackWhite, apMonochrome).
  static int ScreenMode;
  // While above 0, drawing stays in the buffer (the program's construction).
  static int UpdateLock;
  // Sends what changed to the terminal, with the cursor of the focused view.
  static void Flush();
  static int Width() { return Buffer.Width; }
  static int Height() { return Buffer.Height; }
};
