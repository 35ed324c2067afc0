// The verse program's whole screen on the memory terminal: where everything stands
// and in which colours, what the keys and mouse presses do, help, and the colours of
// a palette file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/paths.h"
#include "dos/system.h"
#include "shared/banner.h"
#include "support/app_fixture.h"
#include "support/palette_bytes.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"
#include "support/verse_folder.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"
#include "tv/palettes.h"
#include "tv/statusline.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"
#include "verse/verse_palettes.h"
#include "verse/verse_view.h"
#include "verse/verse_window.h"

namespace {

constexpr const char* FirstVerse =
    "In the beginning God created the heaven and the earth.\r\n\r\nGenesis 1:1";

void ResetPalettes() {
  AppPalettes[apColor] = TPalette::FromTable(StdAppColor);
  AppPalettes[apBlackWhite] = TPalette::FromTable(StdAppBlackWhite);
  AppPalettes[apMonochrome] = TPalette::FromTable(StdAppMonochrome);
}

char BannerAt(int x, int y) { return BannerText[static_cast<std::size_t>(x + y) % BannerText.size()]; }

// The program's folder with its settings and data files.
class VerseAppTest : public TVerseFolderTest {
 protected:
  void SetUp() override {
    TVerseFolderTest::SetUp();
    if (HasFatalFailure()) return;
    ResetPalettes();
    WriteFile("Sorelt30.dat", Scramble(std::string(FirstVerse) + "$Second$"));
  }
  void TearDown() override {
    ResetPalettes();
    TVerseFolderTest::TearDown();
  }
  // Files of the program's folder, by name.
  void WriteFile(const std::string& name, const std::string& bytes) { ::WriteFile(Dir / name, bytes); }
  std::string ReadFile(const std::string& name) { return ::ReadFile(Dir / name); }
};

TEST_F(VerseAppTest, DesktopAt80x25) {
  TMemoryTerminal* t = Install(80, 25);
  std::string entry;
  dos::GetDir(0, entry);
  TVerseApp app;
  std::string after;
  dos::GetDir(0, after);
  EXPECT_EQ(after, entry);  // the construction goes back to where it started
  // The position moves on only once the verse is on the screen.
  EXPECT_EQ(ReadFile("Sorelt30.ini"), "verse line = 0000000000\r\n");

  bool checked = false;
  t->PushAction([&] {
    // Menu bar: each item a blank, its text, a blank, from column 1; the clock is
    // filled in the first frame already, for the first idle call comes before it.
    EXPECT_EQ(t->Text(0, 0, 26), "   Customize   \x01 Info \x01   ");
    for (int x = 0; x < 80; ++x) {
      const bool hot = x == 4 || x == 17;
      EXPECT_EQ(t->Attr(x, 0), hot ? 0x74 : 0x70) << "menu bar column " << x;
    }
    const std::string firstClock = t->Text(71, 0, 9);
    EXPECT_TRUE(firstClock[0] >= '0' && firstClock[0] <= '9' && firstClock[2] == ':') << firstClock;
    EXPECT_EQ(t->Flushes, 1);  // the desktop and its clock in one frame
    EXPECT_EQ(ReadFile("Sorelt30.ini"), "verse line = 0000000070\r\n");

    // Status line: columns 34 to 45 of the last row, the colour strip on both sides.
    EXPECT_EQ(t->Text(34, 24, 12), "  Continue  ");
    for (int x = 34; x <= 45; ++x) EXPECT_EQ(t->Attr(x, 24), x == 36 ? 0x74 : 0x70) << x;
    const uchar shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};
    for (int x : {0, 4, 5, 29, 33, 46, 50, 75, 79}) {
      EXPECT_EQ(t->Char(x, 24), shades[x % 5]) << x;
      EXPECT_EQ(t->Attr(x, 24), x < 5 ? 4 : x / 5) << x;
    }

    // Verse window on rows 4 to 14, full width, active, title centred.
    EXPECT_EQ(t->Char(0, 4), 0xC9);
    EXPECT_EQ(t->Char(79, 4), 0xBB);
    EXPECT_EQ(t->Char(0, 14), 0xC8);
    EXPECT_EQ(t->Char(79, 14), 0xBC);
    EXPECT_EQ(t->Char(1, 4), 0xCD);
    EXPECT_EQ(t->Char(0, 9), 0xBA);
    EXPECT_EQ(t->Char(79, 9), 0xBA);
    EXPECT_EQ(t->Text(31, 4, 18), "\xCD \xF7 Holy Verse \xF7 \xCD");
    for (int x = 0; x < 80; ++x) EXPECT_EQ(t->Attr(x, 4), 0x1F) << x;
    EXPECT_EQ(t->Text(2, 4, 3), "\xCD\xCD\xCD");       // no close icon
    EXPECT_EQ(t->Text(74, 4, 4), "\xCD\xCD\xCD\xCD");  // no zoom icon
    // The verse from column 1, row 1 of the 78 x 9 text area.
    EXPECT_EQ(t->Text(1, 5, 78), std::string(78, ' '));
    EXPECT_EQ(t->Text(1, 6, 56), " In the beginning God created the heaven and the earth. ");
    EXPECT_EQ(t->Text(1, 7, 3), "   ");
    EXPECT_EQ(t->Text(1, 8, 13), " Genesis 1:1 ");
    for (int y = 5; y <= 13; ++y)
      for (int x = 1; x <= 78; ++x) ASSERT_EQ(t->Attr(x, y), 0x17) << x << "," << y;

    // Shadow: black on black under the window from column 2 on.
    EXPECT_EQ(t->Attr(0, 15), 0x71);
    EXPECT_EQ(t->Attr(1, 15), 0x71);
    for (int x = 2; x < 80; ++x) EXPECT_EQ(t->Attr(x, 15), 0x00) << x;

    // Banner: each row the row above moved one column to the left.
    for (int y : {1, 2, 3, 16, 20, 23})
      for (int x : {0, 1, 40, 79}) {
        EXPECT_EQ(t->Char(x, y), static_cast<uchar>(BannerAt(x, y))) << x << "," << y;
        EXPECT_EQ(t->Attr(x, y), 0x71) << x << "," << y;
      }
    checked = true;
  });
  t->PushIdle();
  t->PushAction([&] {
    // The clock: hh:mm:ss and a blank in the menu bar's colour.
    const std::string clock = t->Text(71, 0, 9);
    ASSERT_EQ(clock.size(), 9u);
    for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(clock[i] >= '0' && clock[i] <= '9') << clock;
    EXPECT_EQ(clock[2], ':');
    EXPECT_EQ(clock[5], ':');
    EXPECT_EQ(clock[8], ' ');
    for (int x = 71; x < 80; ++x) EXPECT_EQ(t->Attr(x, 0), 0x70);
    EXPECT_EQ(t->Text(62, 0, 9), std::string(9, ' '));
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_TRUE(checked);
}

TEST_F(VerseAppTest, PlacementsFollowTheScreenSize) {
  const struct {
    int W, H;
    TRect Status, Clock, Window;
  } cases[] = {
      {80, 25, {34, 24, 46, 25}, {71, 0, 80, 1}, {0, 4, 80, 15}},
      {80, 50, {34, 49, 46, 50}, {71, 0, 80, 1}, {0, 4, 80, 40}},
      {81, 30, {34, 29, 46, 30}, {72, 0, 81, 1}, {0, 4, 81, 20}},
      // Too small for the formulas: everything stays inside the screen.
      {11, 14, {0, 13, 11, 14}, {2, 0, 11, 1}, {0, 4, 11, 4}},
      {8, 3, {0, 2, 8, 3}, {0, 0, 8, 1}, {0, 3, 8, 3}},
      {1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    WriteFile("Sorelt30.ini", "verse line = 0000000000\r\n");
    Install(c.W, c.H);
    TVerseApp app;
    EXPECT_EQ(StatusLine->GetBounds(), c.Status);
    EXPECT_EQ(app.Clock->GetBounds(), c.Clock);
    const TView* window = Desktop->Current;
    ASSERT_TRUE(dynamic_cast<const TVerseWindow*>(window));
    EXPECT_EQ(window->GetBounds(), c.Window);
    EXPECT_EQ(Desktop->GetBounds(), TRect(0, 0, c.W, c.H));
  }
}

TEST_F(VerseAppTest, At80x50TheWindowReachesRow39) {
  TMemoryTerminal* t = Install(80, 50);
  TVerseApp app;
  t->PushIdle();
  t->PushAction([&] {
    EXPECT_EQ(t->Char(0, 4), 0xC9);
    EXPECT_EQ(t->Char(79, 39), 0xBC);
    EXPECT_EQ(t->Char(0, 38), 0xBA);
    EXPECT_EQ(t->Attr(5, 40), 0x00);  // shadow
    EXPECT_EQ(t->Text(34, 49, 12), "  Continue  ");
    EXPECT_EQ(t->Attr(33, 49), 6);
    EXPECT_EQ(t->Char(73, 0), ':');
    EXPECT_EQ(t->Char(40, 41), static_cast<uchar>(BannerAt(40, 41)));
  });
  t->PushKey(kbAltC);
  app.Run();
}

TEST_F(VerseAppTest, AResizeLaysTheScreenOutAgain) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  t->PushResize(100, 40);
  t->PushIdle();
  t->PushAction([&] {
    EXPECT_EQ(StatusLine->GetBounds(), TRect(44, 39, 56, 40));
    EXPECT_EQ(app.Clock->GetBounds(), TRect(91, 0, 100, 1));
    EXPECT_EQ(t->Text(44, 39, 12), "  Continue  ");
    EXPECT_EQ(t->Char(0, 4), 0xC9);
    EXPECT_EQ(t->Char(99, 4), 0xBB);
    EXPECT_EQ(t->Char(0, 29), 0xC8);
    EXPECT_EQ(t->Char(99, 29), 0xBC);
    EXPECT_EQ(t->Text(2, 6, 16), "In the beginning");
    EXPECT_EQ(t->Char(93, 0), ':');
    // Past column 80 the banner goes on cyclically.
    for (int x : {80, 85, 99}) EXPECT_EQ(t->Char(x, 33), static_cast<uchar>(BannerAt(x, 33))) << x;
    // The colour strip: groups up to column 84, blanks in black on light grey after it.
    EXPECT_EQ(t->Char(84, 39), 0xDB);
    EXPECT_EQ(t->Attr(84, 39), 16);
    EXPECT_EQ(t->Char(85, 39), ' ');
    EXPECT_EQ(t->Attr(85, 39), 0x70);
  });
  t->PushResize(10, 12);
  t->PushAction([&] { EXPECT_EQ(StatusLine->GetBounds(), TRect(0, 11, 10, 12)); });
  t->PushKey(kbAltC);
  app.Run();
}

// What a resize shows is what a start at the new size shows, cell for cell, in
// both directions and whichever window the screen was shown with.
TEST_F(VerseAppTest, AResizeShowsWhatAStartAtTheNewSizeShows) {
  const struct {
    int FromW, FromH, W, H;
  } cases[] = {{80, 25, 200, 60}, {200, 60, 80, 25}, {80, 25, 33, 9}, {12, 5, 81, 30}};
  // Everything but the clock, whose seconds may differ.
  auto cells = [](const TMemoryTerminal* t) {
    std::vector<TCell> c = t->Screen.Cells;
    for (int x = std::max(0, t->Screen.Width - 9); x < t->Screen.Width; ++x)
      c[static_cast<std::size_t>(x)] = 0;
    return c;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.FromW) + "x" + std::to_string(c.FromH) + " to " + std::to_string(c.W) +
                 "x" + std::to_string(c.H));
    std::vector<TCell> resized, started;
    {
      WriteFile("Sorelt30.ini", "verse line = 0000000000\r\n");
      TMemoryTerminal* t = Install(c.FromW, c.FromH);
      TVerseApp app;
      t->PushIdle();
      t->PushResize(c.W, c.H);
      t->PushIdle();
      t->PushAction([&] { resized = cells(t); });
      t->PushKey(kbAltC);
      app.Run();
    }
    {
      WriteFile("Sorelt30.ini", "verse line = 0000000000\r\n");
      TMemoryTerminal* t = Install(c.W, c.H);
      TVerseApp app;
      t->PushIdle();
      t->PushAction([&] { started = cells(t); });
      t->PushKey(kbAltC);
      app.Run();
      ASSERT_EQ(resized.size(), started.size());
      for (std::size_t i = 0; i < started.size(); ++i)
        ASSERT_EQ(resized[i], started[i]) << "cell " << i % static_cast<std::size_t>(c.W) << ","
                                          << i / static_cast<std::size_t>(c.W) << "\n"
                                          << Screen(t);
    }
  }
}

