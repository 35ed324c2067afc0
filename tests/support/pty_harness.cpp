/*
 * Runs a program on a pseudo-terminal and lets a test play the user and the screen. Start sets up
 * a libvterm screen and the terminal pair, then forks the program onto the slave side. Output is
 * read only inside Pump, which hands it through Feed to libvterm; its callbacks keep the cursor
 * and mode fields current and answer the program's queries through Send. Nothing runs in the
 * background, so what Cell and the text functions report is as old as the last Pump, and the waits
 * pump between checks. The slave side stays open here too, for holding output and comparing line
 * settings.
 */
#include "support/pty_harness.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cstring>

#include "dos/cp437.h"

extern char** environ;

namespace {

// Monotonic, so that setting the system clock can neither stretch nor cut a deadline.
std::int64_t NowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// For example U+2550 takes the three-byte branch and becomes E2 95 90.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

// ANSI colour order (red before blue) back to the PC's (blue before red).
constexpr int PcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

// Screen belongs to Vt and goes with it in vterm_free, so it is not freed apart. Before is
// meaningful only when HaveBefore is set.
struct TPtySession::TVterm {
  VTerm* Vt = nullptr;
  VTermScreen* Screen = nullptr;
  struct termios Before {};
  bool HaveBefore = false;
  ~TVterm() {
    if (Vt) vterm_free(Vt);
  }
};

struct PtyVtermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* s = static_cast<TPtySession*>(user);
    switch (prop) {
      case VTERM_PROP_ALTSCREEN: s->InAltScreen = val->boolean != 0; break;
      case VTERM_PROP_CURSORVISIBLE: s->ShowsCursor = val->boolean != 0; break;
      case VTERM_PROP_MOUSE: s->MouseReporting = val->number; break;
      default: break;
    }
    return 1;
  }
  static int MoveCursor(VTermPos pos, VTermPos, int, void* user) {
    auto* s = static_cast<TPtySession*>(user);
    s->CursorColumn = pos.col;
    s->CursorRow = pos.row;
    return 1;
  }
  static void Output(const char* bytes, size_t len, void* user) {
    // Answers to the program's queries go back to it as terminal input.
    auto* s = static_cast<TPtySession*>(user);
    if (s->Master >= 0) s->Send(std::string_view(bytes, len));
  }
};

namespace {
// The slots go by position: the third is the cursor move, the fourth the property change. An entry
// put in the wrong place would be called for another event.
const VTermScreenCallbacks ScreenCallbacks = {
    nullptr, nullptr, PtyVtermCallbacks::MoveCursor, PtyVtermCallbacks::SetTermProp, nullptr, nullptr,
    nullptr, nullptr,
};
}  // namespace

