// How the programs take the terminal and give it back, on a pseudo-terminal: fatal
// signals, a stop and a continue, a terminal that goes away without a hangup,
// terminals without a second screen, and terminal types that cannot show a full
// screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::string AltC =
    "\x1b"
    "c";
const std::string AltX =
    "\x1b"
    "x";

// The modes of the terminal the program reads from, while it runs.
bool ProgramTermios(int pid, struct termios& t) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = tcgetattr(fd, &t) == 0;
  close(fd);
  return ok;
}

bool RawMode(int pid) {
  struct termios t;
  return ProgramTermios(pid, t) && (t.c_lflag & (ICANON | ECHO)) == 0;
}

bool Blank(const TPtySession& s) {
  for (int y = 0; y < s.Height(); ++y)
    if (s.RowText(y).find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

class TerminalHandover : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp"});
    InstallTwoVerses();
    // The programs see the signals' own actions, whatever the test runner ignores,
    // and a signal with a core leaves none.
    for (int sig : {SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) signal(sig, SIG_DFL);
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }

  std::vector<std::pair<std::string, std::string>> Env(const std::string& term) const {
    // A sanitizer's own fault handler would end the program with its report
    // instead of the signal.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (!asan.empty()) asan += ':';
    asan += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
    return {{"SORELT_DRIVES", "C=" + Drive.string()}, {"TERM", term}, {"ASAN_OPTIONS", asan}};
  }

  std::unique_ptr<TPtySession> StartVerse(const std::string& term, std::vector<std::string> wrapper = {},
                                          int w = 80, int h = 25) {
    TPtyOptions o;
    o.Width = w;
    o.Height = h;
    o.Argv = wrapper;
    o.Argv.push_back((Program / "Sorelt30.exe").string());
    o.Argv.push_back("\\SORELT30");
    o.Env = Env(term);
    o.Cwd = Drive.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  std::unique_ptr<TPtySession> StartSetup(const std::string& term, std::vector<std::string> wrapper = {}) {
    TPtyOptions o;
    o.Argv = wrapper;
    o.Argv.push_back(SETUP_EXE);
    o.Env = Env(term);
    o.Cwd = Source.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  void ExpectSettings(const std::string& expected) {
    EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), expected);
    for (const auto& e : fs::directory_iterator(Program))
      EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
  }
};

bool VerseShown(TPtySession& s) {
  return s.WaitForText("First verse.", 10000, 6) && s.WaitForText("Continue", 10000, s.Height() - 1);
}

TEST_F(TerminalHandover, QuitAndTheCrashSignalsGiveTheTerminalBackAndEndByTheSignal) {
  for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    WriteFile(Program / "Sorelt30.ini", StartIni);
    auto s = StartVerse("xterm-256color");
    ASSERT_TRUE(s);
    ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
    ASSERT_TRUE(s->AltScreen());
    // The position moves on once the frame is out; a crash before that would leave
    // it where it was, the verse to be shown again.
    ASSERT_TRUE(s->WaitUntil([&] { return ReadFile(Program / "Sorelt30.ini") == MovedOnIni; }));
    ASSERT_TRUE(s->Signal(sig));
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->TermSignal(), sig);
    ExpectTerminalGivenBack(*s);
    ExpectSettings(MovedOnIni);
  }
}

// A stop gives the terminal back and really stops; a continue takes it again and
// draws the whole screen anew, at the size the terminal has then.
class JobControl : public TerminalHandover {
 protected:
  // Stops the program and checks the terminal is the shell's; `resize` changes the
  // terminal's size meanwhile.
  void Stop(TPtySession& s, bool alternate, int resizeTo = 0) {
    const std::size_t mark = s.Output().size();
    ASSERT_TRUE(s.Signal(SIGTSTP));
    ASSERT_TRUE(s.WaitUntil([&] { return ProcessState(s.Pid()) == 'T'; })) << ProcessState(s.Pid());
    s.Pump(100);
    EXPECT_TRUE(s.TermiosRestored());
    EXPECT_FALSE(s.AltScreen());
    EXPECT_TRUE(s.CursorVisible());
    EXPECT_EQ(s.MouseMode(), 0);
    const std::string given = s.Output().substr(mark);
    EXPECT_EQ(given.find("\x1b[?1000l") != std::string::npos, Mouse);
    if (alternate) {
      EXPECT_NE(given.find("\x1b[?1049l"), std::string::npos);
    } else {
      EXPECT_TRUE(Blank(s)) << s.ScreenText();
      EXPECT_EQ(s.CursorX(), 0);
      EXPECT_EQ(s.CursorY(), 0);
    }
    if (resizeTo) s.Resize(resizeTo, 30);
    // Stopped, it draws nothing.
    const std::size_t stopped = s.Output().size();
    s.Pump(1200);
    EXPECT_EQ(s.Output().size(), stopped);
    EXPECT_EQ(ProcessState(s.Pid()), 'T');
  }
  void Continue(TPtySession& s, bool alternate, const std::string& shown, int row) {
    ASSERT_TRUE(s.Signal(SIGCONT));
    ASSERT_TRUE(s.WaitForText(shown, 10000, row)) << s.ScreenText();
    EXPECT_TRUE(s.WaitUntil([&] { return RawMode(s.Pid()); }));
    EXPECT_EQ(s.AltScreen(), alternate);
    EXPECT_EQ(s.MouseMode() != 0, Mouse);
  }
  // Whether the terminal has a mouse (terminfo's kmous): only then is it switched on.
  bool Mouse = true;
};

