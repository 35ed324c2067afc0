// The library core on the memory terminal: palettes, event routing, windows, menus,
// status line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "tv/app.h"
#include "tv/background.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"
#include "tv/menus.h"
#include "tv/statusline.h"
#include "tv/window.h"

namespace {

constexpr ushort cmOne = 200;
constexpr ushort cmTwo = 201;
constexpr ushort cmThree = 202;

class TTestApp : public TApplication {
 public:
  TTestApp() { InitApplication(); }
  void InitMenuBar() override {
    TRect r = GetExtent();
    r.b.y = r.a.y + 1;
    SetMenuBar(std::make_unique<TMenuBar>(
        r, NewMenu(
               NewSubMenu("~F~ile", hcNoContext,
                          NewMenu(NewItem("~O~ne", "F3", kbF3, cmOne), NewItem("~T~wo", "", kbNoKey, cmTwo))),
               NewSubMenu("~E~dit", hcNoContext, NewMenu(NewItem("T~h~ree", "Alt+R", kbAltR, cmThree))))));
  }
  void InitStatusLine() override {
    TRect r = GetExtent();
    r.a.y = r.b.y - 1;
    SetStatusLine(std::make_unique<TStatusLine>(
        r, std::vector<TStatusDef>{{0, 0xFFFF, {{"~Alt-X~ Exit", kbAltX, cmQuit}, {"", kbF9, cmTwo}}}}));
  }
  void HandleEvent(TEvent& event) override {
    TApplication::HandleEvent(event);
    if (event.What == evCommand && event.Message.Command >= cmOne && event.Message.Command <= cmThree) {
      Commands.push_back(event.Message.Command);
      ClearEvent(event);
    }
  }
  std::vector<ushort> Commands;
};

class CoreTest : public TScreenTest {
 protected:
};

// A view with its own palette, to follow a colour index up the owners.
class TPaletteView : public TView {
 public:
  using TView::TView;
  TPalette* GetPalette() override {
    static TPalette p(std::string_view("\x05\x00\xC8", 3));
    return &p;
  }
};

TEST_F(CoreTest, ColourIndexMapsThroughEveryOwnerAndBadIndicesGiveTheErrorAttribute) {
  TTestApp app;
  auto* w = Desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 20, 8), "", wnNoNumber));
  auto* v = w->Insert(std::make_unique<TPaletteView>(TRect(1, 1, 5, 2)));
  EXPECT_EQ(v->GetColor(1), 0x31);       // view 5 -> blue window 12 -> application 0x31
  EXPECT_EQ(v->GetColor(2), ErrorAttr);  // an entry of 0
  EXPECT_EQ(v->GetColor(3), ErrorAttr);  // 200 is past the window palette's 8 entries
  EXPECT_EQ(v->GetColor(4), ErrorAttr);  // past the view's own 3 entries
  EXPECT_EQ(v->GetColor(0), ErrorAttr);
  EXPECT_EQ(v->GetColor(0x0101), 0x3131);
  w->Palette = wpGrayWindow;
  EXPECT_EQ(v->GetColor(1), 0x13);  // gray window entry 5 -> application 28
}

