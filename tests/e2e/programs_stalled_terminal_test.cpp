// Both programs on a terminal that no longer takes their output: its reader stopped
// reading and the buffers filled, or its output is held, as by XOFF; its file
// description blocking, or not (O_NONBLOCK, as another program on the terminal may
// leave it), where the programs wait in poll(2) instead of write(2). A hangup, an
// interrupt or a termination still ends the program by that signal, with the
// terminal's modes the shell's again; a stop still stops it and a continue does not
// hang it. Every wait below is a deadline, not a measurement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shared/banner.h"
#include "support/process_state.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace {

enum class TStall { Held, Unread };

struct TStallCase {
  bool Setup;  // the installer, else the verse program
  TStall Stall;
  int Sig;
  bool NonBlocking = false;
};

// The process sleeps waiting to write, as it does on a terminal that takes nothing
// more (one that still takes output keeps it running): in write(2), or on a
// non-blocking terminal in poll(2) on the one descriptor (the wait for input polls
// two); `forGood`: a poll without end, as a frame's, not a signal handler's bounded one.
bool WaitingToWrite(int pid, bool nonBlocking, bool forGood = false) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count;
  if (!(in >> number)) return false;
  if (nonBlocking) {
    if (!(in >> fds >> count) || count != "0x1") return false;
    if (number != SYS_ppoll && number != SYS_poll) return false;
    std::string timeout;  // poll's -1, ppoll's null
    if (forGood &&
        !(in >> timeout && (number == SYS_ppoll ? timeout == "0x0" : timeout.find("0xffffffff") == 0)))
      return false;
  } else if (number != SYS_write) {
    return false;
  }
  return ProcessState(pid) == 'S';
}

// The signal waits to be delivered to the process.
bool Pending(int pid, int sig) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool pending = false;
  while (std::getline(in, line))
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
      pending = pending || ((std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1) != 0;
  return pending;
}

// Waits for `done` without reading the terminal, which must stay stalled.
bool WaitUnread(const std::function<bool()>& done, int timeoutMs = 10000) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (done()) return true;
    struct timespec pause = {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return done();
}

class TStalledTerminalTest : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // The programs see the job-control signals' own actions, whatever the test
    // runner ignores.
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT}) signal(sig, SIG_DFL);
  }

  // The program, its first screen drawn.
  std::unique_ptr<TPtySession> StartDrawn(bool setup, bool nonBlocking = false) {
    TPtyOptions o;
    o.Argv = {setup ? std::string(SETUP_EXE) : (Program / "Sorelt30.exe").string()};
    if (!setup) o.Argv.push_back("\\SORELT30");
    o.Cwd = (setup ? Source : Drive).string();
    o.NonBlocking = nonBlocking;
    auto s = Start(o);
    if (!s) return s;
    const bool drawn =
        setup ? s->WaitForText("Always Serving The Lord") : s->WaitForText("Continue", 10000, 24);
    EXPECT_TRUE(drawn) << s->ScreenText();
    return drawn ? std::move(s) : nullptr;
  }

  // Makes the terminal stop taking output while the program sends a whole new frame
  // (a resize draws every cell), until it waits in the write.
  static void Stall(TPtySession& s, TStall stall, bool nonBlocking) {
    if (stall == TStall::Held) {
      s.HoldOutput(true);
      s.Resize(100, 30);
    } else {
      // Nothing is read from here on; a frame this size is more than the buffers
      // between the program and the reader hold.
      s.Resize(1000, 300);
    }
    ASSERT_TRUE(WaitUnread([&] { return WaitingToWrite(s.Pid(), nonBlocking); }))
        << "the output never stalled";
    if (stall == TStall::Unread) {
      // The kernel may free room after the write went to sleep without waking it; a
      // harmless signal wakes it, and it fills that room before it sleeps again.
      ASSERT_TRUE(s.Signal(SIGWINCH));
      ASSERT_TRUE(
          WaitUnread([&] { return !Pending(s.Pid(), SIGWINCH) && WaitingToWrite(s.Pid(), nonBlocking); }));
    }
  }
};

class StalledTerminal : public TStalledTerminalTest, public ::testing::WithParamInterface<TStallCase> {};
class StalledTerminalEnd : public TStalledTerminalTest, public ::testing::WithParamInterface<bool> {};
class StalledTerminalRelease : public TStalledTerminalTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StalledTerminal, AFatalSignalEndsTheProgramByItself) {
  const TStallCase c = GetParam();
  auto s = StartDrawn(c.Setup, c.NonBlocking);
  ASSERT_TRUE(s);
  Stall(*s, c.Stall, c.NonBlocking);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s->Signal(c.Sig));
  ASSERT_TRUE(s->WaitForExitUnread(10000)) << "still running, in state " << ProcessState(s->Pid());
  EXPECT_EQ(s->TermSignal(), c.Sig);
  EXPECT_TRUE(s->TermiosRestored());
}

