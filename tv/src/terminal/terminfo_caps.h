#pragma once
// What the terminal's terminfo entry says: whether TERM names a terminal that can show
// a full screen, its strings for the frames and for switching screens, its colours,
// mouse and size. Only the back end's terminfo files include <term.h>, whose names
// are macros that would clash with any other code's.
#include <string>

#include "curses_output.h"

namespace tty {

// A terminfo string (one of term.h's names for the loaded entry's strings) without
// its padding ($<5>), or empty.
std::string Capability(const char* s);

// Loads the entry TERM names, for output on `outFd`, when it can show a full screen;
// otherwise `failure` says what is wrong, and `noDescriptor` whether the entry could
// not be read for want of a free descriptor. Nothing on the terminal changes.
bool LoadTerminfo(int outFd, std::string& failure, bool& noDescriptor);
// Frees the loaded entry, if any.
void UnloadTerminfo();

// The loaded entry's strings and flags for the frames.
void ReadTermCaps(TTermCaps& caps);
// The colours the frames use: the entry's, unless NO_COLOR asks for none.
TColorDepth ReadColorDepth(const TTermCaps& caps);
// The entry has a mouse (kmous).
bool ReadHasMouse();
// The entry's own screen size; false when it gives none.
bool ReadSize(int& cols, int& rows);

// The strings that switch between the shell's screen and the program's. Only those
// that are sent are read: clear only without a second screen, enacs only for a
// terminal whose alternate character set is used (`usesAcs`).
struct TScreenSwitch {
  std::string Enter;      // smcup: the program's second screen
  std::string Leave;      // rmcup: back to the shell's; empty without a second screen
  std::string Clear;      // clear
  std::string EnableAcs;  // enacs
};
TScreenSwitch ReadScreenSwitch(bool usesAcs);

}  // namespace tty