TEST_F(CoreTest, ActiveWindowHasDoubleFrameCentredTitleAndShadow) {
  TTestApp app;
  Desktop->Insert(std::make_unique<TWindow>(TRect(10, 5, 40, 15), "Title", wnNoNumber));
  Term->PushAction([&] {
    // The desktop starts on row 1, so the window covers rows 6 to 15.
    EXPECT_EQ(Term->Char(10, 6), 0xC9);
    EXPECT_EQ(Term->Char(39, 6), 0xBB);
    EXPECT_EQ(Term->Char(10, 15), 0xC8);
    EXPECT_EQ(Term->Char(39, 15), 0xBC);
    EXPECT_EQ(Term->Char(11, 6), 0xCD);
    EXPECT_EQ(Term->Char(10, 7), 0xBA);
    EXPECT_EQ(Term->Attr(10, 6), 0x1F);
    EXPECT_EQ(Term->Text(21, 6, 7), " Title ");
    EXPECT_EQ(Term->Attr(22, 6), 0x1F);
    // Close icon and zoom icon on the top line.
    EXPECT_EQ(Term->Text(12, 6, 3), "[\xFE]");
    EXPECT_EQ(Term->Attr(13, 6), 0x1A);
    EXPECT_EQ(Term->Text(35, 6, 3), "[\x18]");
    // The interior is blank in the frame's colour.
    EXPECT_EQ(Term->Char(20, 10), ' ');
    EXPECT_EQ(Term->Attr(20, 10), 0x1F);
    // Shadow: two columns to the right from the second row, the row below from the third column.
    EXPECT_EQ(Term->Attr(40, 6), 0x71);
    EXPECT_EQ(Term->Attr(40, 7), 0x08);
    EXPECT_EQ(Term->Attr(41, 16), 0x08);
    EXPECT_EQ(Term->Char(41, 16), 0xB0);
    EXPECT_EQ(Term->Attr(12, 16), 0x08);
    EXPECT_EQ(Term->Attr(11, 16), 0x71);
    EXPECT_EQ(Term->Attr(42, 10), 0x71);
  });
  Term->PushKey(kbAltX);
  app.Run();
}

// A view that fills itself with one character.
class TFillView : public TView {
 public:
  TFillView(const TRect& r, uchar ch) : TView(r), Ch(ch) {}
  void Draw() override {
    TDrawBuffer b;
    b.MoveChar(0, Ch, 0x1E, Size.x);
    WriteLine(0, 0, Size.x, Size.y, b);
  }
  uchar Ch;
};

// Rows cut into many more pieces than a row usually is, by a hundred views in front
// side by side, some with shadows: every cell shows the view in front there, or the
// shadow's attribute over the character beneath.
TEST_F(CoreTest, RowsCutIntoManyPiecesShowWhatIsInFront) {
  Install(400, 8);
  TTestApp app;
  Desktop->Insert(std::make_unique<TFillView>(TRect(0, 0, 400, 6), 'b'));
  for (int i = 0; i < 100; ++i) {
    auto* v = Desktop->Insert(std::make_unique<TFillView>(TRect(4 * i, 1 + i % 2, 4 * i + 1, 4), 'v'));
    if (i % 10 == 0) v->SetState(sfShadow, true);
  }
  Term->PushAction([&] {
    for (int x = 0; x < 400; ++x) {
      const int i = x / 4;
      const bool front = x % 4 == 0;
      // Row 3 of the screen (desktop row 2): every view stands there.
      EXPECT_EQ(Term->Char(x, 3), front ? 'v' : 'b') << x;
      const bool shadow = !front && (x % 4 == 1 || x % 4 == 2) && i % 10 == 0;
      EXPECT_EQ(Term->Attr(x, 3), shadow ? TView::ShadowAttr : 0x1E) << x;
    }
  });
  Term->PushKey(kbAltX);
  app.Run();
}

TEST_F(CoreTest, PassiveWindowHasSingleFrameWithoutIcons) {
  TTestApp app;
  auto* back = Desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Back", wnNoNumber));
  Desktop->Insert(std::make_unique<TWindow>(TRect(40, 10, 60, 16), "Front", wnNoNumber));
  EXPECT_FALSE(back->GetState(sfActive));
  Term->PushAction([&] {
    EXPECT_EQ(Term->Char(0, 1), 0xDA);
    EXPECT_EQ(Term->Char(19, 1), 0xBF);
    EXPECT_EQ(Term->Char(2, 1), 0xC4);
    EXPECT_EQ(Term->Attr(0, 1), 0x17);
    EXPECT_EQ(Term->Text(7, 1, 6), " Back ");
    EXPECT_EQ(Term->Attr(8, 1), 0x17);  // a passive title has the passive frame's colour
    EXPECT_EQ(Term->Char(40, 11), 0xC9);
  });
  Term->PushKey(kbAltX);
  app.Run();
}