class StopAndContinue : public JobControl, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopAndContinue, VerseProgramWithAndWithoutABoxAndAResizeWhileStopped) {
  const std::string term = GetParam();
  const bool alternate = term == "xterm-256color";
  auto s = StartVerse(term);
  ASSERT_TRUE(s);
  ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Stop(*s, alternate);
    Continue(*s, alternate, "First verse.", 6);
    EXPECT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  }
  // With the verse box open; the keys reach the program again, one at a time.
  s->Send(TPtySession::SgrMouse(0, 10, 8, true));
  s->Send(TPtySession::SgrMouse(0, 10, 8, false));
  ASSERT_TRUE(s->WaitForText("Love The Lord Almighty God,")) << s->ScreenText();
  Stop(*s, alternate);
  Continue(*s, alternate, "Love The Lord Almighty God,", -1);
  s->Send("\x1b");
  ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find("Love The Lord") == std::string::npos; }))
      << s->ScreenText();
  // A resize while stopped is seen once the program goes on.
  Stop(*s, alternate, 100);
  Continue(*s, alternate, "Continue", 29);
  EXPECT_TRUE(s->WaitForText("First verse.", 10000, 6)) << s->ScreenText();
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
  ExpectSettings(MovedOnIni);
}

TEST_P(StopAndContinue, InstallerDuringItsAboutBoxAndRightAfterTheCopiesBegin) {
  const std::string term = GetParam();
  const bool alternate = term == "xterm-256color";
  auto s = StartSetup(term);
  ASSERT_TRUE(s);
  // The About box is shown from within the construction, before the event loop.
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
  Stop(*s, alternate);
  Continue(*s, alternate, "Always Serving The Lord", -1);
  s->Send("\x1b");
  ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find("Always Serving") == std::string::npos; }));
  s->Send("\x1bi");
  ASSERT_TRUE(s->WaitForText("<> Installation Menu <>")) << s->ScreenText();
  // Stopped as soon as the busy box is sent: the copies are under way or just done.
  // (A stop flushes keys not yet read, so the Enter must have been read first.)
  const std::size_t mark = s->Output().size();
  s->Send("\r");
  ASSERT_TRUE(
      s->WaitUntil([&] { return s->Output().find("Please wait", mark) != std::string::npos; }, 10000));
  Stop(*s, alternate);
  Continue(*s, alternate, "Setup is about to add the following line", -1);
  EXPECT_EQ(s->ScreenText().find("Please wait"), std::string::npos);
  EXPECT_TRUE(fs::exists(Drive / "SORELT30" / "Sorelt30.exe"));
  s->Send("\x1b");
  ASSERT_TRUE(s->WaitForText("has not been changed")) << s->ScreenText();
  s->Send("\r");
  ASSERT_TRUE(
      s->WaitUntil([&] { return s->ScreenText().find("has not been changed") == std::string::npos; }));
  s->Send(AltX);
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
}

TEST_F(JobControl, EveryTerminalTypeIsGivenBackOnAStopAndAtTheEnd) {
  const struct {
    const char* Term;
    bool Alternate;
    bool Mouse;
  } terms[] = {{"vt220", false, false},
               {"vt100", false, false},
               {"screen", true, true},
               {"tmux-256color", true, true},
               {"xterm", true, true}};
  for (const auto& t : terms) {
    SCOPED_TRACE(t.Term);
    Mouse = t.Mouse;
    WriteFile(Program / "Sorelt30.ini", StartIni);
    auto s = StartVerse(t.Term);
    ASSERT_TRUE(s);
    ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
    Stop(*s, t.Alternate);
    Continue(*s, t.Alternate, "First verse.", 6);
    s->Send(AltC);
    ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    ExpectTerminalGivenBack(*s);
    if (!t.Alternate) {
      EXPECT_TRUE(Blank(*s)) << s->ScreenText();
    }
  }
}