TEST_P(StalledTerminal, AStopStopsItAndAContinueLeavesItAbleToEnd) {
  const TStallCase c = GetParam();
  auto s = StartDrawn(c.Setup, c.NonBlocking);
  ASSERT_TRUE(s);
  Stall(*s, c.Stall, c.NonBlocking);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s->Signal(SIGTSTP));
  ASSERT_TRUE(WaitUnread([&] { return ProcessState(s->Pid()) == 'T'; })) << "not stopped";
  EXPECT_TRUE(s->TermiosRestored());
  ASSERT_TRUE(s->Signal(SIGCONT));
  // Once the continue is taken, the program sends its frames again, and waits.
  ASSERT_TRUE(WaitUnread([&] {
    return !Pending(s->Pid(), SIGCONT) && WaitingToWrite(s->Pid(), c.NonBlocking);
  })) << "not continued, in state "
      << ProcessState(s->Pid());
  // Taking the terminal again must not have left it where no signal reaches.
  ASSERT_TRUE(s->Signal(c.Sig));
  ASSERT_TRUE(s->WaitForExitUnread(10000)) << "still running, in state " << ProcessState(s->Pid());
  EXPECT_EQ(s->TermSignal(), c.Sig);
  EXPECT_TRUE(s->TermiosRestored());
}

// The normal end waits for the terminal to take the bytes that give it back, as long
// as that takes; a fatal signal meanwhile still ends the program.
TEST_P(StalledTerminalEnd, AFatalSignalEndsTheInstallerWhileItsEndWaitsForTheTerminal) {
  const bool nonBlocking = GetParam();
  auto s = StartDrawn(true, nonBlocking);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->Send("\x1b"));
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->ScreenText().find("Always Serving The Lord") == std::string::npos;
  })) << s->ScreenText();
  s->HoldOutput(true);
  ASSERT_TRUE(
      s->Send("\x1b"
              "x"));
  ASSERT_TRUE(WaitUnread([&] { return WaitingToWrite(s->Pid(), nonBlocking); }))
      << "the output never stalled";
  ASSERT_TRUE(s->Signal(SIGTERM));
  ASSERT_TRUE(s->WaitForExitUnread(10000)) << "still running, in state " << ProcessState(s->Pid());
  EXPECT_EQ(s->TermSignal(), SIGTERM);
  EXPECT_TRUE(s->TermiosRestored());
}

// A stop while a frame waits for the terminal, then a continue: the frame cut short is
// drawn again whole once the terminal takes output, so no row of it is lost.
TEST_P(StalledTerminalRelease, AFrameCutShortByAStopIsDrawnWholeAfterTheContinue) {
  const bool nonBlocking = GetParam();
  auto s = StartDrawn(false, nonBlocking);
  ASSERT_TRUE(s);
  Stall(*s, TStall::Held, nonBlocking);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s->Signal(SIGTSTP));
  ASSERT_TRUE(WaitUnread([&] { return ProcessState(s->Pid()) == 'T'; })) << "not stopped";
  ASSERT_TRUE(s->Signal(SIGCONT));
  ASSERT_TRUE(WaitUnread([&] {
    return !Pending(s->Pid(), SIGCONT) && WaitingToWrite(s->Pid(), nonBlocking);
  })) << "not continued, in state "
      << ProcessState(s->Pid());
  s->HoldOutput(false);
  const int w = 100, h = 30;
  auto banner = [&](int y) {
    for (int x = 0; x < w; ++x)
      if (s->Cell(x, y).Cp437 !=
          static_cast<unsigned char>(BannerText[static_cast<std::size_t>(x + y) % BannerText.size()]))
        return false;
    return true;
  };
  EXPECT_TRUE(s->WaitUntil([&] {
    return s->RowText(0).find("Customize") != std::string::npos && banner(1) && banner(3) &&
           s->Cell(0, 4).Cp437 == 0xC9 && s->Cell(w - 1, 4).Cp437 == 0xBB &&
           s->Cell(w - 1, h - 11).Cp437 == 0xBC && banner(h - 10) && banner(h - 2) &&
           s->RowCp437(h - 1).substr(w / 2 - 6, 12) == "  Continue  ";
  })) << s->ScreenText();
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
}

