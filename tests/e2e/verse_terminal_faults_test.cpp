// Sorelt30 on hostile terminals: screens too small or very large, resizes in quick
// succession while a box is open, signals while a modal box is open, no standard
// input, terminals without colours. In every case the
// program does not crash, the terminal is given back as it was, the exit status is
// the one the event asks for, and the stored position is never lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

const char* const AltC =
    "\x1b"
    "c";

class VerseTerminalFault : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp"});
    InstallTwoVerses();
  }

  // Without the data file the program opens an error box while it starts, before
  // its event loop runs.
  void WithoutDataFile() { fs::remove(Program / "Sorelt30.dat"); }

  std::unique_ptr<TPtySession> Start(int w, int h, const std::string& term = "xterm-256color",
                                     std::vector<std::string> wrapper = {}) {
    TPtyOptions o;
    o.Width = w;
    o.Height = h;
    o.Argv = wrapper;
    o.Argv.push_back((Program / "Sorelt30.exe").string());
    o.Argv.push_back("\\SORELT30");
    o.Env = {{"SORELT_DRIVES", "C=" + Drive.string()}, {"TERM", term}};
    o.Cwd = Drive.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }

  static void ExpectEndedWithZero(TPtySession& s) {
    ASSERT_TRUE(s.WaitForExit(10000)) << s.ScreenText();
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.TermSignal(), 0);
    ExpectTerminalGivenBack(s);
  }

  // The settings file holds one of the values a run can leave, and no unfinished
  // replacement lies beside it.
  void ExpectSettings(const std::string& expected) {
    EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), expected);
    for (const auto& e : fs::directory_iterator(Program))
      EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
  }
};

// The program has taken the terminal over and drawn its first frame.
bool TakenOver(TPtySession& s) {
  return s.WaitUntil([&] { return s.AltScreen() && s.Output().size() > 40; });
}

TEST_F(VerseTerminalFault, ScreensOf1x1And20x5WithABoxOpenAndOf300x100Work) {
  const struct {
    int W, H;
    bool Box;
  } sizes[] = {{1, 1, true}, {20, 5, true}, {1, 1, false}, {20, 5, false}, {300, 100, false}};
  for (const auto& z : sizes) {
    SCOPED_TRACE(std::to_string(z.W) + "x" + std::to_string(z.H) + (z.Box ? " with the box" : ""));
    WriteFile(Program / "Sorelt30.ini", StartIni);
    if (z.Box) WithoutDataFile();
    auto s = Start(z.W, z.H);
    ASSERT_TRUE(s);
    ASSERT_TRUE(TakenOver(*s));
    if (z.W >= 20) {
      // The status line's Continue item fits from 20 columns on.
      ASSERT_TRUE(s->WaitForText("Continue", 10000, z.H - 1)) << s->ScreenText();
    }
    if (z.W >= 80) {
      ASSERT_TRUE(s->WaitForText("First verse.", 10000, 6)) << s->ScreenText();
      EXPECT_EQ(s->Cell(z.W - 1, 4).Cp437, 0xBB);  // the window spans the whole width
      EXPECT_EQ(s->Cell(0, z.H - 11).Cp437, 0xC8);
    }
    s->Pump(200);
    EXPECT_FALSE(s->Exited());
    if (z.Box) s->Send("\r");  // the box, too small to be seen, closes all the same
    s->Pump(100);
    s->Send(AltC);
    ExpectEndedWithZero(*s);
    ExpectSettings(z.Box ? StartIni : MovedOnIni);
    if (z.Box)
      WriteFile(Program / "Sorelt30.dat",
                Scramble("First verse.\r\n\r\nOne 1:1$") + Scramble("Second verse.$"));
  }
}

