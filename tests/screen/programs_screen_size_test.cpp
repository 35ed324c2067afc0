// Both programs on screens of any size the terminal may report, at start and after
// resizes: wider than a thousand columns every row is drawn to its last column, and
// tiny or huge screens with every box open draw without touching memory they do not
// own (the sanitizer build runs these too).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/paths.h"
#include "installer/install_dialog.h"
#include "installer/setup_app.h"
#include "shared/banner.h"
#include "shared/infobox.h"
#include "support/app_fixture.h"
#include "support/bounded_terminal.h"
#include "support/memory_screen.h"
#include "support/test_files.h"
#include "support/verse_folder.h"
#include "tv/desktop.h"
#include "tv/helpfile.h"
#include "tv/helpwin.h"
#include "tv/msgbox.h"
#include "tv/palettes.h"
#include "tv/stream.h"
#include "verse/color_dialog.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"
#include "verse/verse_palettes.h"
#include "verse/verse_window.h"

namespace {

uchar BannerAt(int x, int y) {
  return static_cast<uchar>(BannerText[static_cast<std::size_t>(x + y) % BannerText.size()]);
}

const uchar Shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};

// Collects the first few cells that differ from what they should show.
class TCells {
 public:
  explicit TCells(const TMemoryTerminal* t) : T(t) {}
  void Expect(int x, int y, uchar ch, int attr, const char* what) {
    if (T->Char(x, y) == ch && (attr < 0 || T->Attr(x, y) == attr)) return;
    if (++Wrong <= 5)
      Report += std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y) + ": char " +
                std::to_string(T->Char(x, y)) + " attr " + std::to_string(T->Attr(x, y)) + ", wanted char " +
                std::to_string(ch) + " attr " + std::to_string(attr) + "\n";
  }
  void ExpectBanner(int y, int from, int to) {
    for (int x = from; x < to; ++x) Expect(x, y, BannerAt(x, y), 0x71, "banner");
  }
  // The bottom row's colour strip outside [skipFrom, skipTo).
  void ExpectStrip(int y, int w, int skipFrom, int skipTo) {
    for (int x = 0; x < w; ++x) {
      if (x >= skipFrom && x < skipTo) continue;
      if (x < 85) Expect(x, y, Shades[x % 5], x < 5 ? 4 : x / 5, "colour strip");
      else Expect(x, y, ' ', 0x70, "colour strip");
    }
  }
  const TMemoryTerminal* T;
  int Wrong = 0;
  std::string Report;
};

class ScreenSize : public TVerseFolderTest {};

