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
// event loop ends early, the rest of the script, checks included, is never used. So
// the fixture fails the test when a terminal it installed still holds script steps,
// whether the terminal has gone with its application or is still there at the end.
// SetUp installs an 80 x 25 colour terminal; Install replaces it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <utility>

#include "support/memory_screen.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

// What became of the scripts of the terminals of one test. Shared with the terminals,
// which may outlive the fixture when no application took them.
struct TScriptLedger {
  std::set<const TMemoryTerminal*> Live;
  int LeftUnused = 0;  // terminals that went with steps not taken
};

// A memory terminal (or one derived from it) that tells the ledger how its script
// ended when it goes.
template <class TBase>
class TLedgerTerminal final : public TBase {
 public:
  template <class... TArgs>
  explicit TLedgerTerminal(std::shared_ptr<TScriptLedger> ledger, TArgs&&... args)
      : TBase(std::forward<TArgs>(args)...), Ledger(std::move(ledger)) {
    Ledger->Live.insert(this);
  }
  ~TLedgerTerminal() override {
    Ledger->Live.erase(this);
    if (!this->ScriptEmpty()) ++Ledger->LeftUnused;
  }
  TLedgerTerminal(const TLedgerTerminal&) = delete;
  TLedgerTerminal& operator=(const TLedgerTerminal&) = delete;

 private:
  std::shared_ptr<TScriptLedger> Ledger;
};

// The plain test application, ready to run.
class TTestApp : public TApplication {
 public:
  TTestApp() { InitApplication(); }
};

class TScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Install(80, 25); }
  void TearDown() override { ExpectScriptsUsed(); }

  // Makes a terminal of type TTerm (a TMemoryTerminal) the next application's, and
  // the fixture's Term.
  template <class TTerm = TMemoryTerminal>
  TTerm* Install(int width, int height, int screenMode = apColor) {
    auto term = std::make_unique<TLedgerTerminal<TTerm>>(Ledger, width, height, screenMode);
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

  // Fails the test for every installed terminal whose script was not all used; a
  // test may call it early, e.g. before its application goes.
  void ExpectScriptsUsed() {
    for (const TMemoryTerminal* t : Ledger->Live)
      EXPECT_TRUE(t->ScriptEmpty()) << "the script was not all used: the program stopped taking input early\n"
                                    << Screen(t);
    EXPECT_EQ(Ledger->LeftUnused, 0) << "a terminal went with its script not all used: the program stopped "
                                        "taking input early";
    Ledger->LeftUnused = 0;
  }

  TMemoryTerminal* Term = nullptr;
  int Checks = 0;  // the checks that ran

 private:
  std::shared_ptr<TScriptLedger> Ledger = std::make_shared<TScriptLedger>();
};
