// The curses back end on a real pseudo-terminal, through the small driver program.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "term_driver_paint.h"

namespace {

// The session comes back once "READY" stands on row 5, so the driver is waiting for input and the
// first key a test sends becomes event 1. A failed start gives null, which is why callers assert
// on the result; a missing "READY" is recorded as a failure but still returns the session.
std::unique_ptr<TPtySession> StartDriver(const std::string& term = "xterm-256color", int w = 80, int h = 25) {
  TPtyOptions o;
  o.Width = w;
  o.Height = h;
  o.Argv = {TERM_DRIVER_EXE};
  o.Env = {{"TERM", term}};
  std::string error;
  auto s = TPtySession::Start(o, &error);
  EXPECT_NE(s, nullptr) << error;
  if (s) {
    EXPECT_TRUE(s->WaitForText("READY", 10000, 5)) << s->ScreenText();
  }
  return s;
}

TEST(CursesTerminal, SixteenColourTerminalShowsEveryPcColour) {
  auto s = StartDriver("xterm-256color");
  ASSERT_TRUE(s);
  // The trailing space is part of the comparison, so a longer height such as 250 would not pass
  // for 25.
  EXPECT_EQ(s->RowText(0).substr(0, 18), "MODE=0 SIZE=80x25 ");
  for (int i = 0; i < 16; ++i) {
    TPtyCell c = s->Cell(i, 1);
    EXPECT_EQ(c.Cp437, 'A' + i);
    EXPECT_EQ(c.Fg, i) << "foreground " << i;
    EXPECT_EQ(c.Bg, 0) << "foreground " << i;
  }
  for (int i = 0; i < 8; ++i) {
    // The driver paints this row with (i << 4) | 0x0F, so i = 4 is attribute 0x4F: background 4,
    // foreground 15.
    TPtyCell c = s->Cell(i, 2);
    EXPECT_EQ(c.Bg, i) << "background " << i;
    EXPECT_EQ(c.Fg, 15) << "background " << i;
  }
  TPtyCell heart = s->Cell(0, 3);
  EXPECT_EQ(heart.Char, U'\u2665');
  EXPECT_EQ(heart.Attr(), 0x4E);
  TPtyCell shade = s->Cell(1, 3);
  EXPECT_EQ(shade.Cp437, 0xB1);
  EXPECT_EQ(shade.Attr(), 0x1F);
  // The last cell is the delicate one: on a terminal that wraps there, writing it can scroll the
  // screen, and the '#' would then be found a row higher.
  TPtyCell corner = s->Cell(79, 24);
  EXPECT_EQ(corner.Cp437, '#');
  EXPECT_EQ(corner.Attr(), 0x1E);
}

TEST(CursesTerminal, EightColourTerminalShowsBrightAsBold) {
  auto s = StartDriver("xterm");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->RowText(0).substr(0, 7), "MODE=0 ");
  // With eight colours the bright bit has to travel as bold: i = 12 reads back as foreground 4 and
  // bold, i = 4 as foreground 4 alone.
  for (int i = 0; i < 16; ++i) {
    TPtyCell c = s->Cell(i, 1);
    EXPECT_EQ(c.Fg, i & 7) << "foreground " << i;
    EXPECT_EQ(c.Bg, 0) << "foreground " << i;
    EXPECT_EQ(c.Bold, i >= 8) << "foreground " << i;
  }
  for (int i = 0; i < 8; ++i) {
    TPtyCell c = s->Cell(i, 2);
    EXPECT_EQ(c.Bg, i) << "background " << i;
    // The foreground here is 15, which splits into colour 7 (15 & 7) and bold.
    EXPECT_EQ(c.Fg, 7) << "background " << i;
    EXPECT_TRUE(c.Bold) << "background " << i;
  }
}

TEST(CursesTerminal, TerminalWithoutColoursIsMonochrome) {
  auto s = StartDriver("vt100");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->RowText(0).substr(0, 7), "MODE=2 ");
  struct {
    int X;
    char Ch;
    bool Reverse, Underline, Bold;
  } cells[] = {
      {2, 'R', true, false, false},  {3, 'U', false, true, false},  {4, 'B', false, false, true},
      {5, 'N', false, false, false}, {6, ' ', false, false, false},  // black on black hides
  };
  for (const auto& e : cells) {
    TPtyCell c = s->Cell(e.X, 3);
    EXPECT_EQ(c.Cp437, e.Ch) << "column " << e.X;
    EXPECT_EQ(c.Reverse, e.Reverse) << "column " << e.X;
    EXPECT_EQ(c.Underline, e.Underline) << "column " << e.X;
    EXPECT_EQ(c.Bold, e.Bold) << "column " << e.X;
    // Without colours the cell keeps the default pair 7 on 0; the attribute may show through
    // reverse, underline and bold alone.
    EXPECT_EQ(c.Fg, 7) << "column " << e.X;
    EXPECT_EQ(c.Bg, 0) << "column " << e.X;
  }
}

