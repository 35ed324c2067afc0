// Who has the terminal: see terminal_handover.h.
#include "terminal_handover.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace tty {

namespace {

// Mouse reports: button presses, motion while a button is held, SGR encoding. Sent
// only to a terminal whose terminfo has a mouse (kmous).
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Cancels an escape sequence that a signal cut off in the middle of a frame, so that
// the bytes that give the terminal back are read as they are meant.
constexpr char Cancel[] = "\x18";

// What the signal handlers need, prepared as the terminal is taken over so that they
// only call write(2), poll(2), fcntl(2), clock_gettime(2), tcgetpgrp(3), tcsetattr(3),
// tcflush(3), sigaction(2) and raise(3).
char gGiveBackBytes[1024];
std::size_t gGiveBackLength = 0;
char gTakeBytes[512];
std::size_t gTakeLength = 0;
std::size_t gRetakeLength = 0;  // the last bytes of gTakeBytes, without the screen switch
int gTtyFd = -1;
int gOutFd = -1;
struct termios gSavedTermios;
struct termios gRawTermios;
bool gHaveTermios = false;
int gWakePipe[2] = {-1, -1};
// The terminal is the shell's again (a stop, or the program in the background).
volatile sig_atomic_t gGivenBack = 0;
// The normal end is giving the terminal back, waiting for it as long as it takes.
volatile sig_atomic_t gGivingBack = 0;
// Taken again after a continue: everything must be drawn anew.
volatile sig_atomic_t gRepaint = 0;
// The bytes that take the terminal are out: they go with the first frame, so that a
// terminal never shows the program's modes without its screen.
volatile sig_atomic_t gTaken = 0;
// The bytes that take the terminal again wait for the next frame, which draws it
// anew: all of them (TakeAll) after the terminal was given back, those after the
// screen switch (TakeModes) after a continue on the program's own screen. Sent with
// the frame and not by the continue's handler, so that a terminal that takes no
// output for a while still gets them. An atomic, so that neither the frame's taking
// of them nor the handler's setting of them is lost.
constexpr int TakeAll = 2;
constexpr int TakeModes = 1;
std::atomic<int> gTakeDue{0};
static_assert(std::atomic<int>::is_always_lock_free, "used in signal handlers");

// At least the screen switch's bytes due, or all of them.
void TakeDue(int what) {
  int was = gTakeDue.load();
  while (was < what && !gTakeDue.compare_exchange_weak(was, what)) {
  }
}

// How long a signal's giving back may wait for a terminal that does
// not take output (its reader stopped reading, or XOFF): the signal's own action
// must happen all the same.
constexpr int SignalWriteMs = 300;

// Writes what the terminal takes of `n` bytes; the number written. A terminal that
// takes no more for now (EAGAIN: it is non-blocking, as another program on it may
// have left it, the flag being the terminal's) is waited for in poll: as long as it
// takes when waitMs < 0, as a blocking write would wait, signals acting meanwhile;
// else at most waitMs in all. A frame (`frame`) also stops where the terminal was
// given back or taken again meanwhile: the shell's screen gets none of it, and a
// taking again draws everything anew. Safe in a signal handler.
std::size_t WriteWaiting(int fd, const char* p, std::size_t n, int waitMs, bool frame) {
  const std::uint64_t deadline = waitMs < 0 ? 0 : NowMs() + static_cast<std::uint64_t>(waitMs);
  std::size_t done = 0;
  while (done < n) {
    if (frame && (gGivenBack || gRepaint)) break;
    const ssize_t w = ::write(fd, p + done, n - done);
    if (w > 0) {
      done += static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w == 0 || errno != EAGAIN) break;
    int timeout = -1;
    if (waitMs >= 0) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) break;
      timeout = static_cast<int>(deadline - now);
    }
    struct pollfd out = {fd, POLLOUT, 0};
    if (poll(&out, 1, timeout) < 0 && errno != EINTR) break;
  }
  return done;
}

// Writes what the terminal takes within waitMs, never waiting longer; safe in a
// signal handler. The descriptor is shared with the shell, so its blocking mode is
// put back at once.
void WriteBounded(int fd, const char* p, std::size_t n, int waitMs) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  WriteWaiting(fd, p, n, waitMs, false);
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

// Character at a time, no echo, no flow control; Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+Z and
// Ctrl+\ are keys for the program; Ctrl+C still interrupts.
struct termios RawFrom(const struct termios& shell) {
  struct termios t = shell;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  t.c_lflag |= ISIG;
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | ISTRIP));
  // A read never waits (poll does): a stop flushes the input, and a read that then
  // waited for the next key would keep the program from repainting after a continue.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  return t;
}

}  // namespace

void WriteAll(int fd, const char* p, std::size_t n) { WriteWaiting(fd, p, n, -1, false); }

std::size_t WriteFrame(int fd, const char* p, std::size_t n) { return WriteWaiting(fd, p, n, -1, true); }

std::size_t WriteFrameWithin(int fd, const char* p, std::size_t n, int waitMs) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0))
    return WriteFrame(fd, p, n);
  const std::size_t done = WriteWaiting(fd, p, n, waitMs, true);
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return done;
}

std::uint64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

bool InBackground(int fd) {
  const pid_t fg = tcgetpgrp(fd);
  return fg >= 0 && fg != getpgrp();
}

void AdoptTerminal(int ttyFd, int outFd, const struct termios& shell) {
  gSavedTermios = shell;
  gRawTermios = RawFrom(gSavedTermios);
  gHaveTermios = true;
  gTtyFd = ttyFd;
  gOutFd = outFd;
}

