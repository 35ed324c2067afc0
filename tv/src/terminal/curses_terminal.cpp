// The real terminal: terminfo (from ncurses) for its strings, our own frames for
// output (curses_output.cpp), our own decoder for input.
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
#include "dos/runerror.h"
#include "tv/input_decoder.h"
#include "tv/terminal.h"

namespace {

// Mouse reports: button presses, motion while a button is held, SGR encoding.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// What the signal handlers need, prepared in Start so that they only call write(2),
// tcsetattr(2) and raise(3).
char gRestoreBytes[512];
std::size_t gRestoreLength = 0;
int gTtyFd = -1;
int gOutFd = -1;
struct termios gSavedTermios;
bool gHaveTermios = false;
int gWakePipe[2] = {-1, -1};

constexpr int kExitSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gOldExitActions[3];
struct sigaction gOldWinchAction;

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

void RestoreFromSignal(int sig) {
  dos::RemoveUnfinishedReplacements();
  if (gOutFd >= 0) WriteAll(gOutFd, gRestoreBytes, gRestoreLength);
  if (gHaveTermios && gTtyFd >= 0) tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTermios);
  signal(sig, SIG_DFL);
  raise(sig);  // delivered with the default action once this handler returns
}

void OnWinch(int) {
  int saved = errno;
  if (gWakePipe[1] >= 0) {
    char c = 'w';
    [[maybe_unused]] ssize_t r = ::write(gWakePipe[1], &c, 1);
  }
  errno = saved;
}

std::uint64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

// A terminfo string without its padding ($<5>), or empty.
std::string Capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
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

class TCursesTerminal final : public TTerminal {
 public:
  ~TCursesTerminal() override { Stop(); }

  bool Start() override;
  void Stop() override;
  TPoint Size() const override { return {cols_, rows_}; }
  int ScreenMode() const override { return depth_ == TColorDepth::None ? apMonochrome : apColor; }
  void Flush(const TScreenBuffer& screen) override;
  void SetCursor(int x, int y, bool visible) override;
  bool GetEvent(TEvent& event, int timeoutMs) override;

 private:
  void ReadCapabilities();
  void AddTerminfoKeys();
  void PrepareSignalRestore();
  void InstallSignals();
  void RemoveSignals();
  bool TakeResize(TEvent& event);
  void Abandon();
  static void RunErrorRestore();

  bool started_ = false;
  bool winchSet_ = false;
  int outFd_ = -1;
  bool ownOut_ = false;
  int inFd_ = 0;
  bool inputOpen_ = true;
  int cols_ = 0;
  int rows_ = 0;
  TColorDepth depth_ = TColorDepth::None;
  TTermCaps caps_;
  std::unique_ptr<TFrameEncoder> encoder_;
  std::string frame_;    // the bytes of one flush, sent in one write
  TScreenBuffer shown_;  // what the terminal shows, to send only what changed
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
  TInputDecoder decoder_;
  std::uint64_t lastInputMs_ = 0;
};

// Undoes a Start that failed half-way.
void TCursesTerminal::Abandon() {
  if (cur_term != nullptr) del_curterm(cur_term);
  if (winchSet_) sigaction(SIGWINCH, &gOldWinchAction, nullptr);
  winchSet_ = false;
  for (int& fd : gWakePipe) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (ownOut_ && outFd_ >= 0) close(outFd_);
  outFd_ = -1;
  gOutFd = -1;
  gTtyFd = -1;
  gHaveTermios = false;
}

