// The real terminal: ncursesw for output, our own decoder for input.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <term.h>

#include "dos/cp437.h"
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

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr short kAnsiColor[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class TColorDepth { None, Eight, Sixteen };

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
  void SetUpColors();
  void AddTerminfoKeys();
  void PrepareSignalRestore();
  void InstallSignals();
  void RemoveSignals();
  void PutCell(int x, int y, TCell cell);
  void PlaceCursor();
  bool TakeResize(TEvent& event);
  static void RunErrorRestore();

  bool started_ = false;
  std::string savedLocale_ = "C";
  SCREEN* screen_ = nullptr;
  FILE* out_ = nullptr;
  bool ownOut_ = false;
  int inFd_ = 0;
  bool inputOpen_ = true;
  int cols_ = 0;
  int rows_ = 0;
  TColorDepth depth_ = TColorDepth::None;
  TScreenBuffer shown_;  // what the terminal shows, to send only what changed
  bool redrawAll_ = true;
  int cursorX_ = 0;
  int cursorY_ = 0;
  bool cursorVisible_ = false;
  TInputDecoder decoder_;
  std::uint64_t lastInputMs_ = 0;
};

bool TCursesTerminal::Start() {
  if (started_) return true;
  if (gActive != nullptr) return false;
  inFd_ = STDIN_FILENO;
  if (!isatty(inFd_)) return false;
  if (isatty(STDOUT_FILENO)) {
    out_ = stdout;
    ownOut_ = false;
  } else {
    out_ = std::fopen("/dev/tty", "w");
    if (out_ == nullptr) return false;
    ownOut_ = true;
  }
  if (tcgetattr(inFd_, &gSavedTermios) != 0) {
    if (ownOut_) std::fclose(out_);
    out_ = nullptr;
    return false;
  }
  gHaveTermios = true;
  gTtyFd = inFd_;
  gOutFd = fileno(out_);

  if (pipe(gWakePipe) != 0) {
    if (ownOut_) std::fclose(out_);
    out_ = nullptr;
    gHaveTermios = false;
    return false;
  }
  for (int fd : gWakePipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Ours before newterm, so that ncurses leaves SIGWINCH to us.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnWinch;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &sa, &gOldWinchAction);

  // ncursesw writes wide characters in the locale's encoding; the terminal speaks
  // UTF-8 whatever the environment's locale says.
  if (const char* old = setlocale(LC_CTYPE, nullptr)) savedLocale_ = old;
  if (!setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    setlocale(LC_CTYPE, "C.UTF-8");

  std::fflush(out_);
  screen_ = newterm(nullptr, out_, stdin);
  if (screen_ == nullptr) {
    sigaction(SIGWINCH, &gOldWinchAction, nullptr);
    close(gWakePipe[0]);
    close(gWakePipe[1]);
    gWakePipe[0] = gWakePipe[1] = -1;
    if (ownOut_) std::fclose(out_);
    out_ = nullptr;
    gHaveTermios = false;
    setlocale(LC_CTYPE, savedLocale_.c_str());
    return false;
  }
  set_term(screen_);
  started_ = true;
  gActive = this;

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  typeahead(-1);  // ncurses must never look at our input
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // Ctrl+S, Ctrl+Q, Ctrl+V, Ctrl+Z and Ctrl+\ are keys for the program; Ctrl+C still
  // interrupts.
  struct termios t;
  if (tcgetattr(inFd_, &t) == 0) {
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | ISTRIP));
    t.c_lflag &= static_cast<tcflag_t>(~IEXTEN);
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(inFd_, TCSANOW, &t);
    def_prog_mode();
  }

  SetUpColors();
  AddTerminfoKeys();
  PrepareSignalRestore();
  InstallSignals();
  dos::SetRunErrorHook(&TCursesTerminal::RunErrorRestore);

  cols_ = COLS;
  rows_ = LINES;
  shown_.Resize(cols_, rows_);
  redrawAll_ = true;
  cursorVisible_ = false;
  curs_set(0);
  std::fflush(out_);
  WriteAll(gOutFd, kMouseOn, sizeof kMouseOn - 1);
  return true;
}

