// The script guard: a hook on the memory terminal's life and a test listener, set up
// when the test binary starts, before any test runs.
#include "support/script_guard.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "support/memory_screen.h"

namespace script_guard {
namespace {

// The terminals of the running test that are still there, and the fixtures alive.
// A terminal is made and goes on whichever thread the test uses, so they share a lock.
struct TState {
  std::mutex Lock;
  std::set<const TMemoryTerminal*> Live;
  int Fixtures = 0;
};

TState& State() {
  static TState state;
  return state;
}

// A test that skipped itself part way leaves its script where it stopped; only its
// skip counts.
bool TestSkipped() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info && info->result()->Skipped();
}

std::string Steps(const TMemoryTerminal& terminal) {
  return std::to_string(terminal.ScriptSteps()) + (terminal.ScriptSteps() == 1 ? " step" : " steps");
}

void Made(const TMemoryTerminal& terminal) {
  bool inFixture = false;
  {
    std::lock_guard<std::mutex> hold(State().Lock);
    State().Live.insert(&terminal);
    inFixture = State().Fixtures > 0;
  }
  if (!inFixture)
    ADD_FAILURE() << "a memory terminal was made outside the screen test fixture: a test that runs an "
                     "application on it derives its fixture from TScreenTest (support/app_fixture.h), in "
                     "tests/screen";
}

void Gone(const TMemoryTerminal& terminal) {
  {
    std::lock_guard<std::mutex> hold(State().Lock);
    // One of an earlier test, already answered for at that test's end.
    if (State().Live.erase(&terminal) == 0) return;
  }
  if (!terminal.ScriptEmpty() && !TestSkipped())
    ADD_FAILURE() << "a terminal went with its script not all used (" << Steps(terminal)
                  << " left): the program stopped taking input early\n"
                  << Screen(&terminal);
}

class TGuardListener : public ::testing::EmptyTestEventListener {
 public:
  // Runs while the test is still the current one, so its failures are the test's.
  void OnTestEnd(const ::testing::TestInfo&) override {
    ExpectScriptsUsed();
    std::lock_guard<std::mutex> hold(State().Lock);
    State().Live.clear();
  }
};

[[maybe_unused]] const bool gSetUp = [] {
  TMemoryTerminal::Watch = {Made, Gone};
  ::testing::UnitTest::GetInstance()->listeners().Append(new TGuardListener);
  return true;
}();

}  // namespace

void EnterFixture() {
  std::lock_guard<std::mutex> hold(State().Lock);
  ++State().Fixtures;
}

void LeaveFixture() {
  std::lock_guard<std::mutex> hold(State().Lock);
  --State().Fixtures;
}

void ExpectScriptsUsed() {
  if (TestSkipped()) return;
  std::set<const TMemoryTerminal*> live;
  {
    std::lock_guard<std::mutex> hold(State().Lock);
    live = State().Live;
  }
  for (const TMemoryTerminal* t : live)
    if (!t->ScriptEmpty())
      ADD_FAILURE() << "the script was not all used (" << Steps(*t)
                    << " left): the program stopped taking input early\n"
                    << Screen(t);
}

}  // namespace script_guard
