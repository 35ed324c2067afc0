// A verse the screen was too small to show whole is not used up unseen: once the
// program has given the terminal back, it stands on the shell's screen as plain
// text, the cursor under it for the next prompt. A verse shown whole, at any moment
// of the run, is not written again.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace {

const char* const AltC =
    "\x1b"
    "c";

class VerseUnseenRecordTest : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    WriteFile(Program / "Sorelt30.dat",
              Scramble("Blessed are the meek:\r\nfor they shall inherit the earth.\r\n\r\n"
                       "Matthew 5:5$") +
                  Scramble("Next.$"));
  }

  // Runs the program to its end by Alt+C, once `ready` holds.
  void RunToEnd(TPtySession& s, const std::function<bool()>& ready) {
    ASSERT_TRUE(s.WaitUntil(ready)) << s.ScreenText();
    s.Send(AltC);
    ASSERT_TRUE(s.WaitForExit()) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    ExpectTerminalGivenBack(s);
  }

  static bool Showing(TPtySession& s) {
    return s.AltScreen() && s.ScreenText().find("Continue") != std::string::npos;
  }
};

TEST_F(VerseUnseenRecordTest, ASmallScreenGetsTheVerseAfterTheTerminalIsGivenBack) {
  auto s = StartVerse(40, 12);
  ASSERT_TRUE(s);
  RunToEnd(*s, [&] { return Showing(*s); });
  // The shell's screen (the main one) holds the verse from its top, in lines of the
  // terminal's width, and the cursor stands at the start of the line under it.
  EXPECT_EQ(s->RowText(0), "Blessed are the meek:                   ");
  EXPECT_EQ(s->RowText(1), "for they shall inherit the earth.       ");
  EXPECT_EQ(s->RowText(2), std::string(40, ' '));
  EXPECT_EQ(s->RowText(3), "Matthew 5:5                             ");
  EXPECT_EQ(s->CursorY(), 4);
  EXPECT_EQ(s->CursorX(), 0);
  // It was used: the next start shows the next verse.
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), "verse line = 0000000072\r\n");
}

TEST_F(VerseUnseenRecordTest, AVerseShownWholeIsNotWrittenAgain) {
  auto s = StartVerse(80, 25);
  ASSERT_TRUE(s);
  RunToEnd(*s, [&] { return Showing(*s) && s->ScreenText().find("Matthew 5:5") != std::string::npos; });
  EXPECT_EQ(s->ScreenText().find("meek"), std::string::npos) << s->ScreenText();
  EXPECT_EQ(s->CursorY(), 0);
}

TEST_F(VerseUnseenRecordTest, AVerseShownWholeAtSomeMomentOfTheRunCountsAsSeen) {
  // Small, then large enough: seen.
  auto grown = StartVerse(40, 12);
  ASSERT_TRUE(grown);
  ASSERT_TRUE(grown->WaitUntil([&] { return Showing(*grown); }));
  grown->Resize(80, 25);
  RunToEnd(*grown, [&] { return grown->ScreenText().find("Matthew 5:5") != std::string::npos; });
  EXPECT_EQ(grown->ScreenText().find("meek"), std::string::npos) << grown->ScreenText();

  // Large enough, then small: seen too.
  WriteFile(Program / "Sorelt30.ini", StartIni);
  auto shrunk = StartVerse(80, 25);
  ASSERT_TRUE(shrunk);
  ASSERT_TRUE(
      shrunk->WaitUntil([&] { return shrunk->ScreenText().find("Matthew 5:5") != std::string::npos; }));
  shrunk->Resize(40, 12);
  RunToEnd(*shrunk, [&] { return shrunk->ScreenText().find("Matthew 5:5") == std::string::npos; });
  EXPECT_EQ(shrunk->ScreenText().find("meek"), std::string::npos) << shrunk->ScreenText();
}

TEST_F(VerseUnseenRecordTest, TheFailurePanelIsNotWritten) {
  WriteFile(Program / "Sorelt30.dat", Scramble("no terminator at all"));
  auto s = StartVerse(40, 12);
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "Error Found In File"));
  s->Send("\r");
  RunToEnd(*s, [&] { return s->ScreenText().find("Error Found") == std::string::npos; });
  EXPECT_EQ(s->CursorY(), 0);
  EXPECT_EQ(s->ScreenText().find_first_not_of(" \n"), std::string::npos) << s->ScreenText();
}

}  // namespace
