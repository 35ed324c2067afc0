// The real terminal: terminfo (from ncurses) for its strings, our own frames for
// output (curses_output.cpp), our own decoder for input. This file puts the parts
// together: who has the terminal (terminal_handover.cpp), the signals
// (terminal_signals.cpp), the terminfo entry (terminfo_caps.cpp, terminfo_keys.cpp)
// and the wait for an event (event_poll.cpp). Here are the start and the end, the
// frames sent, and what a wake from a signal means.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "curses_output.h"
#include "dos/errors.h"
#include "dos/runerror.h"
#include "event_poll.h"
#include "locale_charset.h"
#include "terminal_handover.h"
#include "terminal_signals.h"
#include "terminfo_caps.h"
#include "terminfo_keys.h"
#include "tv/terminal.h"

namespace {

class TCursesTerminal;
TCursesTerminal* gActive = nullptr;

class TCursesTerminal final : public TTerminal {
 public:
  ~TCursesTerminal() override { Stop(); }

  bool Start() override;
  void Stop() override;
  std::string StartFailure() const override { return Failure; }
  TPoint Size() const override { return {Cols, Rows}; }
  int ScreenMode() const override { return Depth == TColorDepth::None ? apMonochrome : apColor; }
  void Flush(const TScreenBuffer& screen) override { FlushWithin(screen, -1); }
  void FlushWithin(const TScreenBuffer& screen, int waitMs) override;
  void FinishFrame() override;
  void SetCursor(int x, int y, bool visible) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;
  void EscapeUnused() override { Poll.Decoder().EscapeUnused(); }

