#pragma once
// Checks on a program running on a pseudo-terminal; a failure shows the screen.
#include <gtest/gtest.h>

#include <string_view>

#include "support/pty_harness.h"

// Waits for the text to show.
inline bool See(TPtySession& s, std::string_view text, int timeoutMs = 10000) {
  const bool seen = s.WaitForText(text, timeoutMs);
  if (!seen) ADD_FAILURE() << "not seen: " << text << "\n" << s.ScreenText();
  return seen;
}

// Waits for the text to go.
inline bool Gone(TPtySession& s, std::string_view text) {
  const bool gone = s.WaitUntil([&] { return s.ScreenText().find(text) == std::string_view::npos; });
  if (!gone) ADD_FAILURE() << "still there: " << text << "\n" << s.ScreenText();
  return gone;
}

// The terminal is as the program found it: main screen, cursor shown, no mouse
// reports, the line settings it had.
inline void ExpectTerminalGivenBack(const TPtySession& s) {
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_EQ(s.MouseMode(), 0);
  EXPECT_TRUE(s.TermiosRestored());
}
