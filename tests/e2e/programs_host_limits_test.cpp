// The programs under the host's limits, on a pseudo-terminal: too few descriptors
// free or too small a stack is told as a run-time error before the screen is taken,
// and a fault while they run is told after the terminal is given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace {

// The sanitizer build's programs are linked dynamically: its loader needs a
// descriptor of its own before the program's first line runs.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LoaderNeedsADescriptor = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool LoaderNeedsADescriptor = true;
#else
constexpr bool LoaderNeedsADescriptor = false;
#endif
#else
constexpr bool LoaderNeedsADescriptor = false;
#endif

// The smallest stack limit under which the program reaches its first line: the
// sanitizer's own start needs more.
constexpr unsigned long SmallestStackKb = LoaderNeedsADescriptor ? 32 : 16;

class HostLimits : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallTwoVerses();
  }

  // Sorelt30 as its start line runs it, or setup in its source folder, on a screen
  // wide enough for a report on one row.
  std::unique_ptr<TPtySession> StartProgram(bool setup, std::vector<std::pair<int, unsigned long>> limits,
                                            std::vector<std::pair<int, unsigned long>> softLimits = {}) {
    TPtyOptions o;
    o.Width = 160;
    o.Limits = std::move(limits);
    o.SoftLimits = std::move(softLimits);
    o.Limits.emplace_back(RLIMIT_CORE, 0);
    // A sanitizer's own fault handler would report instead of the program's.
    o.Env = {{"ASAN_OPTIONS",
              SanitizerOptionsWith("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0")}};
    if (setup) {
      o.Argv = {SETUP_EXE};
      o.Cwd = Source.string();
    } else {
      o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
    }
    return Start(o);
  }

  static bool Shown(TPtySession& s, bool setup) {
    return setup ? s.WaitForText("Always Serving The Lord") : s.WaitForText("First verse.", 10000, 6);
  }

  // The program shows its first screen and ends as the user ends it: setup's About
  // box closed, then Alt+X; Sorelt30's Alt+C.
  void ExpectRunsAndEnds(bool setup, std::vector<std::pair<int, unsigned long>> limits,
                         std::vector<std::pair<int, unsigned long>> softLimits = {}) {
    auto s = StartProgram(setup, std::move(limits), std::move(softLimits));
    ASSERT_TRUE(s);
    ASSERT_TRUE(Shown(*s, setup)) << s->ScreenText();
    if (setup) s->Send("\r");
    s->Send(setup ? "\x1b"
                    "x"
                  : "\x1b"
                    "c");  // Alt+X, Alt+C
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    ExpectTerminalGivenBack(*s);
  }

  // The report is the only text on the screen, which the program never took.
  static void ExpectRefusedWith(TPtySession& s, int code, const std::string& text) {
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), code) << s.ScreenText();
    EXPECT_EQ(s.Output().find("\x1b[?1049h"), std::string::npos) << "took the screen";
    EXPECT_TRUE(s.TermiosRestored());
    const std::string row = s.RowText(0);
    EXPECT_EQ(row.rfind("Runtime error " + std::to_string(code) + " at ", 0), 0u) << s.ScreenText();
    EXPECT_NE(row.find(text), std::string::npos) << s.ScreenText();
    EXPECT_EQ(s.RowText(1).find_first_not_of(' '), std::string::npos) << s.ScreenText();
  }
};

// Each needs five descriptors besides the standard three: with fewer it stops with
// run-time error 4 before it reads a file (the rotation does not move) or takes the
// screen; with eight it runs.
TEST_F(HostLimits, TooFewDescriptorsIsRunTimeError4BeforeAnythingHappens) {
  for (const bool setup : {false, true}) {
    for (const unsigned long limit : {3ul, 4ul, 5ul, 7ul}) {
      if (limit == 3 && LoaderNeedsADescriptor) continue;
      SCOPED_TRACE((setup ? "setup, ulimit -n " : "Sorelt30, ulimit -n ") + std::to_string(limit));
      auto s = StartProgram(setup, {{RLIMIT_NOFILE, limit}});
      ASSERT_TRUE(s);
      ExpectRefusedWith(*s, 4,
                        ": too many open files (ulimit -n is " + std::to_string(limit) +
                            " with 3 open; this program needs 8).");
      if (!setup) {
        EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
      }
    }
    SCOPED_TRACE(setup ? "setup, ulimit -n 8" : "Sorelt30, ulimit -n 8");
    ExpectRunsAndEnds(setup, {{RLIMIT_NOFILE, 8}});
  }
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), MovedOnIni);
}