// Waits for the whole first frame: its last cell is the bottom right one.
bool WaitForFirstFrame(TPtySession& s) {
  // "READY" on row 5 can be read while the rows below are still on their way. Tests that count
  // bytes wait here first, or the rest of the first frame would be charged to their first key.
  return s.WaitUntil([&] { return s.Cell(s.Width() - 1, s.Height() - 1).Cp437 == '#'; });
}

// Sends `key` and waits until the clock digit shows `digit`; the bytes that flush wrote.
std::size_t Tick(TPtySession& s, const char* key, int digit) {
  // Output() keeps growing over the session, so the size is taken before the key goes out and the
  // difference is what the key caused.
  std::size_t before = s.Output().size();
  EXPECT_TRUE(s.Send(key));
  // The digit is compared as one character, so `digit` must lie in 0 to 9 and differ from the one
  // on screen; otherwise the wait ends before the key has had its effect.
  EXPECT_TRUE(s.WaitUntil([&] { return s.Cell(70, 0).Cp437 == '0' + digit; })) << s.RowText(0);
  return s.Output().size() - before;
}

TEST(CursesTerminal, ClockTickSendsOnlyTheChangedCell) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForFirstFrame(*s));
  for (int i = 1; i <= 4; ++i) {
    // The driver's tick count starts at 0 and 't' adds one, so tick i shows digit i.
    std::size_t bytes = Tick(*s, "t", i);
    EXPECT_GT(bytes, 0u);
    // Enough for a cursor move, a colour change and one character, but far too little for a
    // repaint of the 2000 cells.
    EXPECT_LE(bytes, 24u) << "tick " << i;
    EXPECT_EQ(s->Cell(70, 0).Attr(), 0x1E) << "tick " << i;
  }
  // Cells outside the clock must still hold what the first frame put there.
  EXPECT_EQ(s->RowText(0).substr(0, 18), "MODE=0 SIZE=80x25 ");
  EXPECT_EQ(s->Cell(15, 1).Fg, 15);
}

TEST(CursesTerminal, FlushWithNothingChangedWritesNothing) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForFirstFrame(*s));
  // This tick starts from wherever the first frame left the cursor and colours, so its cost may
  // differ. It is thrown away, and the second one, which follows a tick just as the third does, is
  // the measure.
  Tick(*s, "t", 1);
  std::size_t tick = Tick(*s, "t", 2);
  // Three flushes of the same screen, then the same tick: nothing more on the wire.
  EXPECT_EQ(Tick(*s, "n", 3), tick);
}

// How a cell in `attr` reads back on each kind of terminal.
void ExpectLook(const TPtyCell& c, const std::string& term, int attr, char ch, const std::string& where) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (term == "vt100") {
    const bool hidden = bg == 0 && (fg & 7) == 0;
    const bool reverse = !hidden && bg != 0 && (fg & 7) == 0;
    EXPECT_EQ(c.Cp437, hidden ? ' ' : ch) << where;
    EXPECT_EQ(c.Reverse, reverse) << where;
    EXPECT_EQ(c.Underline, !hidden && !reverse && (fg & 7) == 1) << where;
    EXPECT_EQ(c.Bold, !hidden && (fg & 8) != 0) << where;
    EXPECT_EQ(c.Fg, 7) << where;
    EXPECT_EQ(c.Bg, 0) << where;
    return;
  }
  EXPECT_EQ(c.Cp437, ch) << where;
  EXPECT_EQ(c.Bg, bg) << where;
  EXPECT_FALSE(c.Reverse) << where;
  if (term == "xterm" || term == "ansi") {  // eight colours
    EXPECT_EQ(c.Fg, fg & 7) << where;
    EXPECT_EQ(c.Bold, (fg & 8) != 0) << where;
  } else {
    EXPECT_EQ(c.Fg, fg) << where;
    EXPECT_FALSE(c.Bold) << where;
  }
}

class PartialFlushes : public ::testing::TestWithParam<const char*> {};