TEST_F(JobControl, StopsAndContinuesInQuickSuccessionEndTakenAndRepainted) {
  auto s = StartVerse("xterm-256color");
  ASSERT_TRUE(s);
  ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(s->Signal(SIGTSTP));
    if (i % 3 == 0) s->Resize(80 + i % 2, 25);
    ASSERT_TRUE(s->Signal(SIGCONT));
    if (i % 4 == 0) s->Pump(1);
  }
  // The last word was a continue: the program runs, with the terminal its own.
  auto running = [&] { return ProcessState(s->Pid()) != 'T' && s->AltScreen() && RawMode(s->Pid()); };
  if (!s->WaitUntil(running, 3000) && ProcessState(s->Pid()) == 'T') {
    // A continue that comes between the stop handler's last look at its pending
    // signals and the stop it raises is discarded by that stop (the kernel drops a
    // pending SIGCONT when a stop signal is sent); only a loaded machine shows it. A
    // shell sends its continue after it has seen the stop, as this one now does.
    ASSERT_TRUE(s->Signal(SIGCONT));
  }
  ASSERT_TRUE(s->WaitUntil(running)) << ProcessState(s->Pid());
  EXPECT_NE(s->MouseMode(), 0);
  ASSERT_TRUE(s->WaitForText("First verse.", 10000, 6)) << s->ScreenText();
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
}

TEST_F(JobControl, AfterAStopItCannotCatchTheContinueTakesTheKeysAgain) {
  auto s = StartVerse("xterm-256color");
  ASSERT_TRUE(s);
  ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
  ASSERT_TRUE(s->Signal(SIGSTOP));
  ASSERT_TRUE(s->WaitUntil([&] { return ProcessState(s->Pid()) == 'T'; }));
  // As a shell does when it gets the terminal back from a stopped job.
  struct termios cooked;
  ASSERT_TRUE(ProgramTermios(s->Pid(), cooked));
  cooked.c_lflag |= ICANON | ECHO;
  const int fd = open(("/proc/" + std::to_string(s->Pid()) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &cooked), 0);
  close(fd);
  ASSERT_TRUE(s->Signal(SIGCONT));
  ASSERT_TRUE(s->WaitUntil([&] { return RawMode(s->Pid()); }));
  EXPECT_TRUE(s->AltScreen());
  // Alt+C alone, without Enter, ends it.
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
}

TEST_F(JobControl, AnEndWhileStoppedLeavesTheTerminalAsTheStopGaveItBack) {
  // As a shell ends a stopped job: the signal, then a continue.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    WriteFile(Program / "Sorelt30.ini", StartIni);
    auto s = StartVerse("linux");
    ASSERT_TRUE(s);
    ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
    Stop(*s, false);
    const std::size_t mark = s->Output().size();
    ASSERT_TRUE(s->Signal(sig));
    ASSERT_TRUE(s->Signal(SIGCONT));
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->TermSignal(), sig);
    ExpectTerminalGivenBack(*s);
    EXPECT_TRUE(Blank(*s)) << s->ScreenText() << s->Output().substr(mark);
  }
}

// Started in the background of a shell with job control, the program stops with its
// job before it changes anything, and takes the terminal once brought to the
// foreground.
TEST_F(JobControl, StartedInTheBackgroundItWaitsStoppedForTheForeground) {
  const fs::path go = Base / "go";
  // bash gets the program and its argument, then the name of the file it waits for.
  TPtyOptions o;
  o.Argv = {"/bin/bash",
            "-c",
            "set -m; \"$0\" \"$1\" & while [ ! -e \"$2\" ]; do sleep 0.05; done; fg %1 >/dev/null",
            (Program / "Sorelt30.exe").string(),
            "\\SORELT30",
            go.string()};
  o.Env = Env("xterm-256color");
  o.Cwd = Drive.string();
  auto s = TPtySession::Start(o);
  ASSERT_TRUE(s);
  int child = 0;
  ASSERT_TRUE(s->WaitUntil([&] {
    std::ifstream in("/proc/" + std::to_string(s->Pid()) + "/task/" + std::to_string(s->Pid()) + "/children");
    in >> child;
    return child > 0 && ProcessState(child) == 'T';
  })) << child;
  s->Pump(500);
  EXPECT_EQ(ProcessState(child), 'T');
  EXPECT_EQ(s->Output().find("\x1b[?1049h"), std::string::npos);
  EXPECT_TRUE(s->TermiosRestored());
  ExpectSettings(StartIni);
  WriteFile(go, "");
  ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
  EXPECT_TRUE(RawMode(child));
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
  ExpectSettings(MovedOnIni);
}