bool TCursesTerminal::Start() {
  if (started_) return true;
  if (gActive != nullptr) return false;
  inFd_ = STDIN_FILENO;
  if (!isatty(inFd_)) return false;
  if (isatty(STDOUT_FILENO)) {
    outFd_ = STDOUT_FILENO;
    ownOut_ = false;
  } else {
    outFd_ = open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (outFd_ < 0) return false;
    ownOut_ = true;
  }
  std::fflush(stdout);
  if (tcgetattr(inFd_, &gSavedTermios) != 0) {
    Abandon();
    return false;
  }
  gHaveTermios = true;
  gTtyFd = inFd_;
  gOutFd = outFd_;

  if (pipe(gWakePipe) != 0) {
    gWakePipe[0] = gWakePipe[1] = -1;
    Abandon();
    return false;
  }
  for (int fd : gWakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &gOldWinchAction);
  winchSet_ = true;

  // Only the terminal's description: the frames are ours.
  int err = 0;
  if (setupterm(nullptr, outFd_, &err) != 0) {
    Abandon();
    return false;
  }
  ReadCapabilities();
  if (caps_.Cup.empty()) {  // not a screen we can draw on
    Abandon();
    return false;
  }

  // Character at a time, no echo, no flow control; Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+Z and
  // Ctrl+\ are keys for the program; Ctrl+C still interrupts.
  struct termios t = gSavedTermios;
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | IEXTEN));
  t.c_lflag |= ISIG;
  t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | ISTRIP));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(inFd_, TCSANOW, &t);

  started_ = true;
  gActive = this;
  AddTerminfoKeys();
  PrepareSignalRestore();
  InstallSignals();
  dos::SetRunErrorHook(&TCursesTerminal::RunErrorRestore);

  cols_ = 80;
  rows_ = 25;
  struct winsize ws;
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols_ = ws.ws_col;
    rows_ = ws.ws_row;
  } else if (tigetnum(const_cast<char*>("cols")) > 0 && tigetnum(const_cast<char*>("lines")) > 0) {
    cols_ = tigetnum(const_cast<char*>("cols"));
    rows_ = tigetnum(const_cast<char*>("lines"));
  }
  shown_.Resize(cols_, rows_);
  cursorVisible_ = false;
  std::string s = Capability("smcup");
  s += caps_.Civis;
  s += kMouseOn;
  WriteAll(gOutFd, s.data(), s.size());
  encoder_ = std::make_unique<TFrameEncoder>(caps_, depth_, !caps_.Civis.empty());
  return true;
}

void TCursesTerminal::ReadCapabilities() {
  TTermCaps& c = caps_;
  c = TTermCaps();
  c.Cup = Capability("cup");
  c.Home = Capability("home");
  c.Cuf = Capability("cuf");
  c.Cr = Capability("cr");
  c.Cud1 = Capability("cud1");
  c.Rep = Capability("rep");
  c.Setaf = Capability("setaf");
  c.Setab = Capability("setab");
  c.Setf = Capability("setf");
  c.Setb = Capability("setb");
  c.Sgr0 = Capability("sgr0");
  c.Bold = Capability("bold");
  c.Rev = Capability("rev");
  c.Smul = Capability("smul");
  c.Blink = Capability("blink");
  c.Civis = Capability("civis");
  c.Cnorm = Capability("cnorm");
  c.Smam = Capability("smam");
  c.Rmam = Capability("rmam");
  c.AutoMargins = tigetflag(const_cast<char*>("am")) > 0;
  c.LateWrap = tigetflag(const_cast<char*>("xenl")) > 0;
  const char* term = std::getenv("TERM");
  c.LinuxConsole = term != nullptr && (std::strcmp(term, "linux") == 0 || std::strncmp(term, "linux-", 6) == 0);

  depth_ = TColorDepth::None;
  const int colors = tigetnum(const_cast<char*>("colors"));
  const bool settable = (!c.Setaf.empty() && !c.Setab.empty()) || (!c.Setf.empty() && !c.Setb.empty());
  const char* noColor = std::getenv("NO_COLOR");  // set and not empty: the user wants none
  if (noColor != nullptr && *noColor != '\0')
    depth_ = TColorDepth::None;
  else if (settable && colors >= 16)
    depth_ = TColorDepth::Sixteen;
  else if (settable && colors >= 8)
    depth_ = TColorDepth::Eight;
}

void TCursesTerminal::AddTerminfoKeys() {
  static const struct {
    const char* Name;
    ushort KeyCode;
    ushort State;
  } keys[] = {
      {"kf1", kbF1, 0},     {"kf2", kbF2, 0},       {"kf3", kbF3, 0},     {"kf4", kbF4, 0},
      {"kf5", kbF5, 0},     {"kf6", kbF6, 0},       {"kf7", kbF7, 0},     {"kf8", kbF8, 0},
      {"kf9", kbF9, 0},     {"kf10", kbF10, 0},     {"kf11", kbF11, 0},   {"kf12", kbF12, 0},
      {"kcuu1", kbUp, 0},   {"kcud1", kbDown, 0},   {"kcub1", kbLeft, 0}, {"kcuf1", kbRight, 0},
      {"khome", kbHome, 0}, {"kend", kbEnd, 0},     {"kpp", kbPgUp, 0},   {"knp", kbPgDn, 0},
      {"kich1", kbIns, 0},  {"kdch1", kbDel, 0},    {"kcbt", kbShiftTab, kbLeftShift},
      {"kent", kbEnter, 0},
  };
  for (const auto& k : keys) {
    std::string s = Capability(k.Name);
    if (!s.empty()) decoder_.AddKey(s, k.KeyCode, k.State);
  }
}

void TCursesTerminal::PrepareSignalRestore() {
  std::string s = kMouseOff;
  s += Capability("sgr0");
  s += Capability("cnorm");
  s += Capability("rmcup");
  if (s.size() > sizeof gRestoreBytes) s.resize(sizeof gRestoreBytes);
  std::memcpy(gRestoreBytes, s.data(), s.size());
  gRestoreLength = s.size();
}