// A soft descriptor limit below the three already open, or just above them, is
// raised to what the program needs where the hard limit allows, and the program runs
// through its first screen; where the hard limit is too low, the report names what
// the program needs counting the three open ones.
TEST_F(HostLimits, ASoftDescriptorLimitBelowTheOpenOnesIsRaisedToTheNeed) {
  for (const bool setup : {false, true}) {
    for (const unsigned long soft : {0ul, 1ul, 2ul, 4ul}) {
      if (soft < 3 && LoaderNeedsADescriptor) continue;
      SCOPED_TRACE((setup ? "setup, ulimit -Sn " : "Sorelt30, ulimit -Sn ") + std::to_string(soft));
      WriteFile(Program / "Sorelt30.ini", StartIni);
      ExpectRunsAndEnds(setup, {{RLIMIT_NOFILE, 64}}, {{RLIMIT_NOFILE, soft}});
    }
    for (const unsigned long soft : {0ul, 4ul}) {
      if (soft < 3 && LoaderNeedsADescriptor) continue;
      SCOPED_TRACE((setup ? "setup, ulimit -Hn 7, -Sn " : "Sorelt30, ulimit -Hn 7, -Sn ") +
                   std::to_string(soft));
      auto s = StartProgram(setup, {{RLIMIT_NOFILE, 7}}, {{RLIMIT_NOFILE, soft}});
      ASSERT_TRUE(s);
      ExpectRefusedWith(*s, 4,
                        ": too many open files (ulimit -n is " + std::to_string(soft) +
                            " with 3 open; this program needs 8).");
    }
  }
}

// A stack limit too small for the program (it would fail in the terminal's set-up)
// is run-time error 8, naming the limit and the need, down to limits that leave too
// little room for the report itself; with 8 MB, a usual default, it runs.
TEST_F(HostLimits, TooSmallAStackIsRunTimeError8NamingTheLimit) {
  for (const bool setup : {false, true}) {
    for (const unsigned long kb : {SmallestStackKb, 64ul, 96ul, 200ul}) {
      SCOPED_TRACE((setup ? "setup, ulimit -s " : "Sorelt30, ulimit -s ") + std::to_string(kb));
      auto s = StartProgram(setup, {{RLIMIT_STACK, kb * 1024}});
      ASSERT_TRUE(s);
      ExpectRefusedWith(
          *s, 8, ": not enough memory (ulimit -s is " + std::to_string(kb) + " KB; this program needs ");
      EXPECT_NE(s->RowText(0).find(" KB)."), std::string::npos) << s->ScreenText();
      if (!setup) {
        EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
      }
    }
    SCOPED_TRACE(setup ? "setup, ulimit -s 8192" : "Sorelt30, ulimit -s 8192");
    ExpectRunsAndEnds(setup, {{RLIMIT_STACK, 8192 * 1024}});
  }
}

// A fault while the program runs (here sent, as a crash would raise it): the
// terminal is given back, a line says what ended the program, and the fault ends it.
TEST_F(HostLimits, AFaultIsToldOnTheGivenBackTerminal) {
  const struct {
    int Sig;
    const char* Text;
  } faults[] = {{SIGSEGV, "ended by a segmentation fault"},
                {SIGBUS, "ended by a bus error"},
                {SIGFPE, "ended by an arithmetic fault"},
                {SIGILL, "ended by an illegal instruction"}};
  for (const bool setup : {false, true}) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(setup ? "setup, " : "Sorelt30, ") + sigabbrev_np(f.Sig));
      WriteFile(Program / "Sorelt30.ini", StartIni);
      auto s = StartProgram(setup, {});
      ASSERT_TRUE(s);
      ASSERT_TRUE(Shown(*s, setup)) << s->ScreenText();
      ASSERT_TRUE(s->Signal(f.Sig));
      ASSERT_TRUE(s->WaitForExit());
      EXPECT_EQ(s->TermSignal(), f.Sig);
      ExpectTerminalGivenBack(*s);
      EXPECT_NE(s->ScreenText().find(std::string(setup ? "setup: " : "Sorelt30: ") + f.Text),
                std::string::npos)
          << s->ScreenText();
    }
  }
}

}  // namespace