// Each 'p' adds one pair, and all pairs so far are checked again after it. A flush that starts
// with a wrong idea of the terminal's current attributes, or disturbs older cells, therefore fails
// at the step where it happens.
TEST_P(PartialFlushes, ColoursStayRightFromFlushToFlush) {
  const std::string term = GetParam();
  auto s = StartDriver(term);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitForFirstFrame(*s));
  for (int step = 1; step <= DriverPaintSteps; ++step) {
    ASSERT_TRUE(s->Send("p"));
    // The counter starts at 'a' and moves one letter a press, so step 1 waits for 'b' and step 12
    // for 'm'.
    ASSERT_TRUE(s->WaitUntil([&] { return s->Cell(72, 0).Cp437 == 'a' + step; })) << s->RowText(0);
    for (int k = 0; k < step; ++k) {
      std::string where = "step " + std::to_string(step) + " pair " + std::to_string(k);
      ExpectLook(s->Cell(2 * k, 8), term, DriverPaint[k], static_cast<char>('a' + k), where + " row 8");
      // The offset of 5 puts different attributes on the two rows and wraps at the end: pair 7
      // takes entry 12 % 12 = 0, which is 0x1E.
      ExpectLook(s->Cell(2 * k, 9), term, DriverPaint[(k + 5) % DriverPaintSteps], static_cast<char>('A' + k),
                 where + " row 9");
      // The odd columns between pairs are not painted, so an attribute running on past its cell
      // would show here.
      ExpectLook(s->Cell(2 * k + 1, 8), term, 0x07, ' ', where + " between");
    }
    ExpectLook(s->Cell(72, 0), term, 0x07, static_cast<char>('a' + step), "counter");
  }
  // What was drawn first is untouched.
  for (int i = 0; i < 16; ++i) ExpectLook(s->Cell(i, 1), term, i, static_cast<char>('A' + i), "row 1");
}

