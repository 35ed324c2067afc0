// The banner desktop of both programs: the banner text in diagonals over the whole
// screen, and the colour strip on the bottom row.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shared/banner.h"
#include "support/app_fixture.h"
#include "support/memory_screen.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"
#include "tv/palettes.h"
#include "tv/window.h"

namespace {

// Only the desktop: no menu bar and no status line over it.
class TBareApp : public TBannerApp {
 public:
  explicit TBareApp(uchar entry1 = 0) : Entry1(entry1) {
    Palette = TPalette::FromTable(StdAppColor);
    if (Entry1) Palette[1] = Entry1;
    InitApplication();
  }
  void InitMenuBar() override {}
  void InitStatusLine() override {}
  TPalette* GetPalette() override { return &Palette; }
  uchar Entry1;
  TPalette Palette;
};

// Puts a banner with the given text over the whole desktop.
TBannerBackground* ShowBanner(std::string_view text) {
  return Desktop->Insert(std::make_unique<TBannerBackground>(Desktop->GetExtent(), text));
}

const uchar Shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};

class BannerDesktop : public TScreenTest {};

TEST_F(BannerDesktop, CoversTheWholeScreenWithTheBanner) {
  TMemoryTerminal* t = Install(80, 25);
  TBareApp app;
  EXPECT_EQ(Desktop->GetBounds(), TRect(0, 0, 80, 25));
  auto* b = dynamic_cast<TBannerBackground*>(Desktop->Background);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->Text, BannerText);
  EXPECT_EQ(b->Pattern, ' ');
  EXPECT_GE(BannerText.size(), 1u);
  EXPECT_LE(BannerText.size(), 80u);
  t->PushAction([&] {
    EXPECT_EQ(t->Char(0, 0), static_cast<uchar>(BannerText[0]));
    EXPECT_EQ(t->Attr(0, 0), 0x71);
    EXPECT_EQ(t->Char(0, 23), static_cast<uchar>(BannerText[23 % BannerText.size()]));
    EXPECT_EQ(t->Char(0, 24), 0xB0);
  });
  t->PushKey(kbAltX);  // no status line: Alt+X reaches nobody
  t->PushAction([&] { app.EndModal(cmQuit); });
  t->PushIdle();
  app.Run();
}

class BannerBackground : public TScreenTest {};

TEST_F(BannerBackground, ShiftsEachRowOneColumnAgainstTheOneAbove) {
  TMemoryTerminal* t = Install(80, 25);
  TBareApp app;
  ShowBanner("ABCDE");
  std::string fives;
  for (int i = 0; i < 16; ++i) fives += "ABCDE";
  t->PushAction([&] {
    EXPECT_EQ(t->Row(0), fives);
    EXPECT_EQ(t->Row(1), fives.substr(1) + "A");
    EXPECT_EQ(t->Row(7).substr(0, 10), "CDEABCDEAB");
    EXPECT_EQ(t->Row(23).substr(0, 5), "DEABC");
    for (int x = 0; x < 80; ++x) EXPECT_EQ(t->Attr(x, 12), 0x71);
    // The bottom row is the colour strip: groups 0 to 15, no blanks.
    for (int x = 0; x < 80; ++x) {
      EXPECT_EQ(t->Char(x, 24), Shades[x % 5]) << x;
      EXPECT_EQ(t->Attr(x, 24), x < 5 ? 0x04 : x / 5) << x;
    }
    EXPECT_EQ(t->Attr(0, 24), 0x04);   // red on black, not 0
    EXPECT_EQ(t->Attr(79, 24), 0x0F);  // group 15 white on black
  });
  t->PushAction([&] { app.EndModal(cmQuit); });
  t->PushIdle();
  app.Run();
}

TEST_F(BannerBackground, KeepsAtMost80Characters) {
  TMemoryTerminal* t = Install(80, 3);
  TBareApp app;
  std::string text;
  for (int i = 0; i < 81; ++i) text.push_back(static_cast<char>('0' + i % 43));
  auto* b = ShowBanner(text);
  EXPECT_EQ(b->Text, text.substr(0, 80));
  t->PushAction([&] {
    EXPECT_EQ(t->Row(0), text.substr(0, 80));
    // The 81st character never shows: after the 80th the banner starts over.
    EXPECT_EQ(t->Row(1), text.substr(1, 79) + text[0]);
  });
  t->PushAction([&] { app.EndModal(cmQuit); });
  t->PushIdle();
  app.Run();
}