// A continue while the terminal takes no output: the bytes that take the terminal
// again (its second screen, the cursor hidden, the mouse) come with the frame that
// draws it anew, however long the terminal then holds them. Taken again either after
// a stop of the program's own, which gave the terminal back while it took output, or
// after a stop from outside (SIGSTOP) while the first frame waited for the terminal.
struct TRetakeCase {
  const char* Name;
  bool FirstFrame;  // stopped by SIGSTOP in the first frame, else by SIGTSTP once drawn
  bool NonBlocking;
};

void PrintTo(const TRetakeCase& c, std::ostream* os) { *os << c.Name; }

class StalledTerminalRetake : public TStalledTerminalTest,
                              public ::testing::WithParamInterface<TRetakeCase> {};

TEST_P(StalledTerminalRetake, TheTerminalIsTakenAgainWithTheFrameThatWaited) {
  const TRetakeCase c = GetParam();
  std::unique_ptr<TPtySession> s;
  if (c.FirstFrame) {
    TPtyOptions o;
    o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
    o.Cwd = Drive.string();
    o.NonBlocking = c.NonBlocking;
    o.Held = true;
    s = Start(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(WaitUnread([&] { return WaitingToWrite(s->Pid(), c.NonBlocking); }))
        << "the first frame never waited";
    ASSERT_TRUE(s->Signal(SIGSTOP));
  } else {
    s = StartDrawn(false, c.NonBlocking);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->Signal(SIGTSTP));
  }
  ASSERT_TRUE(WaitUnread([&] { return ProcessState(s->Pid()) == 'T'; })) << "not stopped";
  if (!c.FirstFrame) {
    ASSERT_TRUE(s->WaitUntil([&] { return !s->AltScreen(); })) << "not given back";
    s->HoldOutput(true);
  }
  ASSERT_TRUE(s->Signal(SIGCONT));
  ASSERT_TRUE(WaitUnread([&] {
    return !Pending(s->Pid(), SIGCONT) && WaitingToWrite(s->Pid(), c.NonBlocking, true);
  })) << "not continued, in state "
      << ProcessState(s->Pid());
  s->HoldOutput(false);
  EXPECT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  s->Pump(100);
  EXPECT_TRUE(s->AltScreen());
  EXPECT_FALSE(s->CursorVisible());
  EXPECT_NE(s->MouseMode(), 0);
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_TRUE(s->TermiosRestored());
  EXPECT_FALSE(s->AltScreen());
}

INSTANTIATE_TEST_SUITE_P(Cases, StalledTerminalRetake,
                         ::testing::Values(TRetakeCase{"FirstFrameStopped", true, false},
                                           TRetakeCase{"FirstFrameStoppedNonBlocking", true, true},
                                           TRetakeCase{"ContinuedHeld", false, false},
                                           TRetakeCase{"ContinuedHeldNonBlocking", false, true}),
                         [](const auto& test) { return std::string(test.param.Name); });

std::string CaseName(const ::testing::TestParamInfo<TStallCase>& info) {
  const TStallCase& c = info.param;
  return std::string(c.Setup ? "Setup" : "Verse") + (c.Stall == TStall::Held ? "Held" : "Unread") +
         sigabbrev_np(c.Sig) + (c.NonBlocking ? "NonBlocking" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StalledTerminal,
    ::testing::Values(TStallCase{false, TStall::Held, SIGTERM}, TStallCase{false, TStall::Held, SIGHUP},
                      TStallCase{false, TStall::Held, SIGINT}, TStallCase{false, TStall::Unread, SIGTERM},
                      TStallCase{false, TStall::Unread, SIGHUP}, TStallCase{false, TStall::Unread, SIGINT},
                      TStallCase{true, TStall::Held, SIGTERM}, TStallCase{true, TStall::Unread, SIGHUP},
                      TStallCase{false, TStall::Held, SIGTERM, true},
                      TStallCase{false, TStall::Unread, SIGHUP, true},
                      TStallCase{true, TStall::Held, SIGINT, true},
                      TStallCase{true, TStall::Unread, SIGTERM, true}),
    CaseName);

std::string DescriptionName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "NonBlocking" : "Blocking";
}

INSTANTIATE_TEST_SUITE_P(Descriptions, StalledTerminalEnd, ::testing::Bool(), DescriptionName);
INSTANTIATE_TEST_SUITE_P(Descriptions, StalledTerminalRelease, ::testing::Bool(), DescriptionName);

}  // namespace