// Records which views saw an event, in order.
std::vector<std::string>* Seen = nullptr;
class TRecorder : public TView {
 public:
  TRecorder(const TRect& r, std::string name, ushort options) : TView(r), Name(std::move(name)) {
    Options |= options;
  }
  void HandleEvent(TEvent& event) override {
    TView::HandleEvent(event);
    if (event.What == evKeyDown) Seen->push_back(Name);
  }
  std::string Name;
};

TEST_F(CoreTest, KeysGoToPreProcessThenFocusedThenPostProcessViews) {
  std::vector<std::string> seen;
  Seen = &seen;
  TTestApp app;
  auto* w = Desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "", wnNoNumber));
  w->Insert(std::make_unique<TRecorder>(TRect(1, 1, 5, 2), "pre", ofPreProcess));
  w->Insert(std::make_unique<TRecorder>(TRect(1, 2, 5, 3), "post", ofPostProcess));
  w->Insert(std::make_unique<TRecorder>(TRect(1, 3, 5, 4), "a", ofSelectable));
  auto* b = w->Insert(std::make_unique<TRecorder>(TRect(1, 4, 5, 5), "b", ofSelectable));
  w->Insert(std::make_unique<TRecorder>(TRect(1, 5, 5, 6), "other", 0));
  EXPECT_EQ(w->Current, b);  // the last selectable view inserted has the focus
  Term->PushKey(KeyCodeForChar('z'));
  Term->PushAction([&] {
    EXPECT_EQ(seen, (std::vector<std::string>{"pre", "b", "post"}));
    seen.clear();
  });
  Term->PushKey(kbTab);  // insertion order, wrapping to "a"
  Term->PushKey(KeyCodeForChar('z'));
  // Tab itself goes through the chain before the window acts on it.
  Term->PushAction([&] {
    EXPECT_EQ(seen, (std::vector<std::string>{"pre", "b", "post", "pre", "a", "post"}));
  });
  Term->PushKey(kbAltX);
  app.Run();
  Seen = nullptr;
}

TEST_F(CoreTest, ModalViewAloneGetsEventsAndEndsWithItsCommand) {
  std::vector<std::string> seen;
  Seen = &seen;
  TTestApp app;
  auto* w = Desktop->Insert(std::make_unique<TWindow>(TRect(0, 0, 30, 10), "", wnNoNumber));
  w->Insert(std::make_unique<TRecorder>(TRect(1, 1, 5, 2), "outside", ofSelectable));
  auto modal = std::make_unique<TWindow>(TRect(0, 0, 20, 6), "Modal", wnNoNumber);
  modal->Options |= ofCentered;
  modal->Insert(std::make_unique<TRecorder>(TRect(1, 1, 5, 2), "inside", ofSelectable));
  Term->PushAction([&] {
    int x = 0, y = 0;
    ASSERT_TRUE(Term->Find(" Modal ", &x, &y));
    EXPECT_EQ(y, 1 + (23 - 6) / 2);  // centred in the desktop
  });
  Term->PushKey(KeyCodeForChar('k'));
  Term->PushAction([&] { Desktop->TopView()->EndModal(cmTwo); });
  Term->PushIdle();
  ushort result = Desktop->ExecView(modal.get());
  EXPECT_EQ(result, cmTwo);
  EXPECT_EQ(seen, std::vector<std::string>{"inside"});
  EXPECT_FALSE(Desktop->Contains(modal.get()));
  EXPECT_EQ(Desktop->Current, w);
  Seen = nullptr;
}