TEST_F(BannerBackground, WiderScreensContinueTheBannerAndTheStrip) {
  TMemoryTerminal* t = Install(100, 10);
  TBareApp app;
  ShowBanner("ABCDEFG");
  t->PushAction([&] {
    for (int y = 0; y < 9; ++y)
      for (int x = 78; x < 100; ++x) EXPECT_EQ(t->Char(x, y), "ABCDEFG"[(x + y) % 7]) << x << "," << y;
    EXPECT_EQ(t->Char(80, 9), 0xB0);
    EXPECT_EQ(t->Attr(80, 9), 0x10);  // group 16, black on blue
    EXPECT_EQ(t->Char(84, 9), 0xDB);
    for (int x = 85; x < 100; ++x) {
      EXPECT_EQ(t->Char(x, 9), ' ');
      EXPECT_EQ(t->Attr(x, 9), 0x70);
    }
  });
  t->PushAction([&] { app.EndModal(cmQuit); });
  t->PushIdle();
  app.Run();
}

// A window over the banner, covering whole rows or a part of some, and then moved
// away: every cell it leaves uncovered, its shadow's included, shows the banner as
// it stands in its row.
TEST_F(BannerBackground, RowsAWindowCoversAndUncoversShowTheBanner) {
  const struct {
    int W, H;
    TRect Window;
    TPoint MovedTo;
  } cases[] = {
      {80, 25, TRect(0, 4, 80, 15), TPoint{0, 9}},      // whole rows, then others
      {80, 25, TRect(15, 3, 65, 22), TPoint{2, 1}},     // a part of each row
      {200, 60, TRect(0, 0, 200, 59), TPoint{70, 20}},  // all rows but the strip's
      {33, 9, TRect(-5, 2, 45, 7), TPoint{10, 5}},      // wider than the screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    TMemoryTerminal* t = Install(c.W, c.H);
    TBareApp app;
    ShowBanner("ABCDEFG");
    auto* window = Desktop->Insert(std::make_unique<TWindow>(c.Window, "W", 0));
    auto check = [&](const TRect& r) {
      for (int y = 0; y < c.H - 1; ++y)
        for (int x = 0; x < c.W; ++x) {
          if (r.Contains({x, y})) continue;
          const bool shadow = (x >= r.b.x && x < r.b.x + 2 && y > r.a.y && y <= r.b.y) ||
                              (y == r.b.y && x >= r.a.x + 2 && x < r.b.x + 2);
          ASSERT_EQ(t->Char(x, y), "ABCDEFG"[(x + y) % 7]) << x << "," << y << "\n" << Screen(t);
          ASSERT_EQ(t->Attr(x, y), shadow ? TView::ShadowAttr : 0x71) << x << "," << y << "\n" << Screen(t);
        }
    };
    t->PushAction([&] { check(c.Window); });
    t->PushAction([&] { window->MoveTo(c.MovedTo.x, c.MovedTo.y); });
    t->PushIdle();
    t->PushAction([&] {
      EXPECT_EQ(window->Origin, c.MovedTo);
      check(window->GetBounds());
    });
    t->PushAction([&] { app.EndModal(cmQuit); });
    t->PushIdle();
    app.Run();
  }
}

TEST_F(BannerBackground, TakesItsColourFromPaletteEntry1) {
  TMemoryTerminal* t = Install(80, 25);
  TBareApp app(0x1E);
  t->PushAction([&] {
    for (int x : {0, 40, 79}) EXPECT_EQ(t->Attr(x, 5), 0x1E);
    EXPECT_EQ(t->Attr(0, 24), 0x04);  // the strip keeps its own colours
    EXPECT_EQ(t->Attr(79, 24), 0x0F);
  });
  t->PushAction([&] { app.EndModal(cmQuit); });
  t->PushIdle();
  app.Run();
}

}  // namespace