INSTANTIATE_TEST_SUITE_P(Depths, PartialFlushes, ::testing::Values("xterm-256color", "xterm", "vt100"),
                         [](const auto& test) {
                           // GoogleTest allows no hyphen in a test name, so "xterm-256color"
                           // becomes "xterm256color".
                           std::string name = test.param;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

// ANSI terminals wrap as soon as the last column is written (am without xenl) and
// cannot switch the margins off: writing the bottom right cell would scroll the
// screen. It is drawn at the column before and pushed over by inserting that column's
// cell, at the start and after each resize. (libvterm wraps late whatever the entry
// says, so it would not show a scroll; it does insert.)
TEST(CursesTerminal, BottomRightCellOnATerminalThatWrapsAtOnce) {
  auto s = StartDriver("ansi");
  ASSERT_TRUE(s);
  const struct { int x, y; } sizes[] = {{80, 25}, {100, 30}, {76, 20}};
  for (const auto& size : sizes) {
    const std::string where = std::to_string(size.x) + "x" + std::to_string(size.y);
    if (size.x != s->Width() || size.y != s->Height()) s->Resize(size.x, size.y);
    const std::string mode = "MODE=0 SIZE=" + where;
    EXPECT_TRUE(s->WaitUntil([&] {
      return s->RowText(0).rfind(mode, 0) == 0 && s->Cell(size.x - 1, size.y - 1).Cp437 == '#';
    })) << where
        << "\n"
        << s->ScreenText();
    ExpectLook(s->Cell(size.x - 1, size.y - 1), "ansi", 0x1E, '#', where + " corner");
    ExpectLook(s->Cell(size.x - 2, size.y - 1), "ansi", 0x4F, '%', where + " before the corner");
    ExpectLook(s->Cell(size.x - 3, size.y - 1), "ansi", 0x07, ' ', where + " before that");
    ExpectLook(s->Cell(0, 1), "ansi", 0x00, 'A', where + " row 1");
  }
  ASSERT_TRUE(s->Send("q"));
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
}

TEST(CursesTerminal, KeysArriveDecoded) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  struct {
    std::string Bytes;
    const char* Shown;
  } keys[] = {
      {"\x1bx", "KEY 2D00 0008"},     // Alt+X
      {"\x1bOP", "KEY 3B00 0000"},    // F1
      {"\x1b[A", "KEY 4800 0000"},    // Up
      {"\x1b[D", "KEY 4B00 0000"},    // Left
      {"\x1b[21~", "KEY 4400 0000"},  // F10
      {"\r", "KEY 1C0D 0000"},        // Enter
      {"\x1b", "KEY 011B 0000"},      // Esc alone
      {"\xc3\xa9", "KEY 0082 0000"},  // é typed as UTF-8 arrives as CP437
      {"\x13", "KEY 1F13 0004"},      // Ctrl+S is a key, not flow control
      {"\x1a", "KEY 2C1A 0004"},      // Ctrl+Z is a key, not suspend
  };
  int n = 0;
  // Each key waits for its event before the next is sent. Without that, the lone Esc would join
  // the bytes after it and read as an Alt key. The running number also catches a sequence that is
  // split into several events.
  for (const auto& k : keys) {
    ASSERT_TRUE(s->Send(k.Bytes));
    std::string expected = "EV " + std::to_string(++n) + " " + k.Shown;
    EXPECT_TRUE(s->WaitForText(expected, 10000, 5)) << expected << " / " << s->RowText(5);
  }
}

TEST(CursesTerminal, MouseReportsArriveWithButtonAndCell) {
  auto s = StartDriver("xterm-256color", 240, 30);
  ASSERT_TRUE(s);
  EXPECT_NE(s->MouseMode(), 0);
  // The shown numbers are column, row, buttons and flags, with buttons as a mask: 1, 2, or 3 for
  // both. The rows build on one another: the fourth reads 3 because the third row's button is
  // still down, and the legacy release, which names no button, lets go of both at once.
  struct {
    std::string Bytes;
    const char* Shown;
  } reports[] = {
      {TPtySession::SgrMouse(0, 230, 10, true), "DOWN 230 10 1 0"},  // past column 223
      {TPtySession::SgrMouse(0, 230, 10, false), "UP 230 10 1 0"},
      {TPtySession::SgrMouse(2, 4, 6, true), "DOWN 4 6 2 0"},
      {TPtySession::SgrMouse(0, 4, 6, true), "DOWN 4 6 3 0"},  // both held
      {TPtySession::LegacyMouse(3, 4, 6), "UP 4 6 3 0"},
      {TPtySession::LegacyMouse(0, 7, 8), "DOWN 7 8 1 0"},
  };
  int n = 0;
  for (const auto& r : reports) {
    ASSERT_TRUE(s->Send(r.Bytes));
    std::string expected = "EV " + std::to_string(++n) + " " + r.Shown;
    EXPECT_TRUE(s->WaitForText(expected, 10000, 5)) << expected << " / " << s->RowText(5);
  }
}

TEST(CursesTerminal, CursorShownWhereAsked) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->CursorVisible());
  ASSERT_TRUE(s->Send("c"));
  // 'c' places the cursor and is then reported like other keys, so its event shows that the driver
  // has handled it. The cursor's own bytes may come later, hence the separate wait below.
  ASSERT_TRUE(s->WaitForText("EV 1 KEY 2E63", 10000, 5));
  EXPECT_TRUE(s->WaitUntil([&] { return s->CursorVisible(); }));
  EXPECT_EQ(s->CursorX(), 3);
  EXPECT_EQ(s->CursorY(), 7);
}

TEST(CursesTerminal, ResizeRedrawsWithoutClearingTheScreen) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  // The search for a clear-screen sequence begins at this mark, so one sent during start-up does
  // not count.
  std::size_t before = s->Output().size();
  s->Resize(100, 30);
  EXPECT_TRUE(s->WaitForText("EV 1 RESIZE 100 30", 10000, 5)) << s->RowText(5);
  EXPECT_TRUE(s->WaitForText("SIZE=100x30", 10000, 0));
  // The new bottom right corner shows that the frame was redrawn at the full new size.
  EXPECT_TRUE(s->WaitUntil([&] { return s->Cell(99, 29).Cp437 == '#'; }));
  EXPECT_EQ(s->Cell(15, 1).Fg, 15);
  EXPECT_EQ(s->Output().find("\x1b[2J", before), std::string::npos);
}

TEST(CursesTerminal, QuitGivesTheTerminalBack) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  // The state is checked while the driver runs, so that the same checks after the exit prove a
  // change and not a mode that was never set.
  EXPECT_TRUE(s->AltScreen());
  EXPECT_NE(s->MouseMode(), 0);
  EXPECT_FALSE(s->TermiosRestored());
  ASSERT_TRUE(s->Send("q"));
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_FALSE(s->AltScreen());
  EXPECT_TRUE(s->CursorVisible());
  EXPECT_EQ(s->MouseMode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
}

