// Dragging the mouse along the menu bars of both programs with the button held: the
// submenu under the pointer opens, none opens over an empty part of the bar, and the
// drag always ends in a state that a release or Esc leaves. The terminal stops a
// program that loops on its own events, so a hang fails here instead of blocking.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/paths.h"
#include "installer/setup_app.h"
#include "shared/banner.h"
#include "support/app_fixture.h"
#include "support/bounded_terminal.h"
#include "support/memory_screen.h"
#include "support/test_files.h"
#include "support/verse_folder.h"
#include "tv/palettes.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"
#include "verse/verse_palettes.h"

namespace {

// One step of a script: a mouse event (What is evMouseDown, evMouseMove or
// evMouseUp), a key (What is evKeyDown), or a look at the screen.
struct TStep {
  ushort What;
  int X = 0, Y = 0;
  uchar Buttons = mbLeftButton;
  ushort Key = 0;
  // What the screen shows at this point: "" no menu box, else a text of the open box.
  const char* Open = "";
  // And whether the menu bar has been left (no menu runs any more).
  bool Left = false;
};

TStep Down(int x, int y, uchar b = mbLeftButton) { return {evMouseDown, x, y, b}; }
TStep Move(int x, int y, uchar b = mbLeftButton) { return {evMouseMove, x, y, b}; }
TStep Up(int x, int y, uchar b = mbLeftButton) { return {evMouseUp, x, y, b}; }
TStep Key(ushort k) { return {evKeyDown, 0, 0, 0, k}; }
TStep Shows(const char* open) { return {evNothing, 0, 0, 0, 0, open}; }
TStep Closed() { return {evNothing, 0, 0, 0, 0, "", true}; }

struct TDragCase {
  const char* Name;
  std::vector<TStep> Steps;
};

class MenuDrag : public TVerseFolderTest {
 protected:
  // Scripts the steps; each look checks which box is on the screen, and whether the
  // menu bar has been left. `boxes` are
  // texts of every submenu box of the program.
  void Script(TBoundedTerminal* t, const std::vector<TStep>& steps, const std::vector<std::string>& boxes) {
    for (const TStep& s : steps) {
      if (s.What == evKeyDown) {
        t->PushKey(s.Key);
      } else if (s.What != evNothing) {
        t->PushMouse(s.What, s.X, s.Y, s.Buttons);
      } else {
        const std::string open = s.Open;
        const bool left = s.Left;
        t->PushAction([=, this] {
          ++Looks;
          for (const std::string& text : boxes) {
            EXPECT_EQ(t->Find(text), text == open) << text << "\n" << Screen(t);
          }
          if (left) {
            EXPECT_EQ(Application->TopView(), Application) << "a menu still runs";
          }
        });
      }
    }
  }

  int Looks = 0;
};

// Sorelt30's bar: " Customize " over columns 1 to 14, "☺ Info ☺" over 15 to 24, empty
// from 25 to the clock.
const std::vector<TDragCase> VerseDrags = {
    {"press on a title, drag to the empty bar, release",
     {Down(4, 0), Shows("Alt+O"), Move(44, 0), Shows(""), Up(44, 0), Closed()}},
    {"press on a title, drag to the empty bar, Esc",
     {Down(4, 0), Move(44, 0), Key(kbEsc), Shows(""), Up(44, 0), Closed()}},
    {"along the whole bar and back",
     {Down(4, 0), Move(18, 0), Shows("Warranty"), Move(25, 0), Shows(""), Move(60, 0), Move(75, 0), Shows(""),
      Move(20, 0), Shows("Warranty"), Move(2, 0), Shows("Alt+O"), Up(2, 0), Shows("Alt+O"), Key(kbEsc),
      Key(kbEsc), Closed()}},
    {"from the empty bar onto a title",
     {Down(50, 0), Shows(""), Move(30, 0), Move(17, 0), Shows("Warranty"), Up(17, 0), Shows("Warranty"),
      Key(kbEsc), Key(kbEsc), Closed()}},
    {"into a box, out over the desktop, release there",
     {Down(4, 0), Move(5, 2), Shows("Alt+O"), Move(40, 15), Shows("Alt+O"), Move(44, 0), Shows(""),
      Move(40, 15), Up(40, 15), Closed()}},
    {"a press on the empty bar while a box is open",
     {Down(4, 0), Up(4, 0), Shows("Alt+O"), Down(40, 0), Shows(""), Up(40, 0), Closed(), Key(kbEsc),
      Closed()}},
    {"a release on an item still chooses it",
     {Down(17, 0), Move(17, 2), Up(17, 2), Shows("Always Serving The Lord"), Key(kbEsc), Closed()}},
};

TEST_F(MenuDrag, VerseProgramDragsEndInAStateThatAReleaseOrEscLeaves) {
  for (const TDragCase& c : VerseDrags) {
    SCOPED_TRACE(c.Name);
    Looks = 0;
    TBoundedTerminal* t = Install<TBoundedTerminal>(80, 25);
    TVerseApp app;
    Script(t, c.Steps, {"Alt+O", "Warranty", "Always Serving The Lord"});
    // The program still answers the keyboard afterwards.
    Script(t, {Key(kbAltI), Shows("Warranty"), Key(kbEsc), Key(kbEsc), Closed()}, {"Alt+O", "Warranty"});
    t->PushKey(kbAltC);
    int looks = 0;
    for (const TStep& s : c.Steps) looks += s.What == evNothing;
    EXPECT_NO_THROW(app.Run());
    EXPECT_TRUE(t->ScriptEmpty());
    EXPECT_EQ(Looks, looks + 2);
  }
}

// setup's bar: " Setup Menu " over columns 1 to 14, " Help " over 15 to 22.
TEST_F(MenuDrag, InstallerDragsPastTheLastTitleEndInAStateThatAReleaseOrEscLeaves) {
  const std::vector<TDragCase> drags = {
      {"drag past the last title, release",
       {Down(4, 0), Shows("Alt+I"), Move(18, 0), Shows("Warranty"), Move(30, 0), Shows(""), Up(30, 0),
        Closed()}},
      {"drag past the last title, Esc",
       {Down(18, 0), Move(79, 0), Shows(""), Key(kbEsc), Closed(), Move(40, 0), Up(40, 0), Closed()}},
      {"back onto a title and release on its item",
       {Down(4, 0), Move(30, 0), Move(16, 0), Shows("Warranty"), Move(17, 3), Up(17, 3),
        Shows("Always Serving The Lord"), Key(kbEsc), Closed()}},
  };
  for (const TDragCase& c : drags) {
    SCOPED_TRACE(c.Name);
    Looks = 0;
    TBoundedTerminal* t = Install<TBoundedTerminal>(80, 25);
    t->PushKey(kbEsc);  // the About box it greets with
    TSetupApp app;
    Script(t, c.Steps, {"Alt+I", "Warranty", "Always Serving The Lord"});
    t->PushKey(kbAltX);
    int looks = 0;
    for (const TStep& s : c.Steps) looks += s.What == evNothing;
    EXPECT_NO_THROW(app.Run());
    EXPECT_TRUE(t->ScriptEmpty());
    EXPECT_EQ(Looks, looks);
    app.Done();
  }
}

}  // namespace
