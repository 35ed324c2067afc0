// The real terminal: terminfo (from ncurses) for its strings, our own frames for
// output (curses_output.cpp), our own decoder for input.
//
// Every giving back of the terminal goes through GiveBack and every taking of it
// again through TakeAgain, below: the normal end, a run-time error report, the fatal
// signals, a lost terminal and a job-control stop all leave it the same way.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <term.h>  // terminfo only: the frames are ours

#include "curses_output.h"
#include "dos/file.h"
#include "dos/printable.h"
#include "dos/runerror.h"
#include "locale_charset.h"
#include "tv/input_decoder.h"
#include "tv/terminal.h"

namespace {

// Mouse reports: button presses, motion while a button is held, SGR encoding. Sent
// only to a terminal whose terminfo has a mouse (kmous).
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char MouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Cancels an escape sequence that a signal cut off in the middle of a frame, so that
// the bytes that give the terminal back are read as they are meant.
constexpr char Cancel[] = "\x18";

// What the signal handlers need, prepared in Start so that they only call write(2),
// poll(2), fcntl(2), clock_gettime(2), tcgetpgrp(3), tcsetattr(3), tcflush(3),
// sigaction(2) and raise(3).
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

// What a caught signal does.
enum class TSignalKind {
  // Ends the program: the terminal is given back first, then the action the signal
  // had before the program took the terminal (the default, or a crash reporter's)
  // takes place.
  Fatal,
  // Job control: a stop gives the terminal back, a continue takes it again.
  Stop,
  Continue,
  Resize,
};

struct TSignalSlot {
  int Sig;
  TSignalKind Kind;
  struct sigaction Old;
  bool Caught;
};
TSignalSlot gSlots[] = {{SIGHUP, TSignalKind::Fatal, {}, false},
                        {SIGINT, TSignalKind::Fatal, {}, false},
                        {SIGQUIT, TSignalKind::Fatal, {}, false},
                        {SIGTERM, TSignalKind::Fatal, {}, false},
                        {SIGSEGV, TSignalKind::Fatal, {}, false},
                        {SIGBUS, TSignalKind::Fatal, {}, false},
                        {SIGFPE, TSignalKind::Fatal, {}, false},
                        {SIGILL, TSignalKind::Fatal, {}, false},
                        {SIGABRT, TSignalKind::Fatal, {}, false},
                        // Signals whose default action also ends the program: sent by mistake (kill -USR1,
                        // an alarm left by a parent, a CPU limit), they must give the terminal back too.
                        {SIGUSR1, TSignalKind::Fatal, {}, false},
                        {SIGUSR2, TSignalKind::Fatal, {}, false},
                        {SIGALRM, TSignalKind::Fatal, {}, false},
                        {SIGVTALRM, TSignalKind::Fatal, {}, false},
                        {SIGPROF, TSignalKind::Fatal, {}, false},
                        {SIGPIPE, TSignalKind::Fatal, {}, false},
                        {SIGXCPU, TSignalKind::Fatal, {}, false},
                        {SIGSYS, TSignalKind::Fatal, {}, false},
                        {SIGTSTP, TSignalKind::Stop, {}, false},
                        {SIGTTIN, TSignalKind::Stop, {}, false},
                        {SIGTTOU, TSignalKind::Stop, {}, false},
                        {SIGCONT, TSignalKind::Continue, {}, false},
                        {SIGWINCH, TSignalKind::Resize, {}, false}};

class TCursesTerminal;
TCursesTerminal* gActive = nullptr;

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

std::uint64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

// How long a signal's giving back or taking again may wait for a terminal that does
// not take output (its reader stopped reading, or XOFF): the signal's own action
// must happen all the same.
constexpr int SignalWriteMs = 300;

// Writes what the terminal takes within waitMs, never waiting longer; safe in a
// signal handler. The descriptor is shared with the shell, so its blocking mode is
// put back at once.
void WriteBounded(int fd, const char* p, std::size_t n, int waitMs) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(waitMs);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) break;
    const std::uint64_t now = NowMs();
    if (now >= deadline) break;
    struct pollfd out = {fd, POLLOUT, 0};
    if (poll(&out, 1, static_cast<int>(deadline - now)) < 0 && errno != EINTR) break;
  }
  if (!(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

void Wake() {
  if (gWakePipe[1] >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t r = ::write(gWakePipe[1], &c, 1);
  }
}

// Another process group has the terminal (false when it is not our controlling
// terminal at all, as for a program started with setsid).
bool InBackground(int fd) {
  const pid_t fg = tcgetpgrp(fd);
  return fg >= 0 && fg != getpgrp();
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

// The terminal as it was found: mouse off, attributes and cursor back, the main
// screen (or, without a second screen, a clean one), the shell's modes. Safe in a
// signal handler; does nothing when the terminal is given back already.
//
// The normal end waits for the terminal as long as it takes. A signal (`bounded`)
// waits at most SignalWriteMs and does not wait for the output to drain: the modes
// differ from the shell's in input handling only, so what is still queued comes out
// the same, and the keys typed meanwhile are dropped as TCSAFLUSH drops them. A
// signal while the normal end waits gives the terminal back again, bounded: its
// bytes cancel what was cut off and mean the same when they come twice.
void GiveBack(bool bounded = true) {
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

// The program's modes and screen again, after a continue. In the background the
// shell keeps the terminal: the next continue in the foreground takes it.
void TakeAgain() {
  if (gOutFd < 0) return;
  if (gTtyFd >= 0 && InBackground(gTtyFd)) return;
  if (gHaveTermios) tcsetattr(gTtyFd, TCSANOW, &gRawTermios);
  if (gGivenBack) {
    gTaken = 1;
    WriteBounded(gOutFd, gTakeBytes, gTakeLength, SignalWriteMs);
  } else if (gTaken) {  // a continue without a stop of ours (SIGSTOP): still on the program's screen
    WriteBounded(gOutFd, gTakeBytes + (gTakeLength - gRetakeLength), gRetakeLength, SignalWriteMs);
  }
  gGivenBack = 0;
  gRepaint = 1;
  Wake();
}

void PutBackOldAction(int sig) {
  for (TSignalSlot& s : gSlots)
    if (s.Sig == sig && s.Caught) {
      sigaction(sig, &s.Old, nullptr);
      s.Caught = false;
    }
}

// The one way out on a fatal signal or a lost terminal.
void EndBySignal(int sig) {
  dos::RemoveUnfinishedReplacements();
  GiveBack();
  PutBackOldAction(sig);
}

bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  EndBySignal(sig);
  // A fault of the processor comes again when the instruction is retried, now to the
  // old action and with its own details; any other signal is sent again, and arrives
  // once this handler returns.
  if (!(IsFault(sig) && info != nullptr && info->si_code > 0)) raise(sig);
}

// The terminal is gone (end of input, or an input error, without a hangup signal):
// the program ends as on a hangup, even when hangups were ignored, for nothing can
// reach it any more.
[[noreturn]] void EndAsHungUp() {
  EndBySignal(SIGHUP);
  raise(SIGHUP);
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

void OnStopSignal(int) {
  const int saved = errno;
  GiveBack();
  // A continue that came meanwhile waits, blocked, and would be lost to the stop: it
  // is left to take the terminal again once this handler returns.
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
    errno = saved;
    return;
  }
  // SIGSTOP, for the stop signals themselves are discarded in a process group that
  // no shell watches; the continue then runs OnContinue.
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  TakeAgain();
  errno = saved;
}

void OnWinch(int) {
  const int saved = errno;
  Wake();
  errno = saved;
}

// A terminfo string (one of term.h's names for the loaded entry's strings) without
// its padding ($<5>), or empty.
std::string Capability(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// TERM as it may be shown in a message: printable, and not too long.
std::string Printable(const char* term) { return dos::PrintableText(term, 60); }

constexpr char SetTerm[] = "; set TERM to your terminal's type, for example TERM=xterm-256color";

class TCursesTerminal final : public TTerminal {
 public:
  ~TCursesTerminal() override { Stop(); }

  bool Start() override;
  void Stop() override;
  std::string StartFailure() const override { return Failure; }
  TPoint Size() const override { return {Cols, Rows}; }
  int ScreenMode() const override { return Depth == TColorDepth::None ? apMonochrome : apColor; }
  void Flush(const TScreenBuffer& screen) override;
  void SetCursor(int x, int y, bool visible) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;

 private:
  bool CheckTerminalType();
  void ReadCapabilities();
  void AddTerminfoKeys();
  void PrepareSignalBytes();
  void InstallSignals();
  void RemoveSignals();
  bool TakeResize(TEvent& event);
  void Repaint();
  void Send(const TScreenBuffer& screen);
  void Abandon();
  static void RunErrorRestore();

  bool Started = false;
  int OutFd = -1;
  bool OwnOut = false;
  int InFd = 0;
  int Cols = 0;
  int Rows = 0;
  TColorDepth Depth = TColorDepth::None;
  TTermCaps Caps;
  TLocaleCharset Charset;  // the locale's: what the bytes to and from the terminal mean
  bool HasMouse = false;
  bool UsesAcs = false;  // lines and blocks through the alternate character set
  std::string Failure;
  std::unique_ptr<TFrameEncoder> Encoder;
  std::string Frame;     // the bytes of one flush, sent in one write
  TScreenBuffer Shown;   // what the terminal shows, to send only what changed
  TScreenBuffer Missed;  // the last screen while the terminal was given back
  bool HaveMissed = false;
  int CursorX = 0;
  int CursorY = 0;
  bool CursorVisible = false;
  TInputDecoder Decoder;
  std::uint64_t LastInputMs = 0;
  int EmptyReads = 0;  // reads in a row that found nothing although poll said there was
};

// Undoes a Start that failed half-way.
void TCursesTerminal::Abandon() {
  if (cur_term != nullptr) del_curterm(cur_term);
  for (int& fd : gWakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (OwnOut && OutFd >= 0) close(OutFd);
  OutFd = -1;
  gOutFd = -1;
  gTtyFd = -1;
  gHaveTermios = false;
}

// Whether TERM names a terminal that can show a full screen; otherwise Failure says
// what is wrong. Nothing on the terminal changes.
bool TCursesTerminal::CheckTerminalType() {
  const char* term = std::getenv("TERM");
  if (term == nullptr) {
    Failure = std::string("TERM is not set, so the type of the terminal is unknown") + SetTerm;
    return false;
  }
  if (*term == '\0') {
    Failure = std::string("TERM is empty, so the type of the terminal is unknown") + SetTerm;
    return false;
  }
  const std::string shown = Printable(term);
  int err = 0;
  if (setupterm(nullptr, OutFd, &err) != 0) {
    if (err == 1)  // a hardcopy terminal
      Failure = "the terminal type \"" + shown + "\" cannot show full-screen programs" + SetTerm;
    else Failure = "the terminal type \"" + shown + "\" is not known on this system" + SetTerm;
    return false;
  }
  if (Capability(cursor_address).empty()) {
    Failure = "the terminal type \"" + shown + "\" cannot show full-screen programs" + SetTerm;
    return false;
  }
  return true;
}

bool TCursesTerminal::Start() {
  if (Started) return true;
  if (gActive != nullptr) return false;
  Failure.clear();
  InFd = STDIN_FILENO;
  struct termios found;  // also what says that the input is a terminal
  if (tcgetattr(InFd, &found) != 0) return false;
  if (isatty(STDOUT_FILENO)) {
    OutFd = STDOUT_FILENO;
    OwnOut = false;
  } else {
    OutFd = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (OutFd < 0) return false;
    OwnOut = true;
  }
  if (!CheckTerminalType()) {
    Abandon();
    return false;
  }
  // Started in the background: the whole job stops, as the shell expects, until it is
  // brought to the foreground. A job that cannot be stopped (no shell watches it)
  // waits without spinning.
  bool waited = false;
  while (InBackground(InFd)) {
    waited = true;
    kill(0, SIGTTOU);
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  std::fflush(stdout);
  // The modes as the shell left them: read again after a wait in the background,
  // for the shell that brought the job forward may have changed them.
  gSavedTermios = found;
  if (waited && tcgetattr(InFd, &gSavedTermios) != 0) {
    Abandon();
    return false;
  }
  gRawTermios = RawFrom(gSavedTermios);
  gHaveTermios = true;
  gTtyFd = InFd;
  gOutFd = OutFd;

  if (pipe2(gWakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    gWakePipe[0] = gWakePipe[1] = -1;
    Abandon();
    return false;
  }

  ReadCapabilities();
  Cols = 80;
  Rows = 25;
  struct winsize ws;
  if (ioctl(OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    Cols = ws.ws_col;
    Rows = ws.ws_row;
  } else if (columns > 0 && lines > 0) {
    Cols = columns;
    Rows = lines;
  }
  Shown.Resize(Cols, Rows);
  CursorVisible = false;
  Started = true;
  gActive = this;
  AddTerminfoKeys();
  PrepareSignalBytes();
  gGivenBack = 0;
  gRepaint = 0;
  InstallSignals();
  // The back end alone owns the run-time error hook: whatever runs on it, an
  // application or not, the report comes after the terminal is given back.
  dos::SetRunErrorHook(&TCursesTerminal::RunErrorRestore);

  tcsetattr(InFd, TCSANOW, &gRawTermios);
  gTaken = 0;  // the first frame takes the terminal
  Encoder = std::make_unique<TFrameEncoder>(Caps, Depth, !Caps.Civis.empty(), &Charset);
  return true;
}

void TCursesTerminal::ReadCapabilities() {
  TTermCaps& c = Caps;
  c = TTermCaps();
  c.Cup = Capability(cursor_address);
  c.Home = Capability(cursor_home);
  c.Cuf = Capability(parm_right_cursor);
  c.Cr = Capability(carriage_return);
  c.Cud1 = Capability(cursor_down);
  c.Rep = Capability(repeat_char);
  c.Setaf = Capability(set_a_foreground);
  c.Setab = Capability(set_a_background);
  c.Setf = Capability(set_foreground);
  c.Setb = Capability(set_background);
  c.Sgr0 = Capability(exit_attribute_mode);
  c.Bold = Capability(enter_bold_mode);
  c.Rev = Capability(enter_reverse_mode);
  c.Smul = Capability(enter_underline_mode);
  c.Blink = Capability(enter_blink_mode);
  c.Civis = Capability(cursor_invisible);
  c.Cnorm = Capability(cursor_normal);
  c.Smam = Capability(enter_am_mode);
  c.Rmam = Capability(exit_am_mode);
  c.Acsc = Capability(acs_chars);
  c.Smacs = Capability(enter_alt_charset_mode);
  c.Rmacs = Capability(exit_alt_charset_mode);
  c.AutoMargins = auto_right_margin > 0;
  c.LateWrap = eat_newline_glitch > 0;
  const char* term = std::getenv("TERM");
  c.LinuxConsole =
      term != nullptr && (std::strcmp(term, "linux") == 0 || std::strncmp(term, "linux-", 6) == 0);

  // The locale decides the bytes, as in ncursesw programs; the environment's locale
  // is read without making it the program's, so that nothing else changes with it.
  Charset = LocaleCharset("");
  UsesAcs = !Charset.Utf8 && !c.Acsc.empty() && !c.Smacs.empty() && !c.Rmacs.empty();
  HasMouse = !Capability(key_mouse).empty();
  Decoder.SetMouse(HasMouse);
  if (!Charset.Utf8) Decoder.SetEightBitCharset(Charset.Typed);

  Depth = TColorDepth::None;
  const int colors = max_colors;
  const bool settable = (!c.Setaf.empty() && !c.Setab.empty()) || (!c.Setf.empty() && !c.Setb.empty());
  const char* noColor = std::getenv("NO_COLOR");  // set and not empty: the user wants none
  if (noColor != nullptr && *noColor != '\0') Depth = TColorDepth::None;
  else if (settable && colors >= 16) Depth = TColorDepth::Sixteen;
  else if (settable && colors >= 8) Depth = TColorDepth::Eight;
}

void TCursesTerminal::AddTerminfoKeys() {
  const struct {
    const char* Value;
    ushort KeyCode;
    ushort State;
  } keys[] = {
      // read from the entry loaded, so not static
      {key_f1, kbF1, 0},
      {key_f2, kbF2, 0},
      {key_f3, kbF3, 0},
      {key_f4, kbF4, 0},
      {key_f5, kbF5, 0},
      {key_f6, kbF6, 0},
      {key_f7, kbF7, 0},
      {key_f8, kbF8, 0},
      {key_f9, kbF9, 0},
      {key_f10, kbF10, 0},
      {key_f11, kbF11, 0},
      {key_f12, kbF12, 0},
      {key_up, kbUp, 0},
      {key_down, kbDown, 0},
      {key_left, kbLeft, 0},
      {key_right, kbRight, 0},
      {key_home, kbHome, 0},
      {key_end, kbEnd, 0},
      {key_ppage, kbPgUp, 0},
      {key_npage, kbPgDn, 0},
      {key_ic, kbIns, 0},
      {key_dc, kbDel, 0},
      {key_btab, kbShiftTab, kbLeftShift},
      {key_enter, kbEnter, 0},
  };
  for (const auto& k : keys) {
    std::string s = Capability(k.Value);
    if (!s.empty()) Decoder.AddKey(s, k.KeyCode, k.State);
  }
}

void TCursesTerminal::PrepareSignalBytes() {
  std::string give = Cancel;
  if (HasMouse) give += MouseOff;
  if (UsesAcs) give += Caps.Rmacs;
  give += Caps.Sgr0;
  const std::string rmcup = Capability(exit_ca_mode);
  if (rmcup.empty()) {
    // No second screen to go back to: the shell goes on on a clean screen, from the
    // top left, in the terminal's own colours.
    give += Capability(clear_screen);
    give += Caps.Cnorm;
    give += !Caps.Home.empty() ? Caps.Home : TParamString(Caps.Cup).Of(0, 0);
  } else {
    // The cursor is shown after the switch, for some terminals bring back with the
    // main screen the cursor's look saved when they left it.
    give += rmcup;
    give += Caps.Cnorm;
  }
  if (give.size() > sizeof gGiveBackBytes) give.resize(sizeof gGiveBackBytes);
  std::memcpy(gGiveBackBytes, give.data(), give.size());
  gGiveBackLength = give.size();

  // The second screen only when it was left: entering it again would save the
  // program's own cursor as the one to bring back at the end.
  std::string take = Caps.Civis;
  if (UsesAcs) take += Capability(ena_acs);
  if (HasMouse) take += MouseOn;
  gRetakeLength = std::min(take.size(), sizeof gTakeBytes);
  take = Capability(enter_ca_mode) + take;
  if (take.size() > sizeof gTakeBytes) take.resize(sizeof gTakeBytes);
  std::memcpy(gTakeBytes, take.data(), take.size());
  gTakeLength = take.size();
}

// The signals ignored now, as the kernel tells them (SigIgn of /proc/self/status,
// bit n - 1 for signal n); false when it cannot be read.
bool IgnoredSignals(std::uint64_t& mask) {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof buf - 1) break;
  }
  close(fd);
  buf[got] = '\0';
  const char* line = std::strstr(buf, "\nSigIgn:");
  if (line == nullptr) return false;
  char* end = nullptr;
  mask = std::strtoull(line + 9, &end, 16);
  return end != line + 9;
}

void TCursesTerminal::InstallSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  for (const TSignalSlot& s : gSlots) sigaddset(&sa.sa_mask, s.Sig);
  // Which signals are ignored is read once for all, so that each is then set with a
  // single call, which also keeps its old action.
  std::uint64_t ignoredMask = 0;
  const bool knownIgnored = IgnoredSignals(ignoredMask);
  for (TSignalSlot& s : gSlots) {
    s.Caught = false;
    const bool jobOrFatal = s.Kind == TSignalKind::Fatal || s.Kind == TSignalKind::Stop;
    // A signal ignored by whoever started the program stays ignored (nohup, a
    // background job of a shell without job control), and is never caught, not even
    // for a moment.
    if (knownIgnored) {
      if (jobOrFatal && (ignoredMask >> (s.Sig - 1) & 1u)) continue;
    } else {
      if (sigaction(s.Sig, nullptr, &s.Old) != 0) continue;
      if (jobOrFatal && !(s.Old.sa_flags & SA_SIGINFO) && s.Old.sa_handler == SIG_IGN) continue;
    }
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = nullptr;
    switch (s.Kind) {
      case TSignalKind::Fatal:
        sa.sa_flags |= SA_SIGINFO;
        sa.sa_sigaction = OnFatalSignal;
        break;
      case TSignalKind::Stop: sa.sa_handler = OnStopSignal; break;
      case TSignalKind::Continue: sa.sa_handler = OnContinue; break;
      case TSignalKind::Resize: sa.sa_handler = OnWinch; break;
    }
    s.Caught = sigaction(s.Sig, &sa, knownIgnored ? &s.Old : nullptr) == 0;
  }
}

void TCursesTerminal::RemoveSignals() {
  for (TSignalSlot& s : gSlots)
    if (s.Caught) {
      sigaction(s.Sig, &s.Old, nullptr);
      s.Caught = false;
    }
}

void TCursesTerminal::RunErrorRestore() {
  if (gActive != nullptr) gActive->Stop();
}

void TCursesTerminal::Stop() {
  if (!Started) return;
  Started = false;
  // No stop or continue between giving the terminal back and putting the old
  // actions back: a continue would take it again. A fatal signal still ends the
  // program while the give-back waits for a terminal that does not take it.
  sigset_t jobControl, before;
  sigemptyset(&jobControl);
  for (const TSignalSlot& s : gSlots)
    if (s.Kind == TSignalKind::Stop || s.Kind == TSignalKind::Continue) sigaddset(&jobControl, s.Sig);
  sigprocmask(SIG_BLOCK, &jobControl, &before);
  GiveBack(false);
  RemoveSignals();
  sigprocmask(SIG_SETMASK, &before, nullptr);
  dos::SetRunErrorHook(nullptr);
  Encoder.reset();
  if (cur_term != nullptr) del_curterm(cur_term);
  gHaveTermios = false;
  gOutFd = -1;
  gTtyFd = -1;
  close(gWakePipe[0]);
  close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
  if (OwnOut) close(OutFd);
  OutFd = -1;
  gActive = nullptr;
}

void TCursesTerminal::Flush(const TScreenBuffer& screen) {
  if (!Started) return;
  if (gGivenBack) {  // the shell's screen: kept for the repaint after the continue
    Missed = screen;
    HaveMissed = true;
    return;
  }
  Send(screen);
}

// One write: the bytes that take the terminal, before the first frame, then what of
// `screen` the terminal does not show yet.
void TCursesTerminal::Send(const TScreenBuffer& screen) {
  Frame.clear();
  if (!gTaken) {
    Frame.assign(gTakeBytes, gTakeLength);
    gTaken = 1;
  }
  Encoder->Encode(screen, Shown, CursorX, CursorY, CursorVisible, Frame);
  if (!Frame.empty()) WriteAll(gOutFd, Frame.data(), Frame.size());
}

void TCursesTerminal::SetCursor(int x, int y, bool visible) {
  CursorX = x;
  CursorY = y;
  CursorVisible = visible;
  // Placed by the next Flush, which the library sends right after.
}

// Draws every cell again, after the terminal was taken back: whatever the shell left
// on it, its attributes and the cursor are unknown; only the cursor's being hidden
// is known, from the bytes that took it. The caller has made the encoder anew, so
// its frame holds every cell.
void TCursesTerminal::Repaint() {
  const TScreenBuffer screen = HaveMissed ? Missed : Shown;
  HaveMissed = false;
  Missed = TScreenBuffer();
  Send(screen);
}

bool TCursesTerminal::TakeResize(TEvent& event) {
  struct winsize ws;
  if (ioctl(gOutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  if (ws.ws_col == Cols && ws.ws_row == Rows) return false;
  // Every cell is drawn again in the next frame, without clearing first, so that the
  // new frame appears at once.
  Cols = ws.ws_col;
  Rows = ws.ws_row;
  Shown.Resize(Cols, Rows);
  Encoder->Invalidate();
  event = TEvent();
  event.What = evResize;
  event.Mouse.Where = {Cols, Rows};
  return true;
}

bool TCursesTerminal::GetEvent(TEvent& event, int timeoutMs) {
  if (!Started) return false;
  const std::uint64_t start = NowMs();
  const bool limited = timeoutMs >= 0;
  const std::uint64_t deadline = start + static_cast<std::uint64_t>(limited ? timeoutMs : 0);
  for (;;) {
    if (Decoder.Next(event)) return true;
    std::uint64_t now = NowMs();
    int wait = -1;
    const bool escapePending = Decoder.Pending();
    const std::uint64_t escapeDue = LastInputMs + TInputDecoder::EscapeDelayMs;
    if (escapePending) {
      if (now >= escapeDue) {
        Decoder.Timeout(now);
        continue;
      }
      wait = static_cast<int>(escapeDue - now);
    }
    if (limited) {
      if (now >= deadline && !escapePending) {
        // One last look without waiting, so that a zero timeout still polls.
        wait = 0;
      } else {
        int rest = now >= deadline ? 0 : static_cast<int>(deadline - now);
        wait = wait < 0 ? rest : std::min(wait, rest);
      }
    }
    struct pollfd fds[2];
    fds[0] = {gWakePipe[0], POLLIN, 0};
    fds[1] = {InFd, POLLIN, 0};
    int r = poll(fds, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r > 0 && (fds[0].revents & POLLIN)) {
      char drain[64];
      while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
      }
      const bool repaint = gRepaint != 0;
      gRepaint = 0;
      if (repaint) Encoder = std::make_unique<TFrameEncoder>(Caps, Depth, !Caps.Civis.empty(), &Charset);
      if (TakeResize(event)) return true;  // the library draws everything anew
      if (repaint && !gGivenBack) Repaint();
      continue;
    }
    if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      char buf[4096];
      ssize_t n = ::read(InFd, buf, sizeof buf);
      if (n > 0) {
        EmptyReads = 0;
        LastInputMs = NowMs();
        Decoder.Feed(std::string_view(buf, static_cast<std::size_t>(n)), LastInputMs);
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Nothing to read after all (the input was flushed by a stop in between), unless
      // the terminal hung up or keeps saying so: then it is the end of input.
      if (n == 0 && !(fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && ++EmptyReads < 3) continue;
      if (InBackground(InFd)) {
        // Input refused to a background job that does not stop on it: wait, stopped,
        // for the shell to give the terminal back.
        GiveBack();
        raise(SIGSTOP);
        continue;
      }
      EndAsHungUp();  // end of input or an input error: the terminal is gone
    }
    if (r == 0) {
      now = NowMs();
      if (Decoder.Pending() && now >= LastInputMs + TInputDecoder::EscapeDelayMs) {
        Decoder.Timeout(now);
        continue;
      }
      if (limited && now >= deadline) return Decoder.Next(event);
    }
  }
}

}  // namespace

std::unique_ptr<TTerminal> MakeCursesTerminal() { return std::make_unique<TCursesTerminal>(); }