TEST(CursesTerminal, RunErrorReportLandsOnTheGivenBackTerminal) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Send("e"));
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 100);
  EXPECT_FALSE(s->AltScreen());
  EXPECT_TRUE(s->CursorVisible());
  EXPECT_EQ(s->MouseMode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
  // The alternate screen is gone by now, so text found here was written to the normal screen,
  // where the user can still read it.
  EXPECT_NE(s->ScreenText().find("Runtime error 100 at TEST.DAT"), std::string::npos) << s->ScreenText();
}

class SignalRestore : public ::testing::TestWithParam<int> {};

TEST_P(SignalRestore, TerminalGivenBackAndStatusIsTheSignal) {
  auto s = StartDriver();
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->AltScreen());
  ASSERT_TRUE(s->Signal(GetParam()));
  ASSERT_TRUE(s->WaitForExit());
  // The driver has to die of the signal itself after restoring the terminal; an ordinary exit with
  // some code would hide the cause from its parent.
  EXPECT_EQ(s->TermSignal(), GetParam());
  EXPECT_FALSE(s->AltScreen());
  EXPECT_TRUE(s->CursorVisible());
  EXPECT_EQ(s->MouseMode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
}

// All of these end a process by default and can be caught; SIGKILL cannot, so no program could
// restore the terminal after it. The abbreviated names, such as TERM, keep each test name
// distinct.
INSTANTIATE_TEST_SUITE_P(Signals, SignalRestore,
                         ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                                           SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// The stack runs out while the back end has the terminal: the fault's handler runs on
// a stack of its own, gives the terminal back and says what happened, and the fault
// then ends the program.
TEST(CursesTerminal, AStackOverflowGivesTheTerminalBackAndSaysSo) {
  TPtyOptions o;
  o.Argv = {TERM_DRIVER_EXE};
  // A sanitizer's own fault handler would report instead, and end with its status.
  o.Env = {{"ASAN_OPTIONS", SanitizerOptionsWith("handle_segv=0")}};
  o.Limits = {{RLIMIT_STACK, 1024 * 1024}, {RLIMIT_CORE, 0}};
  std::string error;
  auto s = TPtySession::Start(o, &error);
  ASSERT_TRUE(s) << error;
  ASSERT_TRUE(s->WaitForText("READY", 10000, 5)) << s->ScreenText();
  ASSERT_TRUE(s->Send("s"));
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->TermSignal(), SIGSEGV);
  ExpectTerminalGivenBack(*s);
  EXPECT_NE(s->ScreenText().find("term_driver: ended by a stack overflow (ulimit -s is 1024 KB)"),
            std::string::npos)
      << s->ScreenText();
}

// Short of descriptors at the start, for the terminal's entry (none free) or for the
// back end's wake-up pipe (one free): run-time error 4, before the terminal is taken.
TEST(CursesTerminal, StartWithoutFreeDescriptorsIsRunTimeError4) {
  for (const char* free : {"0", "1"}) {
    SCOPED_TRACE(std::string("descriptors left free: ") + free);
    TPtyOptions o;
    o.Width = 160;
    o.Argv = {TERM_DRIVER_EXE, free};
    // The report names the program by its drive: a drive table of the test's own,
    // for without descriptors the user's table file could not be read. A leak check
    // at the end would need a descriptor too.
    o.Env = {{"SORELT_DRIVES", "Z=/"}, {"ASAN_OPTIONS", SanitizerOptionsWith("detect_leaks=0")}};
    o.Limits = {{RLIMIT_NOFILE, 16}};
    std::string error;
    auto s = TPtySession::Start(o, &error);
    ASSERT_TRUE(s) << error;
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitCode(), 4);
    EXPECT_EQ(s->Output().find("\x1b[?1049h"), std::string::npos) << "took the screen";
    EXPECT_TRUE(s->TermiosRestored());
    const std::string row = s->RowText(0);
    EXPECT_EQ(row.rfind("Runtime error 4 at Z:\\", 0), 0u) << s->ScreenText();
    EXPECT_NE(row.find("\\term_driver: too many open files."), std::string::npos) << s->ScreenText();
  }
}

TEST(CursesTerminal, StartFailsWithoutATerminal) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // With all three standard streams on the null device the driver has no terminal to find, so
    // its Start fails and main returns 2.
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(TERM_DRIVER_EXE, TERM_DRIVER_EXE, static_cast<char*>(nullptr));
    // Reached only if the driver could not be run; 127 keeps that apart from the expected 2. _exit
    // leaves without flushing the output buffers or running the exit handlers copied from the test
    // process.
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