// Null with the reason in `error` when the program or a terminal is lacking or fork fails. What
// fails in the child after fork shows only as its exit status: 125 for a limit, 126 for the
// folder, 127 for the exec.
std::unique_ptr<TPtySession> TPtySession::Start(const TPtyOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<TPtySession> {
    if (error) *error = why;
    return nullptr;
  };
  if (options.Argv.empty()) return fail("no program given");

  std::unique_ptr<TPtySession> s(new TPtySession);
  s->Columns = options.Width;
  s->Rows = options.Height;
  s->Vt = std::make_unique<TVterm>();
  s->Vt->Vt = vterm_new(options.Height, options.Width);
  vterm_set_utf8(s->Vt->Vt, 1);
  s->Latin1 = !options.Utf8;
  s->ReadChunk = options.ReadChunk;
  s->ReadPauseMs = options.ReadPauseMs;
  s->Vt->Screen = vterm_obtain_screen(s->Vt->Vt);
  // The callbacks are set before the reset below, so that the state it announces, such as a
  // visible cursor, reaches the session's fields.
  vterm_screen_set_callbacks(s->Vt->Screen, &ScreenCallbacks, s.get());
  // Without this libvterm keeps no alternate buffer and does not report a program's switch to it.
  vterm_screen_enable_altscreen(s->Vt->Screen, 1);
  vterm_output_set_callback(s->Vt->Vt, PtyVtermCallbacks::Output, s.get());
  vterm_screen_reset(s->Vt->Screen, 1);

  // Everything the child needs is made before fork: no allocation after it.
  std::vector<std::string> envStrings;
  std::vector<std::pair<std::string, std::string>> env = options.Env;
  bool haveTerm = false;
  for (const auto& [k, v] : env) haveTerm = haveTerm || k == "TERM";
  if (!haveTerm) env.emplace_back("TERM", "xterm-256color");
  // Nor the developer's locale what bytes they are made of.
  bool haveLocale = false;
  for (const auto& [k, v] : env) haveLocale = haveLocale || k == "LC_ALL" || k == "LC_CTYPE" || k == "LANG";
  if (!haveLocale) env.emplace_back("LC_ALL", "C.UTF-8");
  // A developer's own NO_COLOR must not change what the screens show.
  bool haveNoColor = false;
  for (const auto& [k, v] : env) haveNoColor = haveNoColor || k == "NO_COLOR";
  if (!haveNoColor) env.emplace_back("NO_COLOR", "");
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string key = entry.substr(0, entry.find('='));
    bool overridden = false;
    // Whole names are compared: TERM given here replaces TERM but leaves TERMINFO alone.
    for (const auto& kv : env) overridden = overridden || kv.first == key;
    if (!overridden) envStrings.push_back(entry);
  }
  // An empty value removes a variable: its name has already kept the inherited entry out above,
  // and nothing is added here. The NO_COLOR default works this way, and so can a caller's entry.
  for (const auto& [k, v] : env)
    if (!v.empty()) envStrings.push_back(k + "=" + v);
  // These pointers lead into envStrings, which must not grow or change from here until the exec.
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvStrings = options.Argv;
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string cwd = options.Cwd;
  const std::string program = options.Program;

  // The size the program is told may differ from the libvterm screen's: TtyWidth and TtyHeight
  // override it when above zero.
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(options.TtyWidth > 0 ? options.TtyWidth : options.Width);
  ws.ws_row = static_cast<unsigned short>(options.TtyHeight > 0 ? options.TtyHeight : options.Height);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
    return fail(std::string("openpty: ") + std::strerror(errno));
  // The program must hold only the copies dup2 makes on 0 to 2, which do not inherit this flag.
  // With the master open in the program too, closing it here would not hang up the terminal.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // The flag belongs to the open terminal, not to the descriptor, so the child's copies from dup2
  // share it.
  if (options.NonBlocking) fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  if (options.Held) tcflow(slave, TCOOFF);
  // Read before fork, while the program cannot yet have changed anything.
  s->Vt->HaveBefore = tcgetattr(slave, &s->Vt->Before) == 0;

  pid_t pid = fork();
  // The session does not hold the descriptors yet, so its destructor would not close them.
  if (pid < 0) {
    close(master);
    close(slave);
    return fail(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // Only a session leader can take a controlling terminal, so setsid comes before TIOCSCTTY.
    // Without one the program would get no SIGWINCH from a resize.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    // Ignored signals and the signal mask survive exec; the program must not inherit those of the
    // test runner.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH}) sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Descriptors inherited from the test process would otherwise take up numbers under a limit on
    // open files.
    if (!options.Limits.empty() || !options.SoftLimits.empty()) close_range(3, ~0U, 0);
    // Sets the soft and the hard limit alike; SoftLimits below keep the hard one, so the program
    // may raise its own again.
    for (const auto& [resource, value] : options.Limits) {
      const struct rlimit limit = {value, value};
      if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) _exit(125);
    }
    for (const auto& [resource, value] : options.SoftLimits) {
      struct rlimit limit;
      if (getrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) _exit(125);
      limit.rlim_cur = value;
      if (setrlimit(static_cast<__rlimit_resource_t>(resource), &limit) != 0) _exit(125);
    }
    execve(program.empty() ? argv[0] : program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  s->Master = master;
  // While this end stays open, the master does not report a hangup when the program exits, and the
  // line settings can still be read.
  s->Slave = slave;
  s->ChildPid = pid;
  return s;
}

// The blocking wait after SIGKILL leaves no zombie. The test for a positive pid matters, as kill
// takes zero and negative numbers for groups of processes.
TPtySession::~TPtySession() {
  if (ChildPid > 0 && !ChildExited) {
    kill(ChildPid, SIGKILL);
    ReapChild(true);
  }
  if (Master >= 0) close(Master);
  if (Slave >= 0) close(Slave);
}

// Goes on after partial writes. When the terminal takes no more, it pumps: a program stuck writing
// output may not be reading its input.
bool TPtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(Master, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        Pump(5);
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Takes cells from 0, while the report counts from 1: a press of button 0 at (9, 4) is ESC
// [<0;10;5M.
std::string TPtySession::SgrMouse(int button, int x, int y, bool press) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(x + 1) + ";" + std::to_string(y + 1) +
         (press ? "M" : "m");
}

// One byte for each number, with column 0 sent as 33; column 222 gives 255, the last that fits.
std::string TPtySession::LegacyMouse(int button, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + x) +
         static_cast<char>(33 + y);
}

