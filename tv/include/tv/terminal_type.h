#pragma once
// Whether the terminal type in TERM can show a full-screen program, asked without
// taking the terminal over: TERM is set and not empty, terminfo knows it, and it
// has cursor addressing. Nothing is written to the terminal. The curses back end
// applies the same rules at its start and names the reason in its message.

bool TerminalTypeCanShowFullScreen();
