#pragma once
// Runs a program on a pseudo-terminal and reads its screen back through libvterm, so
// that an end-to-end test sees what a user would: characters and PC colours at cells.
// Every wait is bounded; the destructor kills a child that is still running.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TPtyOptions {
  int Width = 80;
  int Height = 25;
  std::vector<std::string> Argv;  // Argv[0] is the program's path, unless Program is given
  std::string Program;            // the file run, when Argv[0] names it otherwise
  // Set in the child on top of the inherited environment; TERM is xterm-256color
  // and the locale C.UTF-8 (LC_ALL) unless given here (LC_ALL, LC_CTYPE or LANG). An
  // empty value removes the variable.
  std::vector<std::pair<std::string, std::string>> Env;
  // Whether the terminal reads its bytes as UTF-8; otherwise as ISO-8859-1, with
  // 0x80-0x9F the C1 controls.
  bool Utf8 = true;
  std::string Cwd;  // empty: the test's own
  // The size the program is told, when it is not the screen's (0: Width, Height), so
  // that a huge terminal can be claimed without a huge screen to read back.
  int TtyWidth = 0;
  int TtyHeight = 0;
  // The terminal's file description is non-blocking (O_NONBLOCK) from before the
  // program starts, as another program sharing the terminal may leave it.
  bool NonBlocking = false;
  // The terminal's output held (as by XOFF) from before the program starts, until
  // HoldOutput(false).
  bool Held = false;
  // A slow reader: at most ReadChunk bytes a read (0: as many as there are), with a
  // pause of ReadPauseMs after each, so that the program's output fills the buffers.
  std::size_t ReadChunk = 0;
  int ReadPauseMs = 0;
  // Resource limits (RLIMIT_NOFILE, RLIMIT_STACK, ...) set, soft and hard alike, in
  // the child just before it starts the program. With any given, the child's
  // descriptors above the standard three are closed first, so that a descriptor
  // limit counts from those three whatever the test runner left open.
  std::vector<std::pair<int, unsigned long>> Limits;
  // Soft limits set after those, below the hard ones.
  std::vector<std::pair<int, unsigned long>> SoftLimits;
};

// A cell as read back: the character, and the colours as PC colour numbers 0-15
// (the terminal's default foreground reads as 7, its default background as 0).
struct TPtyCell {
  char32_t Char = U' ';
  unsigned char Cp437 = ' ';
  int Fg = 7;
  int Bg = 0;
  bool Bold = false;
  bool Underline = false;
  bool Reverse = false;
  // The PC attribute byte for Fg/Bg (reverse applied, bold ignored).
  int Attr() const { return (Reverse ? (Fg << 4) | Bg : (Bg << 4) | Fg) & 0xFF; }
};

// The sanitizer options the test itself runs with, and `more`: for a program that
// must meet a case as it would outside the sanitizer build (its fault handlers, its
// leak check, which needs a free descriptor at the end).
inline std::string SanitizerOptionsWith(const std::string& more) {
  const char* own = std::getenv("ASAN_OPTIONS");
  return own != nullptr && *own != '\0' ? std::string(own) + ":" + more : more;
}

class TPtySession {
 public:
  // Starts the program; nullptr and a message in `error` when it cannot.
  static std::unique_ptr<TPtySession> Start(const TPtyOptions& options, std::string* error = nullptr);
  ~TPtySession();
  TPtySession(const TPtySession&) = delete;
  TPtySession& operator=(const TPtySession&) = delete;

  // Input as the terminal would send it.
  bool Send(std::string_view bytes);
  static std::string SgrMouse(int button, int x, int y, bool press);  // x, y from 0
  static std::string LegacyMouse(int button, int x, int y);           // button 3: release

  // Reads whatever output arrives within `ms` milliseconds into the screen.
  void Pump(int ms);
  // Pumps until `done` holds or `timeoutMs` passed; true when it held.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
  // Waits until UTF-8 `text` is somewhere on the screen (or on row `row`).
  bool WaitForText(std::string_view text, int timeoutMs = 10000, int row = -1);
  // Waits for the child to end; true when it did. Output is pumped meanwhile.
  bool WaitForExit(int timeoutMs = 10000);
  // The same without reading the terminal, so that one left unread stays full.
  bool WaitForExitUnread(int timeoutMs = 10000);

  // Changes the terminal's size (the child gets SIGWINCH).
  void Resize(int width, int height);
  // Tells the program a new size (it gets SIGWINCH); the screen read back stays.
  void SetTtySize(int width, int height);
  // The terminal stops taking the program's output, as on XOFF, or takes it again.
  void HoldOutput(bool hold);
  bool Signal(int sig);

  bool Exited() const { return ChildExited; }
  int ExitCode() const { return ChildExitCode; }      // -1 unless it exited normally
  int TermSignal() const { return ChildTermSignal; }  // 0 unless a signal ended it
  int Pid() const { return ChildPid; }

  int Width() const { return Columns; }
  int Height() const { return Rows; }
  TPtyCell Cell(int x, int y) const;
  std::string RowText(int y) const;   // UTF-8, trailing blanks kept
  std::string RowCp437(int y) const;  // CP437 bytes
  std::string ScreenText() const;     // rows joined by '\n'

  // Terminal state as the program left it.
  bool AltScreen() const { return InAltScreen; }
  bool CursorVisible() const { return ShowsCursor; }
  int MouseMode() const { return MouseReporting; }  // 0 when mouse reporting is off
  int CursorX() const { return CursorColumn; }
  int CursorY() const { return CursorRow; }

  // Whether the terminal's modes (echo, canonical input, ...) are back as they were
  // before the program started; meaningful once it has ended.
  bool TermiosRestored() const;

  // Everything the program wrote, raw.
  const std::string& Output() const { return Received; }

 private:
  TPtySession() = default;
  void Feed(const char* data, std::size_t n);
  bool ReapChild(bool wait);

  struct TVterm;
  std::unique_ptr<TVterm> Vt;
  int Master = -1;
  int Slave = -1;  // kept open, to read the terminal's modes after the child ends
  int ChildPid = -1;
  bool ChildExited = false;
  int ChildExitCode = -1;
  int ChildTermSignal = 0;
  int Columns = 0;
  int Rows = 0;
  bool InAltScreen = false;
  bool ShowsCursor = true;
  int MouseReporting = 0;
  bool Latin1 = false;
  int CursorColumn = 0;
  int CursorRow = 0;
  std::size_t ReadChunk = 0;
  int ReadPauseMs = 0;
  std::string Received;
  friend struct PtyVtermCallbacks;
};