 private:
  void ReadCapabilities();
  bool TakeResize(TEvent& event);
  void Repaint();
  void Send(const TScreenBuffer& screen, int waitMs = -1);
  void Settle();
  void Abandon();
  bool GiveUp(bool noDescriptor);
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
  std::string Frame;       // the bytes of one flush, sent in one write
  std::size_t Taking = 0;  // how many of them take the terminal
  std::size_t Sent = 0;    // how many of them went out
  bool FrameLeft = false;  // a bounded flush left the rest of them for FinishFrame
  TScreenBuffer Shown;     // what the terminal shows, to send only what changed
  TScreenBuffer Missed;    // the last screen while the terminal was given back
  bool HaveMissed = false;
  int CursorX = 0;
  int CursorY = 0;
  bool CursorVisible = false;
  tty::TEventPoll Poll;
};

// Undoes a Start that failed half-way.
void TCursesTerminal::Abandon() {
  tty::UnloadTerminfo();
  if (OwnOut && OutFd >= 0) close(OutFd);
  OutFd = -1;
  tty::ReleaseTerminal();
}

// Ends a Start that failed. Short of descriptors, the run-time error says so before
// anything else can: the failure would otherwise read as no terminal, or as a
// terminal type unknown.
bool TCursesTerminal::GiveUp(bool noDescriptor) {
  Abandon();
  if (noDescriptor) dos::RunError(dos::deTooManyOpenFiles);
  return false;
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
    if (OutFd < 0) return GiveUp(errno == EMFILE || errno == ENFILE);
    OwnOut = true;
  }
  bool noDescriptor = false;
  if (!tty::LoadTerminfo(OutFd, Failure, noDescriptor)) return GiveUp(noDescriptor);
  // Started in the background: the whole job stops, as the shell expects, until it is
  // brought to the foreground. A job that cannot be stopped (no shell watches it)
  // waits without spinning.
  bool waited = false;
  while (tty::InBackground(InFd)) {
    waited = true;
    kill(0, SIGTTOU);
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  std::fflush(stdout);
  // The modes as the shell left them: read again after a wait in the background,
  // for the shell that brought the job forward may have changed them.
  if (waited && tcgetattr(InFd, &found) != 0) {
    Abandon();
    return false;
  }
  tty::AdoptTerminal(InFd, OutFd, found);
  Poll.SetInput(InFd);

  if (!tty::OpenWakePipe()) return GiveUp(errno == EMFILE || errno == ENFILE);

  ReadCapabilities();
  Cols = 80;
  Rows = 25;
  struct winsize ws;
  if (ioctl(OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    Cols = ws.ws_col;
    Rows = ws.ws_row;
  } else {
    tty::ReadSize(Cols, Rows);
  }
  Shown.Resize(Cols, Rows);
  CursorVisible = false;
  Started = true;
  gActive = this;
  tty::AddTerminfoKeys(Poll.Decoder());
  tty::PrepareHandoverBytes(Caps, tty::ReadScreenSwitch(UsesAcs), HasMouse, UsesAcs);
  tty::InstallSignals();
  // The back end alone owns the run-time error hook: whatever runs on it, an
  // application or not, the report comes after the terminal is given back.
  dos::SetRunErrorHook(&TCursesTerminal::RunErrorRestore);

  tty::EnterProgramModes();
  Encoder = std::make_unique<TFrameEncoder>(Caps, Depth, !Caps.Civis.empty(), &Charset);
  return true;
}

void TCursesTerminal::ReadCapabilities() {
  tty::ReadTermCaps(Caps);
  // The locale decides the bytes, as in ncursesw programs; the environment's locale
  // is read without making it the program's, so that nothing else changes with it.
  Charset = LocaleCharset("");
  UsesAcs = !Charset.Utf8 && !Caps.Acsc.empty() && !Caps.Smacs.empty() && !Caps.Rmacs.empty();
  HasMouse = tty::ReadHasMouse();
  Poll.Decoder().SetMouse(HasMouse);
  if (!Charset.Utf8) Poll.Decoder().SetEightBitCharset(Charset.Typed);
  Depth = tty::ReadColorDepth(Caps);
}

void TCursesTerminal::RunErrorRestore() {
  if (gActive != nullptr) gActive->Stop();
}

void TCursesTerminal::Stop() {
  if (!Started) return;
  Started = false;
  FrameLeft = false;  // the terminal goes back as it is; the rest is never shown
  tty::GiveBackForGood();
  dos::SetRunErrorHook(nullptr);
  Encoder.reset();
  tty::UnloadTerminfo();
  tty::ReleaseTerminal();
  if (OwnOut) close(OutFd);
  OutFd = -1;
  gActive = nullptr;
}

void TCursesTerminal::FlushWithin(const TScreenBuffer& screen, int waitMs) {
  if (!Started) return;
  FinishFrame();
  if (tty::GivenBack()) {  // the shell's screen: kept for the repaint after the continue
    Missed = screen;
    HaveMissed = true;
    return;
  }
  Send(screen, waitMs);
}

// One write: the bytes that take the terminal, before the first frame, then what of
// `screen` the terminal does not show yet.
// With waitMs of 0 or more, what the terminal has not taken by then waits for
// FinishFrame.
void TCursesTerminal::Send(const TScreenBuffer& screen, int waitMs) {
  Frame.clear();
  Taking = tty::TakeWithFrame(Frame);
  Encoder->Encode(screen, Shown, CursorX, CursorY, CursorVisible, Frame);
  if (Frame.empty()) return;
  Sent = waitMs < 0 ? tty::WriteFrame(OutFd, Frame.data(), Frame.size())
                    : tty::WriteFrameWithin(OutFd, Frame.data(), Frame.size(), waitMs);
  FrameLeft = Sent < Frame.size() && waitMs >= 0;
  if (!FrameLeft) Settle();
}

void TCursesTerminal::FinishFrame() {
  if (!FrameLeft) return;
  FrameLeft = false;
  Sent += tty::WriteFrame(OutFd, Frame.data() + Sent, Frame.size() - Sent);
  Settle();
}

// What did not go out is sent again, never taken as shown.
void TCursesTerminal::Settle() {
  if (Sent < Taking) tty::TakeNotSent(Taking);
  if (Sent < Frame.size()) Encoder->Undelivered(Sent);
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
  if (ioctl(OutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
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
  FinishFrame();
  const bool limited = timeoutMs >= 0;
  const std::uint64_t deadline = tty::NowMs() + static_cast<std::uint64_t>(limited ? timeoutMs : 0);
  for (;;) {
    switch (Poll.Wait(event, limited, deadline)) {
      case tty::TEventPoll::TResult::Event: return true;
      case tty::TEventPoll::TResult::TimedOut:
      case tty::TEventPoll::TResult::Failed: return false;
      case tty::TEventPoll::TResult::Woken: break;
    }
    // A signal woke the poll: a resize, or the terminal taken again after a stop.
    const bool repaint = tty::TakeRepaint();
    if (repaint) Encoder = std::make_unique<TFrameEncoder>(Caps, Depth, !Caps.Civis.empty(), &Charset);
    if (TakeResize(event)) return true;  // the library draws everything anew
    if (repaint && !tty::GivenBack()) Repaint();
  }
}

}  // namespace

std::unique_ptr<TTerminal> MakeCursesTerminal() { return std::make_unique<TCursesTerminal>(); }
