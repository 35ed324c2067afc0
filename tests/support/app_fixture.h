#pragma once
// The fixture of every screen test that scripts events on the memory terminal.
//
//   class MyScreen : public TScreenTest {};
//   TEST_F(MyScreen, ...) {
//     Install(80, 25);            // the terminal the next application takes
//     TMyApp app;
//     Term->PushKey(kbAltO);
//     Check([&] { EXPECT_EQ(Term->Text(0, 0, 5), " File"); });
//     Term->PushKey(kbAltX);
//     app.Run();
//   }
//
// A check scripted as an action runs only if the application gets that far: when its
// event loop ends early, the rest of the script, checks included, is never used. The
// script guard (support/script_guard.h) fails the test then, for every memory terminal
// made while the fixture stands, however it was installed; one made outside any
// fixture fails the test as well. SetUp installs an 80 x 25 colour terminal; Install
// replaces it. A terminal no application took goes with the fixture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/memory_screen.h"
#include "support/script_guard.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

// The plain test application, ready to run.
class TTestApp : public TApplication {
 public:
  TTestApp() { InitApplication(); }
};

class TScreenTest : public ::testing::Test {
 protected:
  TScreenTest() { script_guard::EnterFixture(); }
  ~TScreenTest() override {
    TProgram::UseTerminal(nullptr);
    script_guard::LeaveFixture();
  }
  TScreenTest(const TScreenTest&) = delete;
  TScreenTest& operator=(const TScreenTest&) = delete;

  void SetUp() override { Install(80, 25); }

  // Makes a terminal of type TTerm (a TMemoryTerminal) the next application's, and
  // the fixture's Term.
  template <class TTerm = TMemoryTerminal>
  TTerm* Install(int width, int height, int screenMode = apColor) {
    auto term = std::make_unique<TTerm>(width, height, screenMode);
    TTerm* raw = term.get();
    TProgram::UseTerminal(std::move(term));
    Term = raw;
    return raw;
  }

  // Runs f at the point of the script reached next; a failure in it shows the screen.
  void Check(std::function<void()> f) {
    TMemoryTerminal* term = Term;
    Term->PushAction([this, term, f = std::move(f)] {
      ++Checks;
      const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
      const int before = result->total_part_count();
      f();
      if (result->total_part_count() != before) ADD_FAILURE() << Screen(term);
    });
  }

  // Fails the test for every terminal still there whose script was not all used; the
  // guard does it at the end of the test, and a test may call it early.
  void ExpectScriptsUsed() { script_guard::ExpectScriptsUsed(); }

  TMemoryTerminal* Term = nullptr;
  int Checks = 0;  // the checks that ran
};
