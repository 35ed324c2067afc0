#pragma once
// Who has the terminal: the shell's modes and the program's, and the bytes that give
// the terminal back and take it again. The signal handlers (terminal_signals.cpp) use
// only what is prepared here beforehand, so that they call nothing but system calls
// that are safe in them.
//
// Every giving back of the terminal goes through GiveBack and every taking of it again
// through TakeAgain: the normal end, a run-time error report, the fatal signals, a lost
// terminal and a job-control stop all leave it the same way.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "curses_output.h"
#include "terminfo_caps.h"

namespace tty {

// Milliseconds of the monotonic clock; safe in a signal handler.
std::uint64_t NowMs();

// Writes all of `n` bytes, however long the terminal takes, on a descriptor left
// non-blocking too; stops early only at a write error.
void WriteAll(int fd, const char* p, std::size_t n);
// A frame's bytes, as WriteAll, but ending early where the terminal is given back or
// taken again meanwhile; the number of bytes written, the rest to be sent again.
std::size_t WriteFrame(int fd, const char* p, std::size_t n);
// As WriteFrame, but waiting at most waitMs in all for a terminal that takes no
// more (the descriptor non-blocking meanwhile, as it is shared with the shell).
std::size_t WriteFrameWithin(int fd, const char* p, std::size_t n, int waitMs);

// Another process group has the terminal (false when it is not our controlling
// terminal at all, as for a program started with setsid).
bool InBackground(int fd);

// The terminal taken over: `shell` is its modes as the shell left them, from which the
// program's own are made. The modes do not change yet.
void AdoptTerminal(int ttyFd, int outFd, const struct termios& shell);
// The pipe through which a signal wakes the event poll; false when it cannot be made.
bool OpenWakePipe();
// Its reading end, for the poll (-1 when there is none).
int WakeFd();
// Lets go of the terminal and the wake pipe, after giving it back or after a start
// that failed half-way.
void ReleaseTerminal();

// The bytes that give the terminal back and take it again, made once from the
// terminal's strings for the signal handlers; the terminal counts as not
// given back.
void PrepareHandoverBytes(const TTermCaps& caps, const TScreenSwitch& screens, bool hasMouse, bool usesAcs);

// Puts the program's modes on the terminal; the first frame takes its screen.
void EnterProgramModes();
// The terminal as it was found; does nothing when it is given back already. A signal
// (`bounded`) waits for the terminal at most a moment.
void GiveBack(bool bounded = true);
// The program's modes again, after a continue; its screen comes with the next frame.
// In the background the shell keeps the terminal: the next continue in the
// foreground takes it.
void TakeAgain();
// Wakes the event poll, from a signal handler.
void Wake();
// The terminal is the shell's (a stop, or the program in the background).
bool GivenBack();
// Before the first frame, and the first after a continue: the bytes that take the
// terminal (again) go at the start of `frame`, so that a terminal never shows the
// program's modes without its screen. Their number (0: none).
std::size_t TakeWithFrame(std::string& frame);
// Those `length` bytes (as TakeWithFrame told) did not all go out: they go with the
// next frame again.
void TakeNotSent(std::size_t length);
// Whether the terminal was taken again since the last call: everything must then be
// drawn anew.
bool TakeRepaint();

// Writes what `fd` takes within the bound a signal's giving back has; for a signal
// handler's own words after the terminal is given back.
void WriteForSignal(int fd, const char* p, std::size_t n);

}  // namespace tty
