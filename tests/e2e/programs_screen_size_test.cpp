// Both programs on pseudo-terminals wider than a thousand columns, at start and after
// resizes: every row is drawn to its last column, and the programs go on and end
// normally (the sanitizer build runs them too).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shared/banner.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace fs = std::filesystem;

namespace {

class WideScreenE2E : public TProgramFolderTest {
 protected:
  // The first cell of row y, from column `from` on, that is not the banner in blue on
  // light grey; -1 when there is none.
  static int FirstNonBanner(const TPtySession& s, int y, int from = 0) {
    for (int x = from; x < s.Width(); ++x) {
      const TPtyCell c = s.Cell(x, y);
      if (c.Cp437 !=
              static_cast<unsigned char>(BannerText[static_cast<std::size_t>(x + y) % BannerText.size()]) ||
          c.Attr() != 0x71)
        return x;
    }
    return -1;
  }

  // The verse program's screen at its present size: banner rows whole, the window's
  // corners at columns 0 and W - 1, the colour strip's blanks to the last column.
  static void ExpectVerseScreen(TPtySession& s) {
    const int w = s.Width(), h = s.Height();
    // A frame this wide comes in many reads: wait for its last row's text too.
    ASSERT_TRUE(s.WaitUntil([&] {
      return s.Cell(w - 1, 4).Cp437 == 0xBB && s.Cell(w - 1, h - 11).Cp437 == 0xBC &&
             s.RowCp437(h - 1).substr(static_cast<std::size_t>(w / 2 - 6), 12) == "  Continue  " &&
             FirstNonBanner(s, h - 2) == -1;
    })) << w
        << "x" << h << "\n"
        << s.RowText(4);
    for (int y : {1, 3, h - 9, h - 2}) EXPECT_EQ(FirstNonBanner(s, y), -1) << "row " << y << " at " << w;
    EXPECT_EQ(s.Cell(0, 4).Cp437, 0xC9);
    EXPECT_EQ(s.Cell(0, h - 11).Cp437, 0xC8);
    EXPECT_EQ(s.Cell(w - 2, 4).Cp437, 0xCD);
    EXPECT_EQ(s.Cell(w - 1, 5).Cp437, 0xBA);
    for (int x : {85, w / 2 - 7, w / 2 + 6, w - 1}) {
      EXPECT_EQ(s.Cell(x, h - 1).Cp437, ' ') << x;
      EXPECT_EQ(s.Cell(x, h - 1).Attr(), 0x70) << x;
    }
    EXPECT_EQ(s.RowCp437(h - 1).substr(static_cast<std::size_t>(w / 2 - 6), 12), "  Continue  ");
  }
};

TEST_F(WideScreenE2E, VerseProgramFillsScreensWiderThanAThousandColumns) {
  for (const int width : {1100, 2100}) {
    SCOPED_TRACE(width);
    auto s = StartVerse(width, 30);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Continue", 10000, 29)) << s->RowText(29);
    ExpectVerseScreen(*s);
    s->Send(
        "\x1b"
        "c");
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->ExitCode(), 0);
  }
}

TEST_F(WideScreenE2E, VerseProgramRedrawsWholeAfterResizesToWideScreens) {
  auto s = StartVerse(80, 25);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24));
  for (const int width : {2100, 1100, 4000}) {
    SCOPED_TRACE(width);
    s->Resize(width, 30);
    ExpectVerseScreen(*s);
  }
  s->Send(
      "\x1b"
      "c");
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->ExitCode(), 0);
}

// A resize on a real terminal ends with the screen a start at the new size shows,
// cell for cell and colour for colour (the clock's cells apart, whose seconds may
// differ): nothing of the old size is left, and nothing is drawn twice over wrong.
TEST_F(WideScreenE2E, VerseProgramAfterAResizeShowsWhatAStartAtThatSizeShows) {
  const struct {
    int FromW, FromH, W, H;
  } cases[] = {{80, 25, 200, 60}, {200, 60, 80, 25}, {80, 25, 1100, 30}, {132, 43, 41, 13}};
  auto cells = [](const TPtySession& s) {
    std::vector<std::pair<char32_t, int>> c;
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width(); ++x) {
        const bool clock = y == 0 && x >= s.Width() - 9;
        c.emplace_back(clock ? U' ' : s.Cell(x, y).Char, clock ? 0 : s.Cell(x, y).Attr());
      }
    return c;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromW) + "x" + std::to_string(c.FromH) + " to " + std::to_string(c.W) +
                 "x" + std::to_string(c.H));
    std::vector<std::pair<char32_t, int>> started;
    {
      auto s = StartVerse(c.W, c.H);
      ASSERT_TRUE(s);
      ASSERT_TRUE(s->WaitForText("Continue", 10000, c.H - 1));
      s->Pump(200);
      started = cells(*s);
      s->Send(
          "\x1b"
          "c");
      ASSERT_TRUE(s->WaitForExit(10000));
    }
    auto s = StartVerse(c.FromW, c.FromH);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Continue", 10000, c.FromH - 1));
    s->Resize(c.W, c.H);
    EXPECT_TRUE(s->WaitUntil([&] { return cells(*s) == started; })) << s->ScreenText();
    s->Send(
        "\x1b"
        "c");
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->ExitCode(), 0);
  }
}

TEST_F(WideScreenE2E, InstallerFillsScreensWiderThanAThousandColumns) {
  auto s = StartSetup(2100, 30);
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord"));
  s->Send("\r");
  for (const int width : {2100, 1100}) {
    SCOPED_TRACE(width);
    if (width != s->Width()) s->Resize(width, 30);
    ASSERT_TRUE(s->WaitUntil([&] {
      return FirstNonBanner(*s, 10) == -1 && FirstNonBanner(*s, 28) == -1 &&
             s->Cell(width - 1, 29).Attr() == 0x70;
    })) << s->RowText(10);
    for (int y : {1, 28}) EXPECT_EQ(FirstNonBanner(*s, y), -1) << "row " << y;
    // Menu bar and status line span the whole width.
    for (int x : {30, 1023, 1024, width - 1}) {
      EXPECT_EQ(s->Cell(x, 0).Attr(), 0x70) << x;
      EXPECT_EQ(s->Cell(x, 29).Attr(), 0x70) << x;
    }
  }
  s->Send("\x1bx");
  ASSERT_TRUE(s->WaitForExit(10000));
  EXPECT_EQ(s->ExitCode(), 0);
}

}  // namespace