// Received keeps the bytes as the program wrote them, before any translation for libvterm.
void TPtySession::Feed(const char* data, std::size_t n) {
  Received.append(data, n);
  if (Latin1) {
    // libvterm has no Latin-1 upper half: its characters are handed on as UTF-8,
    // and a C1 control as the escape sequence that stands for it (0x90 is ESC P).
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) {
      const auto b = static_cast<unsigned char>(data[i]);
      if (b < 0x80) {
        bytes += static_cast<char>(b);
      } else if (b < 0xA0) {
        bytes += '\x1b';
        // 0x9B becomes ESC [, since 0x9B - 0x40 is 0x5B.
        bytes += static_cast<char>(b - 0x40);
      } else {
        // 0xE9 becomes C3 A9.
        bytes += static_cast<char>(0xC0 | (b >> 6));
        bytes += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    vterm_input_write(Vt->Vt, bytes.data(), bytes.size());
  } else {
    vterm_input_write(Vt->Vt, data, n);
  }
  vterm_screen_flush_damage(Vt->Screen);
}

// Uses the whole time even when output comes early. Once it is up, poll no longer waits, but bytes
// already there are still read, so Pump(0) drains what is waiting.
void TPtySession::Pump(int ms) {
  const std::int64_t deadline = NowMs() + ms;
  for (;;) {
    std::int64_t left = deadline - NowMs();
    struct pollfd p = {Master, POLLIN, 0};
    int r = poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    char buf[8192];
    // A ReadChunk of zero, or one not smaller than the buffer, means reads of the full buffer.
    const std::size_t want = ReadChunk > 0 && ReadChunk < sizeof buf ? ReadChunk : sizeof buf;
    ssize_t n = ::read(Master, buf, want);
    if (n <= 0) return;
    Feed(buf, static_cast<std::size_t>(n));
    if (ReadPauseMs > 0) {
      struct timespec pause = {ReadPauseMs / 1000, (ReadPauseMs % 1000) * 1000L * 1000L};
      nanosleep(&pause, nullptr);
    }
  }
}

// The condition is tested before the clock, so a timeout of 0 still gets one check, and output
// from the last pump is looked at before giving up.
bool TPtySession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const std::int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (done()) return true;
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    Pump(static_cast<int>(left < 20 ? left : 20));
  }
}

// A negative row searches the whole screen, where a line break stands between rows: text that
// wraps is not found.
bool TPtySession::WaitForText(std::string_view text, int timeoutMs, int row) {
  return WaitUntil(
      [&] {
        if (row >= 0) return RowText(row).find(text) != std::string::npos;
        return ScreenText().find(text) != std::string::npos;
      },
      timeoutMs);
}

// waitpid gives the status only once, so the result is kept and later calls return at once. Either
// the exit code or the signal is set, not both.
bool TPtySession::ReapChild(bool wait) {
  if (ChildExited) return true;
  int status = 0;
  pid_t r = waitpid(ChildPid, &status, wait ? 0 : WNOHANG);
  if (r != ChildPid) return false;
  ChildExited = true;
  if (WIFEXITED(status)) ChildExitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ChildTermSignal = WTERMSIG(status);
  return true;
}

// Pumps while waiting, so that a program with much to write is not stuck on a full terminal.
bool TPtySession::WaitForExit(int timeoutMs) {
  bool ended = WaitUntil([&] { return ReapChild(false); }, timeoutMs);
  Pump(0);  // what it wrote last
  return ended;
}

// Never pumps: the output stays in the terminal, and a program blocked on writing it runs into the
// timeout.
bool TPtySession::WaitForExitUnread(int timeoutMs) {
  const std::int64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (ReapChild(false)) return true;
    if (NowMs() >= deadline) return false;
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
}