TEST_F(CoreTest, MenuBarOpensBoxesByHotLetterArrowsAndMouse) {
  TTestApp app;
  Term->PushAction([&] {
    EXPECT_EQ(Term->Text(1, 0, 6), " File ");
    EXPECT_EQ(Term->Attr(2, 0), 0x74);  // hot letter in the shortcut colour
    EXPECT_EQ(Term->Attr(3, 0), 0x70);
    EXPECT_EQ(Term->Text(7, 0, 6), " Edit ");
  });
  Term->PushKey(kbAltF);
  Term->PushAction([&] {
    EXPECT_EQ(Term->Attr(1, 0), 0x20);  // the open item is selected
    // The box: a blank column, the frame, items from column 3, key text at the right.
    EXPECT_EQ(Term->Char(1, 1), 0xDA);
    EXPECT_EQ(Term->Text(3, 2, 3), "One");
    EXPECT_EQ(Term->Attr(3, 2), 0x24);  // first item selected, its hot letter highlighted
    EXPECT_EQ(Term->Attr(4, 2), 0x20);
    EXPECT_EQ(Term->Text(3, 3, 3), "Two");
    EXPECT_EQ(Term->Attr(4, 3), 0x70);
    int x = 0, y = 0;
    ASSERT_TRUE(Term->Find("F3", &x, &y));
    EXPECT_EQ(y, 2);
  });
  Term->PushKey(kbDown);
  Term->PushKey(kbEnter);
  Term->PushAction([&] {
    EXPECT_EQ(app.Commands, std::vector<ushort>{cmTwo});
    EXPECT_NE(Term->Char(1, 1), 0xDA);  // the box is gone
  });
  // Right from File opens Edit; Esc closes everything.
  Term->PushKey(kbAltF);
  Term->PushKey(kbRight);
  Term->PushAction([&] { EXPECT_TRUE(Term->Find("Three")); });
  Term->PushKey(kbEsc);
  Term->PushAction([&] {
    EXPECT_FALSE(Term->Find("Three"));
    EXPECT_EQ(Term->Attr(7, 0), 0x70);
  });
  // Mouse: press on Edit, release on its item.
  Term->PushMouse(evMouseDown, 8, 0, mbLeftButton);
  Term->PushMouse(evMouseMove, 8, 2, mbLeftButton);
  Term->PushMouse(evMouseUp, 8, 2, 0);
  Term->PushAction([&] { EXPECT_EQ(app.Commands, (std::vector<ushort>{cmTwo, cmThree})); });
  // Shortcut keys of items work without opening the menu.
  Term->PushKey(kbF3);
  Term->PushKey(kbAltR);
  Term->PushAction([&] { EXPECT_EQ(app.Commands, (std::vector<ushort>{cmTwo, cmThree, cmOne, cmThree})); });
  Term->PushKey(kbAltX);
  app.Run();
}

// In a box: Home and End, Up past the first item, a plain letter that chooses, and an
// Alt letter that the box hands to the bar.
TEST_F(CoreTest, MenuBoxKeysMoveChooseAndHandAltLettersToTheBar) {
  TTestApp app;
  auto selectedRow = [&] {
    for (int y = 2; y <= 3; ++y)
      if (Term->Attr(4, y) == 0x20) return y;
    return -1;
  };
  Term->PushKey(kbAltF);
  Term->PushKey(kbEnd);
  Term->PushAction([&] { EXPECT_EQ(selectedRow(), 3); });
  Term->PushKey(kbHome);
  Term->PushAction([&] { EXPECT_EQ(selectedRow(), 2); });
  Term->PushKey(kbUp);  // from the first item round to the last
  Term->PushAction([&] { EXPECT_EQ(selectedRow(), 3); });
  Term->PushKey(kbDown);
  Term->PushAction([&] { EXPECT_EQ(selectedRow(), 2); });
  Term->PushText("t");
  Term->PushAction([&] {
    EXPECT_EQ(app.Commands, std::vector<ushort>{cmTwo});
    EXPECT_NE(Term->Char(1, 1), 0xDA);
  });
  Term->PushKey(kbAltF);
  Term->PushKey(kbAltE);
  Term->PushAction([&] {
    EXPECT_TRUE(Term->Find("Three"));
    EXPECT_FALSE(Term->Find("One"));
    EXPECT_EQ(Term->Attr(7, 0), 0x20);
  });
  Term->PushKey(kbEnter);
  Term->PushAction([&] { EXPECT_EQ(app.Commands, (std::vector<ushort>{cmTwo, cmThree})); });
  Term->PushKey(kbAltX);
  app.Run();
}

