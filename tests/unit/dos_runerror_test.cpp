/*
 * Checks that a run-time error calls the installed hook, then prints its number, place and text to
 * stderr and exits with that number, and that the clock's fields stay in range.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "dos/runerror.h"
#include "dos/system.h"

namespace {

void RestoreScreen() { std::fputs("screen given back\n", stderr); }

TEST(DosRunErrorDeathTest, GivesTheScreenBackReportsAndExitsWithTheNumber) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  dos::SetRunErrorHook(RestoreScreen);
  EXPECT_EXIT(dos::RunError(3, "C:\\SORELT30"), ::testing::ExitedWithCode(3),
              "screen given back\nRuntime error 3 at C:\\\\SORELT30: path not found\\.");
  EXPECT_EXIT(dos::RunError(15, "Q:\\X"), ::testing::ExitedWithCode(15),
              "Runtime error 15 at Q:\\\\X: invalid drive");
  // Without a hook the report must be the first output, which the ^ in the patterns below checks.
  dos::SetRunErrorHook(nullptr);
  EXPECT_EXIT(dos::RunError(101), ::testing::ExitedWithCode(101),
              "^Runtime error 101 at Z:.*: disk write error");
  EXPECT_EXIT(dos::RunError(203), ::testing::ExitedWithCode(203),
              "^Runtime error 203 at Z:.*: heap overflow\\.");
  EXPECT_EXIT(dos::RunErrorWithDetail(8, "C:\\X", "what ran out"), ::testing::ExitedWithCode(8),
              "^Runtime error 8 at C:\\\\X: not enough memory \\(what ran out\\)\\.\n$");
}

TEST(DosTime, GetTimeGivesAValidTimeOfDay) {
  // Each start value is out of range, so a field left unset fails; hund needs 999 because 99 would
  // pass.
  std::uint16_t h = 99, m = 99, s = 99, hund = 999;
  dos::GetTime(h, m, s, hund);
  EXPECT_LT(h, 24);
  EXPECT_LT(m, 60);
  EXPECT_LT(s, 60);
  EXPECT_LT(hund, 100);
}

}  // namespace