bool OpenWakePipe() {
  if (pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) == 0) return true;
  gWakePipe[0] = gWakePipe[1] = -1;
  return false;
}

int WakeFd() { return gWakePipe[0]; }

void ReleaseTerminal() {
  gHaveTermios = false;
  gOutFd = -1;
  gTtyFd = -1;
  for (int& fd : gWakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void PrepareHandoverBytes(const TTermCaps& caps, const TScreenSwitch& screens, bool hasMouse, bool usesAcs) {
  // A frame cut off while it pushed the bottom right cell over may have left the
  // terminal inserting: giving back and taking again end that, as the shell and a
  // new frame need.
  const std::string endInsert = PushesInInsertMode(caps) ? caps.Rmir : std::string();
  std::string give = Cancel + endInsert;
  if (hasMouse) give += MouseOff;
  if (usesAcs) give += caps.Rmacs;
  give += caps.Sgr0;
  if (screens.Leave.empty()) {
    // No second screen to go back to: the shell goes on on a clean screen, from the
    // top left, in the terminal's own colours.
    give += screens.Clear;
    give += caps.Cnorm;
    give += !caps.Home.empty() ? caps.Home : TParamString(caps.Cup).Of(0, 0);
  } else {
    // The cursor is shown after the switch, for some terminals bring back with the
    // main screen the cursor's look saved when they left it.
    give += screens.Leave;
    give += caps.Cnorm;
  }
  if (give.size() > sizeof gGiveBackBytes) give.resize(sizeof gGiveBackBytes);
  std::memcpy(gGiveBackBytes, give.data(), give.size());
  gGiveBackLength = give.size();

  // The second screen only when it was left: entering it again would save the
  // program's own cursor as the one to bring back at the end.
  std::string take = endInsert + caps.Civis;
  if (usesAcs) take += screens.EnableAcs;
  if (hasMouse) take += MouseOn;
  gRetakeLength = std::min(take.size(), sizeof gTakeBytes);
  take = screens.Enter + take;
  if (take.size() > sizeof gTakeBytes) take.resize(sizeof gTakeBytes);
  std::memcpy(gTakeBytes, take.data(), take.size());
  gTakeLength = take.size();
  gGivenBack = 0;
  gRepaint = 0;
  gTakeDue.store(0);
}

void EnterProgramModes() {
  tcsetattr(gTtyFd, TCSANOW, &gRawTermios);
  gTaken = 0;  // the first frame takes the terminal
}

// Mouse off, attributes and cursor back, the main screen (or, without a second
// screen, a clean one), the shell's modes. Safe in a signal handler.
//
// The normal end waits for the terminal as long as it takes. A signal (`bounded`)
// waits at most SignalWriteMs and does not wait for the output to drain: the modes
// differ from the shell's in input handling only, so what is still queued comes out
// the same, and the keys typed meanwhile are dropped as TCSAFLUSH drops them. A
// signal while the normal end waits gives the terminal back again, bounded: its
// bytes cancel what was cut off and mean the same when they come twice.
void GiveBack(bool bounded) {
  if (gGivenBack && !(bounded && gGivingBack)) return;
  gGivenBack = 1;
  gGivingBack = bounded ? 0 : 1;
  if (gOutFd >= 0 && gTaken) {
    if (bounded) WriteBounded(gOutFd, gGiveBackBytes, gGiveBackLength, SignalWriteMs);
    else WriteAll(gOutFd, gGiveBackBytes, gGiveBackLength);
  }
  if (gHaveTermios && gTtyFd >= 0) {
    if (bounded) {
      tcsetattr(gTtyFd, TCSANOW, &gSavedTermios);
      tcflush(gTtyFd, TCIFLUSH);
    } else {
      tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTermios);
    }
  }
  gGivingBack = 0;
}

void TakeAgain() {
  if (gOutFd < 0) return;
  if (gTtyFd >= 0 && InBackground(gTtyFd)) return;
  if (gHaveTermios) tcsetattr(gTtyFd, TCSANOW, &gRawTermios);
  if (gGivenBack) TakeDue(TakeAll);
  // A continue without a stop of ours (SIGSTOP): still on the program's screen.
  else if (gTaken) TakeDue(TakeModes);
  gGivenBack = 0;
  gRepaint = 1;
  Wake();
}

void Wake() {
  if (gWakePipe[1] >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t r = ::write(gWakePipe[1], &c, 1);
  }
}

bool GivenBack() { return gGivenBack != 0; }

std::size_t TakeWithFrame(std::string& frame) {
  int due = gTakeDue.exchange(0);
  const bool again = gTaken != 0;
  if (!again) due = TakeAll;
  if (due == 0) return 0;
  // Taken again: the continue may have cut a frame off in the middle of a sequence,
  // and the encoder that knew it is a new one.
  frame.clear();
  if (again) frame += Cancel;
  const std::size_t from = due == TakeAll ? 0 : gTakeLength - gRetakeLength;
  frame.append(gTakeBytes + from, gTakeLength - from);
  gTaken = 1;
  return frame.size();
}

void TakeNotSent(std::size_t length) { TakeDue(length >= gTakeLength ? TakeAll : TakeModes); }

bool TakeRepaint() {
  const bool repaint = gRepaint != 0;
  gRepaint = 0;
  return repaint;
}

void WriteForSignal(int fd, const char* p, std::size_t n) { WriteBounded(fd, p, n, SignalWriteMs); }

}  // namespace tty