void TCursesTerminal::InstallSignals() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = RestoreFromSignal;
  sigemptyset(&sa.sa_mask);
  for (int sig : kExitSignals) sigaddset(&sa.sa_mask, sig);
  for (int i = 0; i < 3; ++i) sigaction(kExitSignals[i], &sa, &gOldExitActions[i]);
}

void TCursesTerminal::RemoveSignals() {
  for (int i = 0; i < 3; ++i) sigaction(kExitSignals[i], &gOldExitActions[i], nullptr);
  sigaction(SIGWINCH, &gOldWinchAction, nullptr);
  winchSet_ = false;
}

void TCursesTerminal::RunErrorRestore() {
  if (gActive != nullptr) gActive->Stop();
}

void TCursesTerminal::Stop() {
  if (!started_) return;
  started_ = false;
  // The same bytes as on a signal: mouse off, attributes and cursor back, main screen.
  std::string s;
  if (Capability("rmcup").empty()) {  // no second screen: the shell goes on below what is left
    if (const char* m = tiparm(caps_.Cup.c_str(), rows_ - 1, 0)) s = m;
  }
  s.append(gRestoreBytes, gRestoreLength);
  WriteAll(gOutFd, s.data(), s.size());
  if (gHaveTermios) tcsetattr(inFd_, TCSAFLUSH, &gSavedTermios);
  RemoveSignals();
  dos::SetRunErrorHook(nullptr);
  encoder_.reset();
  if (cur_term != nullptr) del_curterm(cur_term);
  gHaveTermios = false;
  gOutFd = -1;
  gTtyFd = -1;
  close(gWakePipe[0]);
  close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
  if (ownOut_) close(outFd_);
  outFd_ = -1;
  gActive = nullptr;
}

void TCursesTerminal::Flush(const TScreenBuffer& screen) {
  if (!started_) return;
  frame_.clear();
  encoder_->Encode(screen, shown_, cursorX_, cursorY_, cursorVisible_, frame_);
  if (!frame_.empty()) WriteAll(gOutFd, frame_.data(), frame_.size());
}

void TCursesTerminal::SetCursor(int x, int y, bool visible) {
  cursorX_ = x;
  cursorY_ = y;
  cursorVisible_ = visible;
  // Placed by the next Flush, which the library sends right after.
}

bool TCursesTerminal::TakeResize(TEvent& event) {
  char drain[64];
  while (::read(gWakePipe[0], drain, sizeof drain) > 0) {
  }
  struct winsize ws;
  if (ioctl(gOutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  if (ws.ws_col == cols_ && ws.ws_row == rows_) return false;
  // Every cell is drawn again in the next frame, without clearing first, so that the
  // new frame appears at once.
  cols_ = ws.ws_col;
  rows_ = ws.ws_row;
  shown_.Resize(cols_, rows_);
  encoder_->Invalidate();
  event = TEvent();
  event.What = evResize;
  event.Mouse.Where = {cols_, rows_};
  return true;
}

bool TCursesTerminal::GetEvent(TEvent& event, int timeoutMs) {
  if (!started_) return false;
  const std::uint64_t start = NowMs();
  const bool limited = timeoutMs >= 0;
  const std::uint64_t deadline = start + static_cast<std::uint64_t>(limited ? timeoutMs : 0);
  for (;;) {
    if (decoder_.Next(event)) return true;
    std::uint64_t now = NowMs();
    int wait = -1;
    const bool escapePending = decoder_.Pending();
    const std::uint64_t escapeDue = lastInputMs_ + TInputDecoder::EscapeDelayMs;
    if (escapePending) {
      if (now >= escapeDue) {
        decoder_.Timeout(now);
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
    fds[1] = {inputOpen_ ? inFd_ : -1, POLLIN, 0};
    int r = poll(fds, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r > 0 && (fds[0].revents & POLLIN)) {
      if (TakeResize(event)) return true;
      continue;
    }
    if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      char buf[4096];
      ssize_t n = ::read(inFd_, buf, sizeof buf);
      if (n > 0) {
        lastInputMs_ = NowMs();
        decoder_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), lastInputMs_);
        continue;
      }
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) inputOpen_ = false;  // hung up
      continue;
    }
    if (r == 0) {
      now = NowMs();
      if (decoder_.Pending() && now >= lastInputMs_ + TInputDecoder::EscapeDelayMs) {
        decoder_.Timeout(now);
        continue;
      }
      if (limited && now >= deadline) return decoder_.Next(event);
    }
  }
}

}  // namespace

std::unique_ptr<TTerminal> MakeCursesTerminal() { return std::make_unique<TCursesTerminal>(); }
