// The verse program's submenus as the user sees them: each box under its item, as
// wide as its longest item and its key text, with its hot letters and its shadow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/memory_screen.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"
#include "support/verse_folder.h"
#include "tv/memory_terminal.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"

namespace {

class VerseMenus : public TVerseFolderTest {
 protected:
  void SetUp() override {
    TVerseFolderTest::SetUp();
    WriteFile(Dir / "Sorelt30.dat", Scramble("Some verse.$"));
  }
};

// A single-line box from column x0 to x1 (frame columns) over rows 1 to 1 + items + 1,
// a blank column on each side of the frame, and the black shadow two columns right of
// the box and one row below it.
void ExpectMenuBox(TMemoryTerminal* t, int x0, int x1, int items) {
  const int bottom = 2 + items;
  EXPECT_EQ(t->Char(x0, 1), 0xDA);
  EXPECT_EQ(t->Char(x1, 1), 0xBF);
  EXPECT_EQ(t->Char(x0, bottom), 0xC0);
  EXPECT_EQ(t->Char(x1, bottom), 0xD9);
  for (int y = 1; y <= bottom; ++y) {
    EXPECT_EQ(t->Text(x0 - 1, y, 1), " ") << y;
    EXPECT_EQ(t->Text(x1 + 1, y, 1), " ") << y;
    EXPECT_EQ(t->Attr(x0, y), 0x70) << y;
  }
  for (int y = 2; y <= bottom + 1; ++y) {
    EXPECT_EQ(t->Attr(x1 + 2, y), 0x00) << y;
    EXPECT_EQ(t->Attr(x1 + 3, y), 0x00) << y;
  }
  EXPECT_EQ(t->Attr(x0 + 1, bottom + 1), 0x00);
  EXPECT_EQ(t->Attr(x1 + 2, 1), 0x71);  // the row of the frame's top casts no shadow
}

TEST_F(VerseMenus, SubmenuBoxesStandUnderTheirItemsWithTheirKeyText) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  int seen = 0;
  t->PushKey(kbAltU);
  t->PushAction([&] {
    SCOPED_TRACE(Screen(t));
    ExpectMenuBox(t, 1, 20, 1);
    // The one item, selected: its text from column 3, "Alt+O" right-aligned before a blank.
    EXPECT_EQ(t->Text(2, 2, 18),
              " \xAE C"
              "olor \xAF  Alt+O ");
    for (int x = 2; x <= 19; ++x) EXPECT_EQ(t->Attr(x, 2), x == 6 ? 0x24 : 0x20) << x;
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbEsc);
  t->PushKey(kbAltI);
  t->PushAction([&] {
    SCOPED_TRACE(Screen(t));
    ExpectMenuBox(t, 14, 29, 2);
    EXPECT_EQ(t->Text(15, 2, 14),
              " \xAE "
              "About \xAF    ");
    EXPECT_EQ(t->Text(15, 3, 14), " \xAE Warranty \xAF ");
    for (int x = 15; x <= 28; ++x) {
      EXPECT_EQ(t->Attr(x, 2), x == 18 ? 0x24 : 0x20) << x;
      EXPECT_EQ(t->Attr(x, 3), x == 18 ? 0x74 : 0x70) << x;
    }
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbEsc);
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(seen, 2);
}

}  // namespace
