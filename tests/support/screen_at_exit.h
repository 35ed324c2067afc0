#pragma once
// What a host command run on a pseudo-terminal left on the screen, for the tests of
// what a login prints.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_harness.h"

// The screen's text once o.Argv has ended with status 0: its rows without trailing
// blanks, blank rows left out.
inline std::string ScreenAtExit(const TPtyOptions& o) {
  std::string error;
  auto s = TPtySession::Start(o, &error);
  EXPECT_NE(s, nullptr) << error;
  if (!s) return "<not started>";
  EXPECT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  std::string text;
  for (int y = 0; y < s->Height(); ++y) {
    std::string r = s->RowText(y);
    r.erase(r.find_last_not_of(' ') + 1);
    if (!r.empty()) text += r + "\n";
  }
  return text;
}

// How many times the start-up file's SAY.COM said "SAID one" on a screen.
inline int Said(const std::string& screen) {
  int n = 0;
  for (std::size_t at = screen.find("SAID one"); at != std::string::npos;
       at = screen.find("SAID one", at + 1))
    ++n;
  return n;
}
