// The verse box keeps opening on every left press on the verse window after the
// menus, boxes and dialogs have been open, however they were opened and closed; and
// a box opened inside another leaves the window behind them as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/memory_screen.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"
#include "support/verse_folder.h"
#include "tv/helpfile.h"
#include "tv/helpwin.h"
#include "tv/memory_terminal.h"
#include "tv/stream.h"
#include "verse/help_contexts.h"
#include "verse/verse_app.h"

namespace {

// Runs the help window in the application, as F1 does, from wherever the script is.
void PushHelpWindow(TMemoryTerminal* t) {
  t->PushAction([] {
    THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>()), 0);
    Application->ExecView(&w);
  });
}

class VerseBoxAfterMenus : public TVerseFolderTest {
 protected:
  void SetUp() override {
    TVerseFolderTest::SetUp();
    WriteFile(Dir / "Sorelt30.dat", Scramble("Some verse.$"));
  }
};

// The verse box stands centred on the 80 x 25 screen, its first line on row 8.
bool VerseBoxShown(const TMemoryTerminal* t) { return t->Text(26, 8, 27) == "Love The Lord Almighty God,"; }

// The verse window with its active (double) frame over rows 4 to 14.
bool VerseWindowActive(const TMemoryTerminal* t) {
  return t->Char(0, 4) == 0xC9 && t->Char(79, 4) == 0xBB && t->Char(0, 14) == 0xC8 && t->Char(79, 14) == 0xBC;
}

TEST_F(VerseBoxAfterMenus, EveryPressOnTheWindowOpensTheBoxAfterAMenuOrBox) {
  const struct {
    const char* Name;
    std::function<void(TMemoryTerminal*)> Script;
  } before[] = {
      {"Customize by Alt+U, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltU);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"Info by Alt+I, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"Info by Alt+I, left to the other submenu by Right, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey(kbRight);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"Customize by a click, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushClick(3, 0);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"Info by a click, closed by a click on the desktop",
       [](TMemoryTerminal* t) {
         t->PushClick(16, 0);
         t->PushClick(60, 20);
       }},
      {"About chosen by its letter, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey('a');
         t->PushKey(kbEsc);
       }},
      {"About chosen by a click, closed by Enter",
       [](TMemoryTerminal* t) {
         t->PushClick(16, 0);
         t->PushClick(18, 2);
         t->PushKey(kbEnter);
       }},
      {"Warranty chosen by Enter, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey(kbDown);
         t->PushKey(kbEnter);
         t->PushKey(kbEsc);
       }},
      {"Color chosen from its submenu, the dialog closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltU);
         t->PushKey('o');
         t->PushKey(kbEsc);
       }},
      {"the menu bar by F5, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbF5);
         t->PushKey(kbEsc);
       }},
      {"the help window over the menu bar, each closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbF5);
         PushHelpWindow(t);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"the help window over a submenu, each closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         PushHelpWindow(t);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
         t->PushKey(kbEsc);
       }},
      {"the colour dialog by Alt+O, closed by Esc",
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltO);
         t->PushKey(kbEsc);
       }},
  };
  for (const auto& b : before) {
    SCOPED_TRACE(b.Name);
    TMemoryTerminal* t = Install(80, 25);
    TVerseApp app;
    b.Script(t);
    int boxes = 0;
    // The text, the title, the frame's corners and sides: one box for each press.
    for (TPoint where :
         {TPoint{40, 10}, TPoint{40, 4}, TPoint{0, 4}, TPoint{79, 14}, TPoint{0, 9}, TPoint{40, 10}}) {
      t->PushClick(where.x, where.y);
      t->PushAction([&, where] {
        EXPECT_TRUE(VerseBoxShown(t)) << "press at " << where.x << "," << where.y << "\n" << Screen(t);
        ++boxes;
      });
      t->PushKey(kbEsc);
      t->PushAction([&] { EXPECT_FALSE(VerseBoxShown(t)) << Screen(t); });
    }
    t->PushAction([&] {
      EXPECT_TRUE(VerseWindowActive(t)) << Screen(t);
      EXPECT_EQ(app.GetHelpCtx(), hcVerseWindow);
    });
    t->PushKey(kbAltC);
    app.Run();
    EXPECT_EQ(boxes, 6);
  }
}

// A box opened while another is open and closed again leaves the verse window in
// front of which they stand active, as it was before.
TEST_F(VerseBoxAfterMenus, ABoxInsideABoxLeavesTheWindowActive) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  int seen = 0;
  t->PushClick(40, 10);
  t->PushAction([&] {
    ASSERT_TRUE(VerseBoxShown(t));
    EXPECT_TRUE(VerseWindowActive(t)) << Screen(t);
    ++seen;
  });
  // No help file stands beside the test program: F1 opens the help error box.
  t->PushKey(kbF1);
  t->PushAction([&] {
    EXPECT_TRUE(t->Find("Could not open help file."));
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushAction([&] {
    EXPECT_TRUE(VerseBoxShown(t));
    EXPECT_TRUE(VerseWindowActive(t)) << Screen(t);
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushClick(40, 10);
  t->PushAction([&] {
    EXPECT_TRUE(VerseBoxShown(t)) << Screen(t);
    ++seen;
  });
  t->PushKey(kbEsc);
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(seen, 4);
}

}  // namespace
