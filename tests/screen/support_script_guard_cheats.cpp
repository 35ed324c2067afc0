// Screen tests that leave a scripted step unused, or run outside the screen test
// fixture, each in its own way of installing the terminal. Every one of them must
// fail, but the one that skips itself: support_script_guard_test runs them one at a
// time and reads how they ended. They are never run on their own.
#include <gtest/gtest.h>

#include <memory>

#include "support/app_fixture.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace {

// Ends the program with Alt-X, then scripts a check it never reaches.
void RunPastTheEnd(TMemoryTerminal* term) {
  TTestApp app;
  term->PushKey(kbAltX);
  term->PushAction([] { ADD_FAILURE() << "a check after the end of the program ran"; });
  app.Run();
  app.Done();
}

class OnTheFixture : public TScreenTest {};

TEST_F(OnTheFixture, ItsOwnTerminal) { RunPastTheEnd(Term); }

TEST_F(OnTheFixture, MemoryTerminalInstall) { RunPastTheEnd(TMemoryTerminal::Install(80, 25)); }

TEST_F(OnTheFixture, UseTerminal) {
  auto term = std::make_unique<TMemoryTerminal>(80, 25);
  TMemoryTerminal* raw = term.get();
  TProgram::UseTerminal(std::move(term));
  RunPastTheEnd(raw);
}

TEST_F(OnTheFixture, TerminalNoProgramTook) { Term->PushKey(kbAltX); }

// A test that finds it cannot run here leaves its script where it stopped: it is
// skipped, not failed.
TEST_F(OnTheFixture, SkippedPartWay) {
  TTestApp app;
  Term->PushKey(kbAltX);
  GTEST_SKIP() << "cannot run here";
}

// A fixture of its own, spelt without the leading "::".
class OnAFixtureOfItsOwn : public testing::Test {};

TEST_F(OnAFixtureOfItsOwn, UseTerminal) {
  auto term = std::make_unique<TMemoryTerminal>(80, 25);
  TMemoryTerminal* raw = term.get();
  TProgram::UseTerminal(std::move(term));
  RunPastTheEnd(raw);
}

TEST(WithoutAFixture, ScriptAllUsed) {
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  TTestApp app;
  term->PushKey(kbAltX);
  app.Run();
  app.Done();
}

TEST(WithoutAFixture, TerminalNoProgramTook) { TMemoryTerminal::Install(80, 25)->PushKey(kbAltX); }

}  // namespace