TEST_F(VerseTerminalFault, ResizesInQuickSuccessionWhileABoxIsOpenKeepItCentredAndWorking) {
  WithoutDataFile();
  auto s = Start(80, 25);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("File Sorelt30.dat Not Found.")) << s->ScreenText();
  const int sizes[][2] = {{40, 10}, {1, 1},    {300, 100}, {20, 5},  {2, 200},
                          {250, 3}, {120, 40}, {1, 1},     {100, 30}};
  // Each size is seen by the program: a resize that comes while the last one is
  // still being drawn is taken together with it.
  for (const auto& z : sizes) {
    s->Resize(z[0], z[1]);
    s->Pump(30);
  }
  // The box stands centred on the last screen: 40 x 9 on 100 x 30.
  ASSERT_TRUE(s->WaitUntil([&] { return s->Cell(30, 10).Cp437 == 0xC9 && s->Cell(69, 18).Cp437 == 0xBC; }))
      << s->ScreenText();
  EXPECT_NE(s->RowText(12).find("File Sorelt30.dat Not Found."), std::string::npos) << s->ScreenText();
  s->Send("\r");
  ASSERT_TRUE(s->WaitForText("Cannot Display Verse.", 10000, 6)) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Continue", 10000, 29)) << s->ScreenText();

  // Now a box of the event loop, the About box, through the same storm.
  s->Send("\x1bi");
  s->Send("a");
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
  for (const auto& z : sizes) {
    s->Resize(z[0], z[1]);
    s->Pump(30);
  }
  s->Resize(80, 25);
  // Back at 80 x 25 the About box is whole again, 45 x 16 and centred, with its text.
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->RowText(24).find("Continue") != std::string::npos && s->Cell(17, 4).Cp437 == 0xC9 &&
           s->Cell(61, 19).Cp437 == 0xBC &&
           s->ScreenText().find("Always Serving The Lord") != std::string::npos;
  })) << s->ScreenText();
  s->Send("\r");
  ASSERT_TRUE(
      s->WaitUntil([&] { return s->ScreenText().find("Always Serving The Lord") == std::string::npos; }));
  s->Send(AltC);
  ExpectEndedWithZero(*s);
  ExpectSettings(StartIni);
}

class VerseSignalInABox : public VerseTerminalFault, public ::testing::WithParamInterface<int> {};

TEST_P(VerseSignalInABox, EndsByTheSignalWithTheTerminalGivenBackAndThePositionKept) {
  const int sig = GetParam();
  // A box while the program starts: the position has not been moved on yet.
  {
    WithoutDataFile();
    auto s = Start(80, 25);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("File Sorelt30.dat Not Found.")) << s->ScreenText();
    ASSERT_TRUE(s->Signal(sig));
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->TermSignal(), sig);
    ExpectTerminalGivenBack(*s);
    ExpectSettings(StartIni);
  }
  // A box of the event loop: the position was moved on, and stays so.
  WriteFile(Program / "Sorelt30.dat", Scramble("First verse.\r\n\r\nOne 1:1$") + Scramble("Second verse.$"));
  auto s = Start(80, 25);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("First verse.", 10000, 6)) << s->ScreenText();
  s->Send(TPtySession::SgrMouse(0, 10, 8, true));  // a press on the window: the verse box
  s->Send(TPtySession::SgrMouse(0, 10, 8, false));
  ASSERT_TRUE(s->WaitForText("Love The Lord Almighty God,")) << s->ScreenText();
  ASSERT_TRUE(s->Signal(sig));
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->TermSignal(), sig);
  ExpectTerminalGivenBack(*s);
  ExpectSettings(MovedOnIni);
}

INSTANTIATE_TEST_SUITE_P(Signals, VerseSignalInABox, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

TEST_F(VerseTerminalFault, WithoutStandardInputItSaysSoAndTouchesNothing) {
  // Standard input closed, and standard input that is no terminal.
  const std::vector<std::vector<std::string>> wrappers = {
      {"/bin/sh", "-c", "exec \"$0\" \"$@\" <&-"},
      {"/bin/sh", "-c", "exec \"$0\" \"$@\" </dev/null"},
  };
  for (const auto& w : wrappers) {
    SCOPED_TRACE(w[2]);
    auto s = Start(80, 25, "xterm-256color", w);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 1);
    EXPECT_NE(s->ScreenText().find("This program needs a terminal to run in."), std::string::npos)
        << s->ScreenText();
    EXPECT_EQ(s->Output().find("\x1b[?1049h"), std::string::npos);  // never took the screen
    EXPECT_TRUE(s->TermiosRestored());
    ExpectSettings(StartIni);
  }
}

TEST_F(VerseTerminalFault, TerminalWithoutColoursShowsTheVerseInMonochrome) {
  WithoutDataFile();
  auto s = Start(80, 25, "vt100");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("File Sorelt30.dat Not Found.")) << s->ScreenText();
  s->Send("\r");
  ASSERT_TRUE(s->WaitForText("Cannot Display Verse.", 10000, 6)) << s->ScreenText();
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  // No colour anywhere: only the terminal's own, with reverse, bold and underline.
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 80; ++x) {
      const TPtyCell c = s->Cell(x, y);
      ASSERT_TRUE(c.Fg == 7 && c.Bg == 0) << "colour at " << x << "," << y;
    }
  s->Send(AltC);
  ExpectEndedWithZero(*s);
  ExpectSettings(StartIni);
}

}  // namespace