TEST_F(VerseAppTest, OnlyAltCEndsTheProgram) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  bool stillRunning = false;
  t->PushKey(kbAltX);
  t->PushKey(kbF10);
  t->PushAction([&] {
    stillRunning = true;
    // No menu opened either.
    EXPECT_EQ(t->Char(1, 1), static_cast<uchar>(BannerAt(1, 1)));
    EXPECT_EQ(t->Attr(2, 0), 0x70);
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_TRUE(stillRunning);
}

TEST_F(VerseAppTest, F5OpensTheMenuAndTheHotLettersOpenTheSubmenus) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  int seen = 0;
  t->PushKey(kbF5);
  t->PushAction([&] {
    EXPECT_EQ(t->Attr(2, 0), 0x20);  // the menu bar is active
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbAltU);
  t->PushAction([&] {
    int x = 0, y = 0;
    ASSERT_TRUE(t->Find("\xAE C", &x, &y));
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(t->Find("\xAE Color \xAF"));
    EXPECT_TRUE(t->Find("Alt+O"));
    EXPECT_EQ(t->Attr(2, 0), 0x20);  // the bar's item selected
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbEsc);
  t->PushKey(kbAltI);
  t->PushAction([&] {
    int y1 = 0, y2 = 0;
    EXPECT_TRUE(t->Find("\xAE About \xAF", nullptr, &y1));
    EXPECT_TRUE(t->Find("\xAE Warranty \xAF", nullptr, &y2));
    EXPECT_EQ(y1, 2);
    EXPECT_EQ(y2, 3);  // no separator line between them
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbEsc);
  t->PushKey(kbAltO);
  t->PushAction([&] {
    EXPECT_FALSE(t->Find("\xAE Color \xAF"));  // the command comes without the menu
    EXPECT_EQ(t->Attr(2, 0), 0x70);
    ++seen;
  });
  t->PushKey(kbEsc);  // closes the colours dialog that Alt+O opened
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(seen, 4);
}

TEST_F(VerseAppTest, InfoMenuOpensAboutAndWarranty) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  int seen = 0;
  t->PushKey(kbAltI);
  t->PushKey('a');
  t->PushAction([&] {
    EXPECT_EQ(t->Text(36, 4, 7), " About ");
    EXPECT_TRUE(t->Find("Always Serving The Lord"));
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbAltI);
  t->PushKey('w');
  t->PushAction([&] {
    EXPECT_TRUE(t->Find(" << WARRANTY >> "));
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushAction([&] {
    EXPECT_FALSE(t->Find("WARRANTY"));
    ++seen;
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(seen, 3);
}

// The verse box over the window: 40 x 13, centred, at column 20, row 6.
void ExpectVerseBox(TMemoryTerminal* t) {
  EXPECT_EQ(t->Char(20, 6), 0xC9);
  EXPECT_EQ(t->Char(59, 18), 0xBC);
  EXPECT_EQ(t->Text(21, 6, 38), std::string(38, '\xCD'));  // no title, no close icon
  EXPECT_EQ(t->Text(21, 7, 38), std::string(38, ' '));
  EXPECT_EQ(t->Text(26, 8, 27), "Love The Lord Almighty God,");
  EXPECT_EQ(t->Text(30, 10, 20), "with all your Heart,");
  EXPECT_EQ(t->Text(30, 12, 19), "with all your Soul,");
  EXPECT_EQ(t->Text(28, 14, 23), "and with all your Mind.");
  EXPECT_EQ(t->Text(39, 16, 2), "OK");
}

TEST_F(VerseAppTest, ALeftPressOnTheWindowShowsTheVerseBox) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  EXPECT_EQ(VerseBoxText.size(), 100u);
  int boxes = 0;
  // Anywhere on the window: the text, the title, the frame.
  for (TPoint where : {TPoint{40, 10}, TPoint{40, 4}, TPoint{0, 14}}) {
    t->PushClick(where.x, where.y);
    t->PushAction([&] {
      ExpectVerseBox(t);
      ++boxes;
    });
    t->PushKey(kbEsc);
  }
  t->PushClick(40, 10);
  t->PushKey(kbEnter);
  t->PushClick(40, 10);
  t->PushClick(40, 16);  // the OK button
  t->PushAction([&] {
    EXPECT_EQ(t->Text(26, 8, 27), std::string(27, ' '));  // closed
    ++boxes;
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(boxes, 4);
}

TEST_F(VerseAppTest, OtherButtonsDoNothingExceptOnTheStatusLine) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  bool checked = false;
  t->PushClick(40, 10, mbRightButton);
  t->PushClick(40, 10, mbLeftButton | mbRightButton);
  t->PushClick(6, 0, mbRightButton);  // the menu bar
  t->PushAction([&] {
    EXPECT_EQ(t->Text(26, 8, 27), std::string(27, ' '));  // no verse box
    EXPECT_FALSE(t->Find("\xAE Color"));                  // no menu
    checked = true;
  });
  // A right press released on Continue ends the program as a left one does.
  t->PushClick(38, 24, mbRightButton);
  app.Run();
  EXPECT_TRUE(checked);
  EXPECT_TRUE(t->ScriptEmpty());
}

TEST_F(VerseAppTest, LowMemorySkipsTheBoxes) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  bool checked = false;
  t->PushAction([&] { SetLowMemory(true); });
  t->PushClick(40, 10);
  t->PushKey(kbF1);
  t->PushKey(kbAltI);
  t->PushKey('a');
  t->PushAction([&] {
    EXPECT_EQ(t->Text(26, 8, 27), std::string(27, ' '));  // no verse box
    EXPECT_FALSE(t->Find("Could not open"));
    EXPECT_FALSE(t->Find("Always Serving"));
    EXPECT_FALSE(HelpActive);
    SetLowMemory(false);
    checked = true;
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_TRUE(checked);
}

TEST_F(VerseAppTest, AClickOnContinueEndsTheProgram) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  t->PushClick(38, 24);
  app.Run();
  EXPECT_TRUE(t->ScriptEmpty());
}

TEST_F(VerseAppTest, HelpWithoutAHelpFileShowsItsBox) {
  std::string dir, name, ext;
  dos::FSplit(dos::ProgramPath(), dir, name, ext);
  dos::TResolvedPath help;
  ASSERT_EQ(dos::ResolvePath(dir + "Help.hlp", help), 0);
  ASSERT_FALSE(help.Exists) << "this test needs no help file beside the test program";

  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  int seen = 0;
  t->PushKey(kbF1);
  t->PushAction([&] {
    // Not centred: the text stands at the left of the box's text area.
    EXPECT_EQ(t->Text(20, 8, 40).find(" Error "), 16u);
    EXPECT_EQ(t->Text(23, 10, 26), "Could not open help file. ");
    EXPECT_TRUE(HelpActive);
    ++seen;
  });
  t->PushKey(kbF1);  // while the box is open: nothing more
  t->PushAction([&] {
    EXPECT_EQ(t->Text(23, 10, 25), "Could not open help file.");
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushAction([&] {
    EXPECT_FALSE(t->Find("Could not open"));
    EXPECT_FALSE(HelpActive);
    ++seen;
  });
  // From inside the verse box the request works too.
  t->PushClick(40, 10);
  t->PushKey(kbF1);
  t->PushAction([&] {
    EXPECT_EQ(t->Text(23, 10, 25), "Could not open help file.");
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushAction([&] {
    ExpectVerseBox(t);
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(seen, 5);
}

TEST_F(VerseAppTest, APaletteFileReplacesThePaletteOfTheScreenMode) {
  std::string entries(reinterpret_cast<const char*>(StdAppColor + 1), 135);
  entries[0] = '\x1E';
  const struct {
    const char* Name;
    int Mode;
    std::string File;
    uchar Banner;  // attribute of the banner text
    int Length;    // of the live palette
  } cases[] = {
      {"colour", apColor, PaletteFileClaiming(entries, 135), 0x1E, 135},
      {"monochrome", apMonochrome, PaletteFileClaiming(entries, 135), 0x1E, 135},
      {"short palette part", apColor, PaletteFileClaiming(entries.substr(0, 100), 135), 0x71, 135},
      {"wrong header", apColor,
       "\x18"
       "SORELT 3.0 COLOR PALETTE" +
           std::string("\x01\x1E"),
       0x71, 135},
      {"longer than the table", apColor, PaletteFileBytes(entries + std::string(65, '\x4F')), 0x1E, 135},
      {"two entries", apColor, PaletteFileBytes("\x1E\x70"), 0x1E, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetPalettes();
    WriteFile("Color.Pal", c.File);
    TMemoryTerminal* t = Install(80, 25, c.Mode);
    TVerseApp app;
    EXPECT_EQ(app.GetPalette(), &AppPalettes[c.Mode]);
    EXPECT_EQ(AppPalettes[c.Mode].Length(), c.Length);
    for (int m = 0; m < 3; ++m) {
      if (m == c.Mode) continue;
      EXPECT_EQ(AppPalettes[m].Length(), 135);
      EXPECT_EQ(AppPalettes[m][1], m == apColor ? 0x71 : 0x70) << "mode " << m;
    }
    t->PushAction([&] {
      EXPECT_EQ(t->Attr(10, 2), c.Banner);
      EXPECT_EQ(t->Attr(0, 24), 4);  // the strip keeps its own colours
      if (c.Length == 2) {
        EXPECT_EQ(t->Attr(1, 5), ErrorAttr);  // no entry 8 any more
      }
    });
    t->PushKey(kbAltC);
    app.Run();
  }
}

TEST_F(VerseAppTest, ARelativeArgumentIsEnteredOnce) {
  const std::string name = Dir.filename().string();
  std::string parent;
  ASSERT_TRUE(dos::HostToDosPath(Dir.parent_path().string(), parent));
  ASSERT_EQ(dos::ChDir(parent), 0);
  EnterProgramDirectory(name);
  std::string now;
  dos::GetDir(0, now);
  EXPECT_EQ(now, ProgramDirectory);
  EXPECT_EQ(ProgramDirectory, parent + (parent.back() == '\\' ? "" : "\\") + name);
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;  // enters the same folder again, by its full path
  t->PushAction([&] { EXPECT_EQ(t->Text(2, 6, 16), "In the beginning"); });
  t->PushKey(kbAltC);
  app.Run();
  app.Done();
  dos::GetDir(0, now);
  EXPECT_EQ(now, ProgramDirectory);
  EXPECT_EQ(ReadFile("Sorelt30.ini"), "verse line = 0000000070\r\n");
  ASSERT_EQ(dos::ChDir(parent), 0);
}

}  // namespace