// The verse program's whole screen, cell by cell, on a W x H screen (H of 18 or more,
// so that the window has rows inside its frame); the view's text begins with first.
std::string VerseScreenFaults(const TMemoryTerminal* t, uchar first = 'A') {
  const int w = t->Screen.Width, h = t->Screen.Height;
  TCells c(t);
  // Menu bar up to the clock: the two titles, then blanks in the bar's colour.
  const std::string bar = "   Customize   \x01 Info \x01   ";
  for (int x = 0; x < w - 9; ++x) {
    const uchar ch =
        x < static_cast<int>(bar.size()) ? static_cast<uchar>(bar[static_cast<std::size_t>(x)]) : ' ';
    c.Expect(x, 0, ch, x == 4 || x == 17 ? 0x74 : 0x70, "menu bar");
  }
  for (int x = w - 9; x < w; ++x)
    if (t->Attr(x, 0) != 0x70) c.Expect(x, 0, t->Char(x, 0), 0x70, "clock");
  for (int y = 1; y < 4; ++y) c.ExpectBanner(y, 0, w);
  // The verse window over rows 4 to H - 11, its title centred on the top line.
  const std::string title = " \xF7 Holy Verse \xF7 ";
  const int ti = (w - 14) / 2 - 1;
  const int bottom = h - 11;
  for (int x = 0; x < w; ++x) {
    uchar top = x == 0 ? 0xC9 : x == w - 1 ? 0xBB : 0xCD;
    if (x >= ti && x < ti + static_cast<int>(title.size()))
      top = static_cast<uchar>(title[static_cast<std::size_t>(x - ti)]);
    c.Expect(x, 4, top, 0x1F, "window top");
    c.Expect(x, bottom, x == 0 ? 0xC8 : x == w - 1 ? 0xBC : 0xCD, 0x1F, "window bottom");
  }
  for (int y = 5; y < bottom; ++y) {
    c.Expect(0, y, 0xBA, 0x1F, "window left");
    c.Expect(w - 1, y, 0xBA, 0x1F, "window right");
  }
  c.Expect(2, 6, first, 0x17, "verse");
  c.Expect(w - 2, 5, ' ', 0x17, "verse area");
  // The shadow row, then banner down to the colour strip.
  c.ExpectBanner(bottom + 1, 0, 2);
  for (int x = 2; x < w; ++x) c.Expect(x, bottom + 1, BannerAt(x, bottom + 1), 0x00, "shadow");
  for (int y = bottom + 2; y < h - 1; ++y) c.ExpectBanner(y, 0, w);
  const int s = w / 2 - 6;
  c.ExpectStrip(h - 1, w, s, s + 12);
  const std::string status = "  Continue  ";
  for (int x = s; x < s + 12; ++x)
    c.Expect(x, h - 1, static_cast<uchar>(status[static_cast<std::size_t>(x - s)]), x == s + 2 ? 0x74 : 0x70,
             "status line");
  return c.Report;
}

TEST_F(ScreenSize, VerseProgramDrawsEveryColumnOfWideScreensAtStartAndAfterResizes) {
  for (const TPoint start : {TPoint{1100, 30}, TPoint{2100, 30}}) {
    SCOPED_TRACE(std::to_string(start.x) + "x" + std::to_string(start.y));
    TBoundedTerminal* t = Install<TBoundedTerminal>(start.x, start.y);
    TVerseApp app;
    int looks = 0;
    auto look = [&] {
      t->PushAction([&] {
        ++looks;
        EXPECT_EQ(VerseScreenFaults(t), "") << t->Screen.Width << "x" << t->Screen.Height;
      });
    };
    look();
    for (const TPoint size :
         {TPoint{80, 25}, TPoint{2100, 30}, TPoint{1, 1}, TPoint{4000, 1000}, TPoint{1025, 18}}) {
      t->PushResize(size.x, size.y);
      if (size.y >= 18) look();
    }
    t->PushKey(kbAltC);
    EXPECT_NO_THROW(app.Run());
    EXPECT_TRUE(t->ScriptEmpty());
    EXPECT_EQ(looks, 5);
  }
}

// The installer's whole screen, cell by cell: the menu bar, the banner, and the
// status line over the whole bottom row.
std::string SetupScreenFaults(const TMemoryTerminal* t) {
  const int w = t->Screen.Width, h = t->Screen.Height;
  TCells c(t);
  const std::string bar = "   Setup Menu    Help ";
  for (int x = 0; x < w; ++x) {
    const uchar ch =
        x < static_cast<int>(bar.size()) ? static_cast<uchar>(bar[static_cast<std::size_t>(x)]) : ' ';
    c.Expect(x, 0, ch, x == 3 || x == 17 ? 0x74 : 0x70, "menu bar");
  }
  for (int y = 1; y < h - 1; ++y) c.ExpectBanner(y, 0, w);
  const std::string status = "  Exit Setup ";
  for (int x = 0; x < w; ++x) {
    const uchar ch =
        x < static_cast<int>(status.size()) ? static_cast<uchar>(status[static_cast<std::size_t>(x)]) : ' ';
    c.Expect(x, h - 1, ch, x == 3 ? 0x74 : 0x70, "status line");
  }
  return c.Report;
}