INSTANTIATE_TEST_SUITE_P(Terminals, StopAndContinue, ::testing::Values("xterm-256color", "linux"),
                         [](const auto& test) {
                           return std::string(test.param) == "linux" ? "linux" : "xterm";
                         });

TEST_F(TerminalHandover, ATerminalThatGoesAwayWithoutAHangupEndsTheProgramAsAHangupWould) {
  // The program reads and writes a terminal that is not its controlling one, as one
  // started with setsid in a pane: closing the pane sends it no signal.
  int master = -1, slave = -1;
  char name[128];
  struct winsize ws = {};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, &ws), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  // The wrapper takes the program and its argument, then the terminal's name.
  TPtyOptions o;
  o.Argv = {"/bin/sh",    "-c", "exec \"$0\" \"$1\" <\"$2\" >\"$2\"", (Program / "Sorelt30.exe").string(),
            "\\SORELT30", name};
  o.Env = Env("xterm-256color");
  o.Cwd = Drive.string();
  std::string error;
  auto s = TPtySession::Start(o, &error);
  ASSERT_TRUE(s) << error;
  std::string seen;
  for (int i = 0; i < 500 && seen.find("ontinue") == std::string::npos; ++i) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 20) > 0) {
      char buf[4096];
      const ssize_t n = read(master, buf, sizeof buf);
      if (n > 0) seen.append(buf, static_cast<std::size_t>(n));
    }
  }
  ASSERT_NE(seen.find("ontinue"), std::string::npos) << seen << s->ScreenText();
  ASSERT_NE(seen.find("\x1b[?1049h"), std::string::npos);
  s->Pump(300);
  ASSERT_FALSE(s->Exited());
  close(slave);
  close(master);
  ASSERT_TRUE(s->WaitForExit(5000)) << "still running without its terminal";
  EXPECT_EQ(s->TermSignal(), SIGHUP);
  ExpectSettings(MovedOnIni);
}

}  // namespace

