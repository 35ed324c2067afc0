#pragma once
// Whether the terminal type in TERM can show a full-screen program, asked without
// taking the terminal over: TERM is set and not empty, terminfo knows it, and it
// has cursor addressing. Nothing is written to the terminal. The curses back end
// applies the same rules at its start and names the reason in its message. When the
// entry cannot be read for want of a free descriptor the answer is yes, for the type
// may well be fine: the program started then reports the shortage itself.

bool TerminalTypeCanShowFullScreen();