// A terminal that counts how often it is asked for input, and how often without
// waiting.
class TCountingTerminal : public TMemoryTerminal {
 public:
  using TMemoryTerminal::TMemoryTerminal;
  bool GetEvent(TEvent& event, int timeoutMs) override {
    ++Asked;
    if (timeoutMs == 0) ++Polls;
    return TMemoryTerminal::GetEvent(event, timeoutMs);
  }
  int Asked = 0;
  int Polls = 0;
};

// An idle tick after a wait that ended without input asks the terminal once: the
// wait, with no look without waiting before it.
TEST_F(CoreTest, AnIdleTickAsksTheTerminalOnce) {
  auto* t = Install<TCountingTerminal>(80, 25);
  TTestApp app;
  int asked = 0, polls = 0;
  t->PushIdle();
  t->PushAction([&] {
    asked = t->Asked;
    polls = t->Polls;
  });
  for (int i = 0; i < 3; ++i) t->PushIdle();
  t->PushAction([&] {
    EXPECT_EQ(t->Asked - asked, 3) << "one wait a tick";
    EXPECT_EQ(t->Polls, polls) << "no look without waiting";
  });
  // Input after a tick is still taken at once.
  t->PushKey(kbAltX);
  app.Run();
  EXPECT_TRUE(t->ScriptEmpty());
}

// However many views a key redraws, the terminal gets one frame before the next wait.
TEST_F(CoreTest, EachEventIsShownInOneFrame) {
  TTestApp app;
  int before = 0;
  auto oneMore = [&](const char* what) {
    return [&, what] {
      EXPECT_EQ(Term->Flushes, before + 1) << what;
      before = Term->Flushes;
    };
  };
  Term->PushAction([&] { before = Term->Flushes; });
  Term->PushKey(kbAltF);
  Term->PushAction(oneMore("the menu opened"));
  Term->PushKey(kbRight);
  Term->PushAction(oneMore("the next menu"));
  Term->PushKey(kbEsc);
  Term->PushAction(oneMore("the menus closed"));
  Term->PushMouse(evMouseDown, 8, 0, mbLeftButton);
  Term->PushAction(oneMore("a press on the menu bar"));
  Term->PushKey(kbEsc);
  Term->PushAction(oneMore("closed again"));
  Term->PushKey(kbAltX);
  app.Run();
}

TEST_F(CoreTest, StatusLineItemsAnswerKeysAndClicks) {
  TTestApp app;
  Term->PushAction([&] {
    EXPECT_EQ(Term->Text(0, 24, 13), " Alt-X Exit  ");
    EXPECT_EQ(Term->Attr(1, 24), 0x74);
    EXPECT_EQ(Term->Attr(7, 24), 0x70);
  });
  Term->PushKey(kbF9);  // an item without text is a key only
  Term->PushAction([&] { EXPECT_EQ(app.Commands, std::vector<ushort>{cmTwo}); });
  // A press that is released outside the item does nothing.
  Term->PushMouse(evMouseDown, 3, 24, mbLeftButton);
  Term->PushMouse(evMouseMove, 3, 20, mbLeftButton);
  Term->PushMouse(evMouseUp, 3, 20, 0);
  Term->PushIdle();
  Term->PushClick(3, 24);
  ushort result = app.Execute();
  EXPECT_EQ(result, cmQuit);
}

TEST_F(CoreTest, ResizeRelaysOutByGrowModes) {
  TTestApp app;
  Term->PushResize(100, 30);
  Term->PushAction([&] {
    EXPECT_EQ(Desktop->Size, (TPoint{100, 28}));
    EXPECT_EQ(StatusLine->Origin.y, 29);
    EXPECT_EQ(MenuBar->Size.x, 100);
    EXPECT_EQ(Term->Text(0, 29, 11), " Alt-X Exit");
    EXPECT_EQ(Term->Char(99, 28), 0xB0);
  });
  Term->PushKey(kbAltX);
  app.Run();
}

}  // namespace