void TCursesTerminal::SetUpColors() {
  depth_ = TColorDepth::None;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    depth_ = TColorDepth::Sixteen;
    for (int fg = 0; fg < 16; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        init_pair(static_cast<short>(1 + fg * 8 + bg),
                  static_cast<short>(kAnsiColor[fg & 7] + (fg & 8)), kAnsiColor[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth_ = TColorDepth::Eight;
    // 64 combinations but pair 0 is fixed: light grey on black takes pair 0, which
    // ncurses assumes to be white on black, and black on black takes its number.
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg) {
        int pair = fg * 8 + bg;
        if (pair == 7 * 8) continue;
        if (pair == 0) pair = 7 * 8;
        init_pair(static_cast<short>(pair), kAnsiColor[fg], kAnsiColor[bg]);
      }
  }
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
}

void TCursesTerminal::RunErrorRestore() {
  if (gActive != nullptr) gActive->Stop();
}

void TCursesTerminal::Stop() {
  if (!started_) return;
  started_ = false;
  std::fflush(out_);
  WriteAll(gOutFd, kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  std::fflush(out_);
  if (gHaveTermios) tcsetattr(inFd_, TCSAFLUSH, &gSavedTermios);
  RemoveSignals();
  dos::SetRunErrorHook(nullptr);
  setlocale(LC_CTYPE, savedLocale_.c_str());
  gHaveTermios = false;
  gOutFd = -1;
  gTtyFd = -1;
  close(gWakePipe[0]);
  close(gWakePipe[1]);
  gWakePipe[0] = gWakePipe[1] = -1;
  if (ownOut_) std::fclose(out_);
  out_ = nullptr;
  gActive = nullptr;
}

void TCursesTerminal::PutCell(int x, int y, TCell cell) {
  uchar attr = CellAttr(cell);
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;  // bit 7 would blink; not shown
  attr_t attrs = A_NORMAL;
  short pair = 0;
  wchar_t text[2] = {static_cast<wchar_t>(dos::Cp437ToUnicode(CellChar(cell))), 0};
  switch (depth_) {
    case TColorDepth::Sixteen:
      pair = static_cast<short>(1 + fg * 8 + bg);
      break;
    case TColorDepth::Eight: {
      int p = (fg & 7) * 8 + bg;
      pair = static_cast<short>(p == 0 ? 7 * 8 : p == 7 * 8 ? 0 : p);
      if (fg & 8) attrs |= A_BOLD;
      break;
    }
    case TColorDepth::None:
      // The monochrome adapter's way: 0x70 is reverse, foreground 1 underlined,
      // black on black hidden, the intensity bit bold.
      if (bg == 0 && (fg & 7) == 0) {
        text[0] = L' ';
        break;
      }
      if (bg != 0 && (fg & 7) == 0) {
        attrs |= A_REVERSE;
      } else if ((fg & 7) == 1) {
        attrs |= A_UNDERLINE;
      }
      if (fg & 8) attrs |= A_BOLD;
      break;
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void TCursesTerminal::PlaceCursor() {
  if (cursorVisible_ && cursorX_ >= 0 && cursorY_ >= 0 && cursorX_ < cols_ && cursorY_ < rows_) {
    wmove(stdscr, cursorY_, cursorX_);
    curs_set(1);
  } else {
    curs_set(0);
  }
}

void TCursesTerminal::Flush(const TScreenBuffer& screen) {
  if (!started_) return;
  int w = std::min(screen.Width, cols_);
  int h = std::min(screen.Height, rows_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      TCell c = screen.At(x, y);
      TCell& old = shown_.At(x, y);
      if (redrawAll_ || c != old) {
        PutCell(x, y, c);
        old = c;
      }
    }
  if (redrawAll_) {
    // After a resize the terminal's cells are unknown: repaint every line, but
    // without clearing first, so that the new frame appears at once.
    redrawwin(stdscr);
    clearok(curscr, FALSE);
    redrawAll_ = false;
  }
  PlaceCursor();
  wnoutrefresh(stdscr);
  doupdate();
  std::fflush(out_);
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
  resizeterm(ws.ws_row, ws.ws_col);
  cols_ = COLS;
  rows_ = LINES;
  shown_.Resize(cols_, rows_);
  redrawAll_ = true;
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
