// The screen test fixture's guard: a script whose checks are never reached fails the
// test, whether the terminal went with its application or is still waiting for one.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace {

class ScriptGuard : public TScreenTest {};

TEST_F(ScriptGuard, CheckAfterTheProgramEndedFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        {
          TTestApp app;
          Term->PushKey(kbAltX);  // ends the event loop before the check
          Check([] {});
          app.Run();
          app.Done();
        }
        ExpectScriptsUsed();
      },
      "a terminal went with its script not all used");
  EXPECT_EQ(Checks, 0);
}

TEST_F(ScriptGuard, ScriptOfATerminalNoProgramTookFailsTheTest) {
  Term->PushKey(kbAltX);
  EXPECT_NONFATAL_FAILURE(ExpectScriptsUsed(), "the script was not all used");
  // Uses the script up, so that the test itself ends clean.
  TTestApp app;
  app.Run();
  app.Done();
}

TEST_F(ScriptGuard, ScriptUsedUpPassesAndItsChecksRan) {
  TTestApp app;
  Check([&] { EXPECT_TRUE(Term->Find("Alt-X")); });
  Term->PushKey(kbAltX);
  app.Run();
  app.Done();
  EXPECT_EQ(Checks, 1);
}

}  // namespace