namespace {

// Without a second screen the terminal is left clean: every cell blank in the
// terminal's own colours, the cursor shown at the top left (under a run-time error's
// report, when there is one).
class NoSecondScreen : public TerminalHandover,
                       public ::testing::WithParamInterface<std::tuple<bool, const char*, const char*>> {};

TEST_P(NoSecondScreen, EveryEndLeavesACleanScreenWithTheCursorAtTheTopLeft) {
  const auto [verse, term, how] = GetParam();
  const std::string end = how;
  if (!verse && end == "error") {
    // A source that opens but fails to be read, as a disk with a bad sector: the copy
    // stops with a run-time error.
    fs::remove(Source / "Sorelt30.dat");
    fs::create_symlink("/proc/self/mem", Source / "Sorelt30.dat");
  }
  if (verse && end == "error") fs::remove(Program / "Sorelt30.ini");
  auto s = verse ? StartVerse(term) : StartSetup(term);
  ASSERT_TRUE(s);
  if (verse) {
    if (end == "error") {
      // The program's folder goes while a box of the start is open: the construction
      // cannot return to it once the box is closed.
      ASSERT_TRUE(s->WaitForText("File Sorelt30.ini Not Found.")) << s->ScreenText();
      fs::remove_all(Program);
      s->Send("\r");
    } else {
      ASSERT_TRUE(VerseShown(*s)) << s->ScreenText();
    }
  } else {
    ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
    s->Send("\x1b");
    ASSERT_TRUE(s->WaitForText("Exit Setup", 10000, 24)) << s->ScreenText();
    if (end == "error") {
      s->Send("\x1bi");
      ASSERT_TRUE(s->WaitForText("<> Installation Menu <>")) << s->ScreenText();
      s->Send("\r");
    }
  }
  s->Pump(200);
  const int sig = end == "SIGTERM" ? SIGTERM : end == "SIGHUP" ? SIGHUP : 0;
  if (end == "key") s->Send(verse ? AltC : AltX);
  if (sig) {
    ASSERT_TRUE(s->Signal(sig));
  }
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  if (end == "key") {
    EXPECT_EQ(s->ExitCode(), 0);
  }
  EXPECT_EQ(s->TermSignal(), sig);
  EXPECT_TRUE(s->CursorVisible());
  EXPECT_EQ(s->MouseMode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
  int firstRow = 0;
  if (end == "error") {
    EXPECT_NE(s->ExitCode(), 0);
    EXPECT_EQ(s->RowText(0).rfind("Runtime error " + std::to_string(s->ExitCode()) + " at ", 0), 0u)
        << s->ScreenText();
    // The report may wrap; below it all is clean.
    EXPECT_EQ(s->CursorX(), 0);
    EXPECT_GE(s->CursorY(), 1);
    EXPECT_LE(s->CursorY(), 3);
    firstRow = s->CursorY();
  } else {
    EXPECT_EQ(s->CursorX(), 0);
    EXPECT_EQ(s->CursorY(), 0);
  }
  for (int y = firstRow; y < s->Height(); ++y)
    for (int x = 0; x < s->Width(); ++x) {
      const TPtyCell c = s->Cell(x, y);
      ASSERT_TRUE(c.Char == U' ' && c.Fg == 7 && c.Bg == 0 && !c.Reverse && !c.Bold)
          << "cell " << x << "," << y << "\n"
          << s->ScreenText();
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, NoSecondScreen,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("linux", "vt100"),
                                            ::testing::Values("key", "SIGTERM", "SIGHUP", "error")),
                         [](const auto& test) {
                           std::string name = std::string(std::get<0>(test.param) ? "Sorelt30_" : "setup_") +
                                              std::get<1>(test.param) + "_" + std::get<2>(test.param);
                           return name;
                         });

// A terminal type that cannot show a full screen is named in one line on standard
// error before anything is drawn or changed, and the program ends with 1.
TEST_F(TerminalHandover, ATerminalTypeThatCannotShowAFullScreenIsNamedAndNothingChanges) {
  const std::string advice = "; set TERM to your terminal's type, for example TERM=xterm-256color";
  const struct {
    const char* Term;  // nullptr: not set
    std::string Says;
  } terms[] = {
      {nullptr, "TERM is not set, so the type of the terminal is unknown"},
      {"", "TERM is empty, so the type of the terminal is unknown"},
      {"dumb", "the terminal type \"dumb\" cannot show full-screen programs"},
      {"no-such-terminal-sorelt",
       "the terminal type \"no-such-terminal-sorelt\" is not known on this system"},
      {"\x1b[2J\"x", "the terminal type \"\\x1B[2J\\x22x\" is not known on this system"},
  };
  const fs::path demo = fs::path(SORELT_BINARY_DIR) / "tools" / "tvdemo";
  ASSERT_TRUE(fs::exists(demo)) << demo;
  const struct {
    std::string Name;
    std::string Path;
  } programs[] = {
      {"Sorelt30", (Program / "Sorelt30.exe").string()}, {"setup", SETUP_EXE}, {"tvdemo", demo.string()}};
  for (const auto& p : programs)
    for (const auto& t : terms) {
      SCOPED_TRACE(p.Name + " TERM=" + (t.Term ? t.Term : "(not set)"));
      TPtyOptions o;
      // The harness takes an empty value for "remove", so an empty TERM is set by env.
      if (t.Term && !*t.Term) o.Argv = {"/usr/bin/env", "TERM="};
      o.Argv.push_back(p.Path);
      if (p.Name == "Sorelt30") o.Argv.push_back("\\SORELT30");
      o.Env = Env(t.Term ? t.Term : "");
      o.Cwd = p.Name == "setup" ? Source.string() : Drive.string();
      std::string error;
      auto s = TPtySession::Start(o, &error);
      ASSERT_TRUE(s) << error;
      ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
      EXPECT_EQ(s->ExitCode(), 1);
      // The one line is all the program wrote.
      EXPECT_EQ(s->Output(), p.Name + ": " + t.Says + advice + "\r\n");
      EXPECT_TRUE(s->TermiosRestored());
      EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
      EXPECT_EQ(std::distance(fs::directory_iterator(Program), fs::directory_iterator()), 4);
    }
  // A bad folder argument is still reported first, before the terminal type.
  TPtyOptions o;
  o.Argv = {(Program / "Sorelt30.exe").string(), "\\NOWHERE"};
  o.Env = Env("dumb");
  o.Cwd = Drive.string();
  auto s = TPtySession::Start(o);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->ExitCode(), 3);
  EXPECT_EQ(s->Output().rfind("Runtime error 3 at ", 0), 0u) << s->Output();
}

}  // namespace