TEST_F(ScreenSize, InstallerDrawsEveryColumnOfWideScreens) {
  TBoundedTerminal* t = Install<TBoundedTerminal>(2100, 30);
  t->PushKey(kbEsc);  // the About box it greets with
  TSetupApp app;
  int looks = 0;
  auto look = [&] {
    t->PushAction([&] {
      ++looks;
      EXPECT_EQ(SetupScreenFaults(t), "") << t->Screen.Width << "x" << t->Screen.Height;
    });
  };
  look();
  t->PushResize(80, 25);
  t->PushResize(1100, 30);
  look();
  t->PushResize(4000, 1000);
  look();
  t->PushKey(kbAltX);
  EXPECT_NO_THROW(app.Run());
  EXPECT_TRUE(t->ScriptEmpty());
  EXPECT_EQ(looks, 3);
  app.Done();
}

// A resize while a box, a menu, the help error box or a dialog is open, of either
// program, at start or later: once it is closed every view stands where the new
// size puts it.
TEST_F(ScreenSize, EveryViewIsLaidOutForASizeChangedWhileABoxWasOpen) {
  enum TWhen { Later, AtStart };
  const struct {
    const char* Name;
    bool Setup;
    TWhen When;
    const char* RemovedFile;  // from the program's folder, for an error box at start
    // Opens the box (nothing for one that opens at start); so many Escs close it.
    std::function<void(TMemoryTerminal*)> Open;
    int Escapes;
    uchar First;  // the first character of the verse view's text
  } cases[] = {
      {"data file error box at start", false, AtStart, "Sorelt30.dat", [](TMemoryTerminal*) {}, 1, 'C'},
      {"settings file error box at start", false, AtStart, "Sorelt30.ini", [](TMemoryTerminal*) {}, 1, ' '},
      {"verse box", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushClick(40, 10); }, 1, 'A'},
      {"About box", false, Later, nullptr,
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey('a');
       },
       1, 'A'},
      {"Warranty box", false, Later, nullptr,
       [](TMemoryTerminal* t) {
         t->PushKey(kbAltI);
         t->PushKey('w');
       },
       1, 'A'},
      {"Customize submenu", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbAltU); }, 2, 'A'},
      {"Info submenu by a click", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushClick(16, 0); }, 2,
       'A'},
      {"menu bar", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbF5); }, 1, 'A'},
      {"help error box", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbF1); }, 1, 'A'},
      {"help window", false, Later, nullptr,
       [](TMemoryTerminal* t) {
         t->PushAction([] {
           THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>()), 0);
           Application->ExecView(&w);
         });
       },
       1, 'A'},
      {"colours dialog", false, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbAltO); }, 1, 'A'},
      {"help error box over the verse box", false, Later, nullptr,
       [](TMemoryTerminal* t) {
         t->PushClick(40, 10);
         t->PushKey(kbF1);
       },
       2, 'A'},
      {"installer's About box at start", true, AtStart, nullptr, [](TMemoryTerminal*) {}, 1, 0},
      {"installation dialog", true, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbAltI); }, 1, 0},
      {"installer's Help submenu", true, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbAltH); }, 2,
       0},
      {"installer's Warranty box", true, Later, nullptr, [](TMemoryTerminal* t) { t->PushKey(kbAltW); }, 1,
       0},
  };
  // Larger and smaller than the screen the box opened on.
  for (const TPoint size : {TPoint{100, 30}, TPoint{64, 18}}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + " to " + std::to_string(size.x) + "x" + std::to_string(size.y));
      std::string removed;
      if (c.RemovedFile) {
        removed = ReadFile(Dir / c.RemovedFile);
        std::filesystem::remove(Dir / c.RemovedFile);
      }
      TMemoryTerminal* t = Install(80, 25);
      const bool atStart = c.When == AtStart;
      auto script = [&] {
        c.Open(t);
        t->PushResize(size.x, size.y);
        t->PushAction([] { EXPECT_NE(Application->TopView(), Application) << "no box is open"; });
        for (int i = 0; i < c.Escapes; ++i) t->PushKey(kbEsc);
      };
      int looks = 0;
      auto look = [&] {
        t->PushIdle();  // the clock shows the time from the first idle call on
        t->PushAction([&] {
          ++looks;
          ASSERT_EQ(t->Screen.Width, size.x);
          EXPECT_EQ(c.Setup ? SetupScreenFaults(t) : VerseScreenFaults(t, c.First), "") << Screen(t);
          if (!c.Setup) {  // hh:mm:ss and a blank in the last nine columns
            EXPECT_EQ(t->Char(size.x - 7, 0), ':');
            EXPECT_EQ(t->Char(size.x - 4, 0), ':');
          }
        });
      };
      if (c.Setup) {
        if (atStart) script();
        else t->PushKey(kbEsc);  // the About box it greets with
        TSetupApp app;
        if (!atStart) script();
        look();
        t->PushKey(kbAltX);
        app.Run();
      } else {
        if (atStart) script();
        TVerseApp app;
        if (!atStart) script();
        look();
        t->PushKey(kbAltC);
        app.Run();
      }
      EXPECT_EQ(looks, 1);
      if (c.RemovedFile) WriteFile(Dir / c.RemovedFile, removed);
    }
  }
}