// Changes only the size the kernel reports; Resize changes the libvterm screen with it.
void TPtySession::SetTtySize(int width, int height) {
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(width);
  ws.ws_row = static_cast<unsigned short>(height);
  ioctl(Master, TIOCSWINSZ, &ws);
}

void TPtySession::HoldOutput(bool hold) { tcflow(Slave, hold ? TCOOFF : TCOON); }

void TPtySession::Resize(int width, int height) {
  Columns = width;
  Rows = height;
  vterm_set_size(Vt->Vt, height, width);
  struct winsize ws {};
  ws.ws_col = static_cast<unsigned short>(width);
  ws.ws_row = static_cast<unsigned short>(height);
  ioctl(Master, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

// Once the child is reaped its pid may belong to another process, so nothing is sent.
bool TPtySession::Signal(int sig) { return !ChildExited && kill(ChildPid, sig) == 0; }

// A position off the screen gives a default TPtyCell.
TPtyCell TPtySession::Cell(int x, int y) const {
  TPtyCell c;
  VTermScreenCell cell;
  if (x < 0 || y < 0 || x >= Columns || y >= Rows ||
      !vterm_screen_get_cell(Vt->Screen, VTermPos{y, x}, &cell))
    return c;
  // libvterm marks an empty cell with 0. Only the first code point is taken; combining marks are
  // left out.
  c.Char = cell.chars[0] ? static_cast<char32_t>(cell.chars[0]) : U' ';
  unsigned char b;
  c.Cp437 = dos::UnicodeToCp437(c.Char, b) ? b : '?';
  c.Bold = cell.attrs.bold;
  c.Underline = cell.attrs.underline != 0;
  c.Reverse = cell.attrs.reverse;
  // Default colours count as light grey (7) on black (0). They are tested first, because the
  // conversion to RGB below overwrites col.
  auto pc = [&](VTermColor col, bool isFg) {
    if (isFg ? VTERM_COLOR_IS_DEFAULT_FG(&col) : VTERM_COLOR_IS_DEFAULT_BG(&col)) return isFg ? 7 : 0;
    // Bright red, ANSI 9, is PcFromAnsi[1] + 8 = 12.
    if (VTERM_COLOR_IS_INDEXED(&col) && col.indexed.idx < 16)
      return PcFromAnsi[col.indexed.idx & 7] + (col.indexed.idx & 8);
    // Anything else: the nearest of the 16.
    vterm_screen_convert_color_to_rgb(Vt->Screen, &col);
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < 16; ++i) {
      VTermColor ref;
      vterm_color_indexed(&ref, static_cast<uint8_t>(i));
      vterm_screen_convert_color_to_rgb(Vt->Screen, &ref);
      long dr = col.rgb.red - ref.rgb.red, dg = col.rgb.green - ref.rgb.green,
           db = col.rgb.blue - ref.rgb.blue;
      long d = dr * dr + dg * dg + db * db;
      // On equal distances the lower ANSI index stays.
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = PcFromAnsi[i & 7] + (i & 8);
      }
    }
    return best;
  };
  c.Fg = pc(cell.fg, true);
  c.Bg = pc(cell.bg, false);
  return c;
}

std::string TPtySession::RowText(int y) const {
  std::string out;
  for (int x = 0; x < Columns; ++x) AppendUtf8(out, Cell(x, y).Char);
  return out;
}

// One byte a cell, so an offset in the string is a column; in RowText a character can take several
// bytes.
std::string TPtySession::RowCp437(int y) const {
  std::string out;
  for (int x = 0; x < Columns; ++x) out.push_back(static_cast<char>(Cell(x, y).Cp437));
  return out;
}

std::string TPtySession::ScreenText() const {
  std::string out;
  for (int y = 0; y < Rows; ++y) {
    if (y) out.push_back('\n');
    out += RowText(y);
  }
  return out;
}

// Compares field by field, since a memcmp of the whole struct would take in padding and speeds.
// False also when the settings could not be read at the start or now.
bool TPtySession::TermiosRestored() const {
  struct termios now;
  if (!Vt->HaveBefore || tcgetattr(Slave, &now) != 0) return false;
  const struct termios& b = Vt->Before;
  return now.c_iflag == b.c_iflag && now.c_oflag == b.c_oflag && now.c_cflag == b.c_cflag &&
         now.c_lflag == b.c_lflag && std::memcmp(now.c_cc, b.c_cc, sizeof b.c_cc) == 0;
}
