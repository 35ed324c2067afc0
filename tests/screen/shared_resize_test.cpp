// Boxes through a storm of screen sizes on the memory terminal: a screen too small
// for a box for a moment must not cut it down, and a centred box is centred on the
// screen it stands on at the end; one placed elsewhere keeps its place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/banner.h"
#include "shared/infobox.h"
#include "support/app_fixture.h"
#include "support/banner_app.h"
#include "support/memory_screen.h"
#include "tv/app.h"
#include "tv/desktop.h"
#include "tv/helpfile.h"
#include "tv/helpwin.h"
#include "tv/memory_terminal.h"
#include "tv/msgbox.h"
#include "tv/window.h"

namespace {

// The programs' application: its desktop covers the whole screen.
// The double frame of the active box exactly over these cells: its corners and
// the edges beside the top left one (the others may carry scroll bars).
bool BoxAt(const TMemoryTerminal* t, int x, int y, int w, int h) {
  const int r = x + w - 1;
  const int b = y + h - 1;
  return t->Char(x, y) == 0xC9 && t->Char(r, y) == 0xBB && t->Char(x, b) == 0xC8 && t->Char(r, b) == 0xBC &&
         t->Char(x + 1, y) == 0xCD && t->Char(x, y + 1) == 0xBA;
}

class BoxResize : public TScreenTest {};

TEST_F(BoxResize, BoxesKeepTheirSizeAndCentredOnesStayCentred) {
  const struct {
    const char* Name;
    std::function<void()> Show;
    int W, H;
    bool Centred;
    int X, Y;  // where one not centred stands
    const char* Text;
  } boxes[] = {
      {"message box", [] { MessageBox("\x03Some text.", mfError | mfOKButton); }, 40, 9, true, 0, 0,
       "Some text."},
      {"centred rectangle",
       [] {
         TRect r(0, 0, 40, 11);
         r.Move((Desktop->Size.x - 40) / 2, (Desktop->Size.y - 11) / 2);
         MessageBoxRect(r,
                        "\x03"
                        "Eleven rows.",
                        mfError | mfOKButton);
       },
       40, 11, true, 0, 0, "Eleven rows."},
      {"rectangle elsewhere", [] { MessageBoxRect(TRect(2, 3, 42, 12), "Left.", mfError | mfOKButton); }, 40,
       9, false, 2, 3, "Left."},
      {"information box", [] { ShowAbout(); }, 45, 16, true, 0, 0, "Always Serving The Lord"},
      {"help window",
       [] {
         THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>()), 0);
         Desktop->ExecView(&w);
       },
       50, 19, true, 0, 0, "No help available in this context."},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Name);
    TMemoryTerminal* term = Install(80, 25);
    TBannerTestApp app;
    for (const auto& size : std::vector<std::pair<int, int>>{{20, 5}, {1, 1}, {300, 3}, {2, 100}, {100, 30}})
      term->PushResize(size.first, size.second);
    bool checked = false;
    term->PushAction([&] {
      const int x = b.Centred ? (100 - b.W) / 2 : b.X;
      const int y = b.Centred ? (30 - b.H) / 2 : b.Y;
      EXPECT_TRUE(BoxAt(term, x, y, b.W, b.H)) << "at " << x << "," << y << "\n" << Screen(term);
      EXPECT_TRUE(term->Find(b.Text));
      if (b.H != 19) {
        EXPECT_TRUE(term->Find("OK"));
      }
      checked = true;
    });
    term->PushKey(kbEsc);
    b.Show();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(term->ScriptEmpty());
    app.Done();
  }
}

// A view that counts its draws.
class TCountingView : public TView {
 public:
  explicit TCountingView(const TRect& r, int& draws) : TView(r), Draws(draws) {
    GrowMode = gfGrowHiX | gfGrowHiY;
  }
  void Draw() override {
    ++Draws;
    TView::Draw();
  }

 private:
  int& Draws;
};

class TCountingWindow : public TWindow {
 public:
  TCountingWindow(const TRect& r, int& draws) : TWindow(r, "Counted", 0), Draws(draws) {
    GrowMode = gfGrowHiX | gfGrowHiY;
  }
  void Draw() override {
    ++Draws;
    TWindow::Draw();
  }

 private:
  int& Draws;
};

class ResizeDraws : public TScreenTest {};

// A resize draws each view once, after every bound has changed: not while the
// bounds change and then again.
TEST_F(ResizeDraws, EachViewIsDrawnOnceAfterTheBoundsChange) {
  TMemoryTerminal* term = Install(80, 25);
  TBannerTestApp app;
  int viewDraws = 0, windowDraws = 0, innerDraws = 0;
  Desktop->Insert(std::make_unique<TCountingView>(TRect(0, 1, 80, 3), viewDraws));
  auto* window = Desktop->Insert(std::make_unique<TCountingWindow>(TRect(5, 5, 60, 20), windowDraws));
  window->Insert(std::make_unique<TCountingView>(TRect(1, 1, 54, 14), innerDraws));
  term->PushIdle();
  term->PushAction([&] { viewDraws = windowDraws = innerDraws = 0; });
  term->PushResize(200, 60);
  term->PushIdle();
  term->PushAction([&] {
    EXPECT_EQ(viewDraws, 1);
    EXPECT_EQ(windowDraws, 1);
    EXPECT_EQ(innerDraws, 1);
    EXPECT_EQ(window->Size, (TPoint{175, 50}));
    EXPECT_EQ(term->Char(179, 54), 0xBC);  // the window's frame at its new corner
  });
  term->PushKey(kbAltX);
  app.Run();
  app.Done();
}

}  // namespace
