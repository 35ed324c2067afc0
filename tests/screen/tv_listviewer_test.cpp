// List viewer, scroll bars and scroller: keyboard, mouse, pages, arrows and the thumb.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/identity_palette_app.h"
#include "tv/app.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/listviewer.h"
#include "tv/memory_terminal.h"
#include "tv/scrollbar.h"
#include "tv/scroller.h"

namespace {

using TTestApp = TIdentityPaletteApp;

// Application palette indices reached from a gray dialog.
constexpr uchar BarPage = 35, BarArrows = 36, BarThumb = 36;
// The tests compare these numbers directly with cell attributes, so they hold only while the
// application's palette maps each index to itself.
constexpr uchar ListNormal = 57, ListFocused = 58;

// Makes item texts from their numbers, so the range alone decides what the list shows, and logs
// selections for the mouse test.
class TNumberList : public TListViewer {
 public:
  using TListViewer::TListViewer;
  // The cut counts characters, and maxLen must not be negative: the cast would turn it into a huge
  // count and nothing would be cut.
  std::string GetText(int item, int maxLen) override {
    return ("Item " + std::to_string(item)).substr(0, static_cast<std::size_t>(maxLen));
  }
  // The item is logged before the base class handles it, so Chosen keeps the order of the calls,
  // repeats included.
  void SelectItem(int item) override {
    Chosen.push_back(item);
    TListViewer::SelectItem(item);
  }
  std::vector<int> Chosen;
};

class ListTest : public TScreenTest {
 protected:
  // The terminal is installed before the application is built, and TearDown undoes the two in
  // reverse.
  void SetUp() override {
    Install(80, 25);
    App = std::make_unique<TTestApp>();
    // A 22 x 7 dialog at screen (0, 1): the list on columns 1-20, rows 2-6, its bar
    // on column 21.
    auto d = std::make_unique<TDialog>(TRect(0, 0, 22, 7), "");
    // The bar has to exist first, because the list takes its pointer when constructed.
    Bar = d->StandardScrollBar(sbVertical | sbHandleKeyboard);
    List = d->Insert(std::make_unique<TNumberList>(TRect(1, 1, 21, 6), 1, nullptr, Bar));
    List->SetRange(20);
    // Moving d hands over the dialog but leaves the object in place, so Bar and List still point
    // to live views.
    Dialog = Desktop->Insert(std::move(d));
  }
  void TearDown() override {
    App.reset();
    TScreenTest::TearDown();
  }
  // Runs the script, then asserts in a last action.
  void Run(const std::function<void()>& check) {
    // Pushing only queues the steps; they are played inside App->Run(), with check after
    // everything queued earlier and Alt+X last to end the loop.
    Term->PushAction(check);
    Term->PushKey(kbAltX);
    App->Run();
  }
  // The track is screen rows 3 to 5, between the arrows on rows 2 and 6. Subtracting 2 gives the
  // row within the bar, 1 to 3, or -1 when no thumb is drawn.
  int ThumbRow() const {
    for (int y = 3; y <= 5; ++y)
      if (Term->Char(21, y) == 0xFE) return y - 2;
    return -1;
  }
  std::unique_ptr<TTestApp> App;
  TDialog* Dialog = nullptr;
  TScrollBar* Bar = nullptr;
  TNumberList* List = nullptr;
};

TEST_F(ListTest, DrawsItemsTheFocusedOneAndTheBar) {
  EXPECT_EQ(Bar->Origin, (TPoint{21, 1}));
  EXPECT_EQ(Bar->Size, (TPoint{1, 5}));
  Run([&] {
    // The list's first row is dialog row 1, which is screen row 2. A blank precedes each item's
    // text.
    EXPECT_EQ(Term->Text(1, 2, 20), " Item 0             ");
    EXPECT_EQ(Term->Attr(1, 2), ListFocused);
    EXPECT_EQ(Term->Text(1, 6, 8), " Item 4 ");
    EXPECT_EQ(Term->Attr(3, 6), ListNormal);
    EXPECT_EQ(Term->Char(21, 2), 0x1E);
    EXPECT_EQ(Term->Attr(21, 2), BarArrows);
    EXPECT_EQ(Term->Char(21, 3), 0xFE);
    EXPECT_EQ(Term->Attr(21, 3), BarThumb);
    EXPECT_EQ(Term->Char(21, 4), 0xB1);
    EXPECT_EQ(Term->Attr(21, 4), BarPage);
    EXPECT_EQ(Term->Char(21, 6), 0x1F);
  });
}

// Focused and Top are the state after the whole key sequence, starting from item 0 in the top row.
struct TKeyCase {
  std::vector<ushort> Keys;
  int Focused;
  int Top;
};

TEST_F(ListTest, KeysMoveTheFocusAndScrollIt) {
  // Five rows show, and the list scrolls just enough to keep the focus visible. PgDn twice goes 0,
  // 5, 10 with tops 0, 1, 6; PgUp then returns to 5, which lies above top 6, so 5 becomes the top.
  // Home and End stay within the visible rows.
  const std::vector<TKeyCase> cases = {
      {{kbDown, kbDown}, 2, 0},
      {{kbDown, kbDown, kbDown, kbDown, kbDown, kbDown}, 6, 2},
      {{kbUp}, 0, 0},
      {{kbPgDn}, 5, 1},
      {{kbPgDn, kbPgDn, kbPgUp}, 5, 5},
      {{kbCtrlPgDn}, 19, 15},
      {{kbCtrlPgDn, kbHome}, 15, 15},
      {{kbEnd}, 4, 0},
      {{kbCtrlPgDn, kbCtrlPgUp}, 0, 0},
      {{kbCtrlPgDn, kbDown}, 19, 15},
  };
  // The actions run after this loop has ended, so c must refer to an element of cases; a copy
  // local to the loop would be gone by then.
  for (const TKeyCase& c : cases) {
    Term->PushAction([&] {
      List->TopItem = 0;
      List->FocusItem(0);
    });
    for (ushort k : c.Keys) Term->PushKey(k);
    Term->PushAction([&] {
      EXPECT_EQ(List->Focused, c.Focused) << "after key " << std::hex << c.Keys.back();
      EXPECT_EQ(List->TopItem, c.Top) << "after key " << std::hex << c.Keys.back();
      EXPECT_EQ(Bar->Value, c.Focused);
      // The focused item's row is its distance from the top item plus 2. A one-digit item needs a
      // trailing blank to fill the 8 cells read.
      EXPECT_EQ(Term->Text(1, 2 + c.Focused - c.Top, 8),
                " Item " + std::to_string(c.Focused) + (c.Focused < 10 ? " " : ""));
      EXPECT_EQ(Term->Attr(1, 2 + c.Focused - c.Top), ListFocused);
    });
    Term->PushIdle();
  }
  Run([] {});
}

TEST_F(ListTest, TheThumbFollowsTheValue) {
  // Item 19 gives (19 * 2 + 9) / 19 + 1 = 3, the last track row; the 9 is half the range, for
  // rounding.
  Term->PushKey(kbCtrlPgDn);
  Term->PushAction([&] { EXPECT_EQ(ThumbRow(), 3); });
  Term->PushKey(kbPgUp);  // 14: (14 * 2 + 9) / 19 + 1 = 2
  Run([&] { EXPECT_EQ(ThumbRow(), 2); });
}

TEST_F(ListTest, MouseOnArrowsPagesThumbAndItems) {
  Term->PushClick(21, 6);  // down arrow
  Term->PushAction([&] { EXPECT_EQ(List->Focused, 1); });
  Term->PushClick(21, 5);  // page area below the thumb: a page is the height less one
  Term->PushAction([&] { EXPECT_EQ(List->Focused, 5); });
  Term->PushClick(21, 2);  // up arrow
  Term->PushAction([&] { EXPECT_EQ(List->Focused, 4); });
  // Drag the thumb to the bottom of its track.
  Term->PushMouse(evMouseDown, 21, 3, mbLeftButton);
  Term->PushMouse(evMouseMove, 21, 5, mbLeftButton);
  Term->PushMouse(evMouseUp, 21, 5, 0);
  Term->PushAction([&] {
    EXPECT_EQ(List->Focused, 19);
    EXPECT_EQ(ThumbRow(), 3);
    EXPECT_EQ(Term->Text(1, 6, 8), " Item 19");
  });
  // The drag left items 15 to 19 on rows 2 to 6, so row 3 is item 16. A single click moves the
  // focus without selecting.
  Term->PushClick(5, 3);  // second visible row
  Term->PushAction([&] {
    EXPECT_EQ(List->Focused, 16);
    EXPECT_TRUE(List->Chosen.empty());
  });
  // Row 4 is item 17. The double click selects it and the space bar selects it again, hence two
  // entries.
  Term->PushMouse(evMouseDown, 5, 4, mbLeftButton, meDoubleClick);
  Term->PushMouse(evMouseUp, 5, 4, 0);
  Term->PushKey(kbSpace);
  Run([&] { EXPECT_EQ(List->Chosen, (std::vector<int>{17, 17})); });
}

TEST_F(ListTest, AnEmptyListSaysSoAndItsBarHasNoThumb) {
  List->SetRange(0);
  Run([&] {
    EXPECT_EQ(Term->Text(1, 2, 8), " <empty>");
    EXPECT_EQ(ThumbRow(), -1);
    EXPECT_EQ(Term->Char(21, 4), 0xB2);
  });
}

// A scroller that shows which part of its area it looks at.
class TArea : public TScroller {
 public:
  using TScroller::TScroller;
  // Each label gives the row and column at the view's left edge, so the first one read from the
  // screen reveals Delta.
  void Draw() override {
    TDrawBuffer b;
    for (int y = 0; y < Size.y; ++y) {
      b.MoveChar(0, ' ', static_cast<uchar>(GetColor(1)), Size.x);
      std::string label = "r";
      label += std::to_string(y + Delta.y);
      label += 'c';
      label += std::to_string(Delta.x);
      b.MoveStr(0, label, 0);
      WriteLine(0, y, Size.x, 1, b);
    }
  }
};

class ScrollerTest : public TScreenTest {};

TEST_F(ScrollerTest, BarsMoveTheViewAndTheViewMovesTheBars) {
  TMemoryTerminal* term = Install(80, 25);
  TTestApp app;
  // A 30 x 10 dialog at screen (0, 1): bars on column 29 (rows 2-9) and row 10 (columns 2-27).
  auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 10), "");
  TScrollBar* v = d->StandardScrollBar(sbVertical | sbHandleKeyboard);
  TScrollBar* h = d->StandardScrollBar(sbHorizontal);
  auto* area = d->Insert(std::make_unique<TArea>(TRect(1, 1, 29, 9), h, v));
  // The area is 28 x 8, so the bars end at 100 - 28 = 72 and 50 - 8 = 42, and a vertical page is 8
  // - 1 = 7.
  area->SetLimit(100, 50);
  Desktop->Insert(std::move(d));
  EXPECT_EQ(v->MaxVal, 42);
  EXPECT_EQ(v->PgStep, 7);
  EXPECT_EQ(h->MaxVal, 72);
  term->PushAction([&] {
    EXPECT_EQ(term->Char(2, 10), 0x11);
    EXPECT_EQ(term->Char(27, 10), 0x10);
    EXPECT_EQ(term->Text(1, 2, 4), "r0c0");
  });
  term->PushKey(kbDown);  // taken by the bar after the focused view left it
  // One line and then a page of 7 bring the view to row 8.
  term->PushKey(kbPgDn);
  term->PushAction([&] {
    EXPECT_EQ(area->Delta, (TPoint{0, 8}));
    EXPECT_EQ(term->Text(1, 2, 4), "r8c0");
  });
  term->PushClick(27, 10);  // right arrow
  term->PushAction([&] {
    EXPECT_EQ(area->Delta, (TPoint{1, 8}));
    area->ScrollTo(5, 40);
    EXPECT_EQ(v->Value, 40);
    EXPECT_EQ(h->Value, 5);
    area->ScrollTo(500, -3);  // kept within the range
    EXPECT_EQ(area->Delta, (TPoint{72, 0}));
  });
  term->PushKey(kbAltX);
  app.Run();
}

}  // namespace