// Every box of both programs opened, drawn and closed on screens from one cell to
// thousands of columns or rows; each box is drawn whole where the screen allows.
TEST_F(ScreenSize, EveryBoxDrawsOnAnyScreenSize) {
  const TPoint sizes[] = {{1, 1},    {2, 2},   {1, 40},    {40, 1},    {9, 3},    {4000, 1000},
                          {3000, 3}, {3, 900}, {1025, 14}, {65535, 1}, {1, 65535}};
  const struct {
    const char* Name;
    std::function<void()> Show;
    const char* Text;  // shown inside the box when the screen is 80 x 25 or larger
  } boxes[] = {
      {"about", [] { ShowAbout(); }, "Always Serving The Lord"},
      {"warranty", [] { ShowWarranty(); }, "without warranty"},
      {"verse box", [] { ShowVerseBox(); }, "Love The Lord Almighty God,"},
      {"message box", [] { MessageBox("Could not open help file.", mfError | mfOKButton); },
       "Could not open help"},
      {"help window",
       [] {
         THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>()), 0);
         Desktop->ExecView(&w);
       },
       "No help available"},
      {"colours dialog", [] { CustomizeColors(); }, "Colours"},
      {"installation dialog",
       [] {
         TInstallData data;
         ExecInstallDialog(data);
       },
       "SORELT30"},
  };
  for (const TPoint size : sizes) {
    for (const auto& b : boxes) {
      SCOPED_TRACE(std::string(b.Name) + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
      TBoundedTerminal* t = Install<TBoundedTerminal>(size.x, size.y);
      TVerseApp app;
      bool seen = false;
      // While the box is open: presses of every button with a drag on its corners and
      // its top line, a resize to 80 x 25 and back, then Esc.
      auto whileOpen = [&] {
        const TView* box = Desktop->Current;
        ASSERT_TRUE(box);
        const TRect r = box->GetBounds();
        seen = size.x < 60 || size.y < 19 || t->Find(b.Text);
        for (const TPoint p : {r.a, TPoint{r.b.x - 1, r.b.y - 1}, TPoint{(r.a.x + r.b.x) / 2, r.a.y}})
          for (uchar button :
               {mbLeftButton, mbRightButton, static_cast<uchar>(mbLeftButton | mbRightButton)}) {
            t->PushMouse(evMouseDown, p.x, p.y, button);
            t->PushMouse(evMouseMove, p.x + 1, p.y + 1, button);
            t->PushMouse(evMouseUp, p.x + 1, p.y + 1, button);
          }
        t->PushResize(80, 25);
        t->PushResize(size.x, size.y);
        t->PushKey(kbEsc);
      };
      t->PushAction([&] {
        t->PushAction(whileOpen);
        b.Show();
        t->PushKey(kbAltC);
      });
      EXPECT_NO_THROW(app.Run());
      EXPECT_TRUE(seen) << "the box was not drawn";
      EXPECT_TRUE(t->ScriptEmpty());
    }
  }
}

}  // namespace
