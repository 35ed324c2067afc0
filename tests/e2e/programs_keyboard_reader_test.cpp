// Both programs on a pseudo-terminal as a keyboard without a Meta key and a screen
// reader meet them: Esc and then a letter typed by hand is Alt with that letter, a
// function key split over a slow link is still that key, and the hidden cursor rests
// where the reading should start, not beside the clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"

namespace {

class KeyboardReader : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp"});
  }

  // The verse program at 80 x 25 with its verse shown.
  std::unique_ptr<TPtySession> Verse() {
    auto s = StartVerse();
    if (s && !(s->WaitForText("A verse.", 10000, 6) && s->WaitForText("Continue", 10000, 24)))
      ADD_FAILURE() << s->ScreenText();
    return s;
  }

  // Esc, then `then` as typed by a hand or sent by a slow link `ms` later.
  static void EscThen(TPtySession& s, int ms, const std::string& then) {
    s.Send("\x1b");
    s.Pump(ms);
    s.Send(then);
  }

  // The program still runs and reads keys: F1 opens its help, Esc closes it.
  static void ExpectStillRunning(TPtySession& s) {
    s.Send("\x1bOP");
    ASSERT_TRUE(See(s, "The verse window"));
    s.Send("\x1b");
    ASSERT_TRUE(Gone(s, "The verse window"));
  }

  static void ExpectEnded(TPtySession& s) {
    ASSERT_TRUE(s.WaitForExit(10000)) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    ExpectTerminalGivenBack(s);
  }
};

TEST_F(KeyboardReader, VerseProgramLeftByEscThenCTypedByHand) {
  auto s = Verse();
  ASSERT_TRUE(s);
  EscThen(*s, 400, "C");
  ExpectEnded(*s);
}

TEST_F(KeyboardReader, ALetterMoreThanASecondAfterTheEscIsOnlyALetter) {
  auto s = Verse();
  ASSERT_TRUE(s);
  EscThen(*s, 1500, "c");
  s->Pump(200);
  EXPECT_FALSE(s->Exited());
  ExpectStillRunning(*s);
  s->Send(
      "\x1b"
      "c");
  ExpectEnded(*s);
}

TEST_F(KeyboardReader, AfterAnEscThatClosedABoxALetterIsOnlyALetter) {
  auto s = Verse();
  ASSERT_TRUE(s);
  s->Send(TPtySession::SgrMouse(0, 40, 10, true) + TPtySession::SgrMouse(0, 40, 10, false));
  ASSERT_TRUE(See(*s, "Love The Lord"));
  EscThen(*s, 400, "c");
  ASSERT_TRUE(Gone(*s, "Love The Lord"));
  ExpectStillRunning(*s);
  EscThen(*s, 400, "c");
  ExpectEnded(*s);
}

TEST_F(KeyboardReader, F1SplitOverASlowLinkOpensTheHelp) {
  auto s = Verse();
  ASSERT_TRUE(s);
  EscThen(*s, 300, "OP");
  ASSERT_TRUE(See(*s, "The verse window"));
  // The help window at column 15, row 3: the cursor rests on its text's first cell.
  EXPECT_EQ(s->CursorX(), 17);
  EXPECT_EQ(s->CursorY(), 4);
  EXPECT_FALSE(s->CursorVisible());
  s->Send("\x1b");
  ASSERT_TRUE(Gone(*s, "The verse window"));
  EscThen(*s, 300, "c");
  ExpectEnded(*s);
}

TEST_F(KeyboardReader, HiddenCursorRestsOnTheVerseWhileTheClockTicks) {
  auto s = Verse();
  ASSERT_TRUE(s);
  // The text area starts at column 1, row 5; the verse at its column 1, row 1.
  EXPECT_EQ(s->RowCp437(6).substr(0, 10), "\xBA A verse.");
  for (int tick = 0; tick < 2; ++tick) {
    const std::string clock = s->RowCp437(0).substr(71, 8);
    ASSERT_TRUE(s->WaitUntil([&] { return s->RowCp437(0).substr(71, 8) != clock; }, 5000)) << s->ScreenText();
    s->Pump(50);
    EXPECT_EQ(s->CursorX(), 2) << "after the clock showed " << s->RowCp437(0).substr(71, 8);
    EXPECT_EQ(s->CursorY(), 6);
    EXPECT_FALSE(s->CursorVisible());
  }
  s->Send(
      "\x1b"
      "c");
  ExpectEnded(*s);
}

TEST_F(KeyboardReader, SetupOnItsButtonsAndLeftByEscThenXTypedByHand) {
  auto s = StartSetup();
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "Always Serving The Lord"));
  // The About box at column 17, row 4: its OK button at column 33 of row 17.
  EXPECT_EQ(s->CursorX(), 33);
  EXPECT_EQ(s->CursorY(), 17);
  EXPECT_FALSE(s->CursorVisible());
  EscThen(*s, 400, "x");  // the Esc closes the box: the x is only an x
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  s->Send(
      "\x1b"
      "i");
  ASSERT_TRUE(See(*s, "Installation Menu"));
  // The drive line shows the cursor at its text's end; the OK button, two Tabs on,
  // hides it on its first cell.
  EXPECT_EQ(s->CursorX(), 34);
  EXPECT_EQ(s->CursorY(), 10);
  EXPECT_TRUE(s->CursorVisible());
  s->Send("\t\t");
  EXPECT_TRUE(s->WaitUntil([&] { return !s->CursorVisible(); })) << s->ScreenText();
  EXPECT_EQ(s->CursorX(), 25);
  EXPECT_EQ(s->CursorY(), 15);
  s->Send("\x1b");
  ASSERT_TRUE(Gone(*s, "Installation Menu"));
  EXPECT_FALSE(s->Exited());
  EscThen(*s, 400, "x");
  ExpectEnded(*s);
}

}  // namespace
