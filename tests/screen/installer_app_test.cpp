// The installer on the memory terminal: its shell, the installation dialog, the
// confirmation dialogs and the install procedure with every box it shows, by keys
// and by the mouse.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/textfile.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "support/app_fixture.h"
#include "support/dos_temp_drives.h"
#include "support/memory_screen.h"
#include "support/setup_fixture.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"
#include "tv/palettes.h"

namespace {

// Runs the installer's shell and dialogs on a memory terminal and compares screen cells, colours
// and returned values with fixed expectations. Each test first queues a script of keys, clicks and
// actions, then makes a call that blocks, such as App->Run() or ExecInstallDialog, which takes the
// entries in order. An action therefore sees the screen that the entries before it produced, and
// the script must already hold the entry that ends the blocking call. Coordinates are zero-based
// cells of an 80 by 25 screen. The keyboard tests take their application from Start or build it
// themselves, while the mouse tests get one from their own SetUp.
class InstallerScreen : public TSetupScreenTest {};

TEST_F(InstallerScreen, AboutBoxGreetsThenDesktopShowsMenuAndFullWidthStatusLine) {
  Install(80, 25);
  bool aboutFirst = false;
  // The application's constructor shows the About box and waits for it to close, so both this look
  // at the screen and the Esc after it must be queued before the object is built.
  Term->PushAction([&] {
    aboutFirst = DoubleFrameAt(Term, 17, 4, 45, 16) && Term->Text(36, 4, 7) == " About " &&
                 Term->Find("Always Serving The Lord\x13");
  });
  Term->PushKey(kbEsc);
  App = std::make_unique<TSetupApp>();
  EXPECT_TRUE(aboutFirst) << Screen(Term);
  Check([&] {
    EXPECT_FALSE(Term->Find("About"));
    EXPECT_EQ(Term->Text(0, 0, 21), "   Setup Menu    Help");
    EXPECT_EQ(Term->Attr(3, 0), 0x74);   // hot letter S
    EXPECT_EQ(Term->Attr(17, 0), 0x74);  // hot letter H
    EXPECT_EQ(Term->Text(0, 24, 13), "  Exit Setup ");
    EXPECT_EQ(Term->Attr(3, 24), 0x74);  // hot letter x
    // Columns 4 to 79: 4 + 76 = 80, so the colour runs to the right edge of the screen.
    EXPECT_EQ(AttrOf(Term, 4, 24, 76), 0x70);
    // The whole bottom row is the status line: the banner's colour strip is hidden.
    for (int x = 13; x < 80; ++x) EXPECT_EQ(Term->Char(x, 24), ' ') << x;
    EXPECT_EQ(Term->Attr(40, 12), 0x71);  // the banner
  });
  Term->PushKey(kbAltX);
  App->Run();
  // An expectation inside a queued check that never runs cannot fail, so the number of checks that
  // ran is tested too.
  EXPECT_EQ(Checks, 1);
}

// Builds the application once per display mode and expects the same 127 palette entries each time:
// those listed in the table with their new value, the others equal to StdAppColor. Entry 34 must
// be 0x4A, for example, while 31 is not listed and keeps its standard colour.
TEST_F(InstallerScreen, PaletteIsTheColourPaletteWithRedDialogsOnEveryDisplay) {
  const std::vector<std::pair<int, int>> replaced = {
      {17, 0x4A}, {32, 0x4F}, {33, 0x4F}, {34, 0x4A}, {35, 0x60}, {36, 0x60}, {37, 0x4F}, {38, 0x40},
      {39, 0x4F}, {40, 0x4E}, {46, 0x40}, {47, 0x10}, {48, 0x1F}, {49, 0x1E}, {57, 0x0A}, {58, 0x3E}};
  for (int mode : {apColor, apBlackWhite, apMonochrome}) {
    SCOPED_TRACE(mode);
    Install(80, 25, mode);
    int frame = 0, text = 0, button = 0;
    // The three cells are read while the constructor still holds the About box open, so they show
    // the palette as drawn and not just as stored.
    Term->PushAction([&] {
      frame = Term->Attr(17, 4);
      text = Term->Attr(44, 6);     // "Sorelt 3.0"
      button = Term->Attr(34, 17);  // the OK button's face
    });
    Term->PushKey(kbEsc);
    TSetupApp app;
    TPalette* p = app.GetPalette();
    ASSERT_EQ(p->Length(), 127);
    for (int i = 1; i <= 127; ++i) {
      auto it = std::find_if(replaced.begin(), replaced.end(), [i](const auto& r) { return r.first == i; });
      EXPECT_EQ((*p)[i], it != replaced.end() ? it->second : StdAppColor[i]) << "entry " << i;
    }
    // In a text attribute the high digit is the background and the low digit the foreground: 0x4F
    // is white on red, 0x2F white on green.
    EXPECT_EQ(frame, 0x4F);
    EXPECT_EQ(text, 0x4F);
    EXPECT_EQ(button, 0x2F);
    app.Done();
  }
}

// Reaches the same boxes by shortcut keys and through the menus in one run. Each box is modal and
// must be closed by its own Esc before the next entry can reach the menu bar.
TEST_F(InstallerScreen, KeysMenusAndStatusLineRunTheirCommands) {
  Start();
  // These lambdas are evaluated when their check runs. Each asks for the frame at its exact place
  // as well as a text, so another box left open does not pass for the expected one.
  auto warranty = [&] { return DoubleFrameAt(Term, 10, 6, 60, 12) && Term->Find("<< WARRANTY >>"); };
  auto about = [&] { return DoubleFrameAt(Term, 17, 4, 45, 16) && Term->Find(" About "); };
  auto dialog = [&] { return DoubleFrameAt(Term, 22, 7, 35, 11) && Term->Find("<> Installation Menu <>"); };
  Term->PushKey(kbAltW);
  Check([&] { EXPECT_TRUE(warranty()); });
  Term->PushKey(kbEsc);
  Term->PushKey(kbAltB);
  Check([&] { EXPECT_TRUE(about()); });
  Term->PushKey(kbEsc);
  Term->PushKey(kbAltI);
  Check([&] { EXPECT_TRUE(dialog()); });
  Term->PushKey(kbEsc);
  // The menus: Setup Menu > Install, Help > Warranty, Help > About.
  Term->PushKey(kbAltS);
  Check([&] { EXPECT_TRUE(Term->Find(" Install   Alt+I")); });
  // Enter without an arrow key runs Install, so the menu must open with that item selected.
  Term->PushKey(kbEnter);
  Check([&] { EXPECT_TRUE(dialog()); });
  Term->PushKey(kbEsc);
  Term->PushKey(kbAltH);
  Check([&] {
    int x = 0, y = 0;
    ASSERT_TRUE(Term->Find("  Warranty  ", &x, &y));
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(Term->Find("  About  ", &x, &y));
    EXPECT_EQ(y, 3);
  });
  Term->PushText("w");
  Check([&] { EXPECT_TRUE(warranty()); });
  Term->PushKey(kbEsc);
  Term->PushKey(kbAltH);
  Term->PushText("b");
  Check([&] { EXPECT_TRUE(about()); });
  Term->PushKey(kbEsc);
  // The menu box holds the word About as well, so this shows that both the box and the menu it
  // came from are gone.
  Check([&] { EXPECT_FALSE(Term->Find("About")); });
  // This click ends App->Run(); without it the loop would have no entry that closes the program.
  Term->PushClick(5, 24);  // " Exit Setup"
  App->Run();
  EXPECT_EQ(Checks, 9);
  EXPECT_TRUE(Term->ScriptEmpty());
}

TEST_F(InstallerScreen, InstallationDialogStandsAtItsBoundsWithTheFocusOnTheDrive) {
  Start();
  Check([&] {
    EXPECT_TRUE(DoubleFrameAt(Term, 22, 7, 35, 11));
    EXPECT_EQ(Term->Text(26, 7, 27), "  <> Installation Menu <>  ");
    EXPECT_EQ(AttrOf(Term, 22, 7, 35), 0x4F);
    // Labels stand one column into their bounds.
    EXPECT_EQ(Term->Text(23, 10, 9), "  Drive: ");
    EXPECT_EQ(AttrOf(Term, 23, 10, 9), 0x4F);  // lit: its line has the focus
    EXPECT_EQ(Term->Text(23, 12, 13), "  Directory: ");
    EXPECT_EQ(AttrOf(Term, 23, 12, 13), 0x40);
    // The drive line, its whole text selected; the directory line, 10 columns.
    EXPECT_EQ(Term->Text(32, 10, 3), " C ");
    // Column 33 holds the C in the selection colour, while the blank at 32 keeps the line's own
    // colour. The cursor stands behind the letter, at 34.
    EXPECT_EQ(Term->Attr(33, 10), 0x2F);
    EXPECT_EQ(Term->Attr(32, 10), 0x1F);
    EXPECT_TRUE(Term->CursorVisible);
    EXPECT_EQ(Term->CursorPos.y, 10);
    EXPECT_EQ(Term->CursorPos.x, 34);
    EXPECT_EQ(Term->Text(36, 12, 10), " SORELT30 ");
    EXPECT_EQ(AttrOf(Term, 36, 12, 10), 0x1F);
    // The directory line covers columns 36 to 45, so column 46 must already show the dialog's
    // background.
    EXPECT_EQ(Term->Attr(46, 12), 0x4F);
    // OK (the default) and Cancel, with their shadows.
    EXPECT_EQ(Term->Text(26, 15, 8), "   OK   ");
    // The face starts at column 26 with three blanks, which puts O at 29 and K at 30. K has the
    // other colour because it is the hot letter, the one Alt+K answers to.
    EXPECT_EQ(Term->Attr(29, 15), 0x2B);
    EXPECT_EQ(Term->Attr(30, 15), 0x2E);
    // The shadow stands directly behind the face: 26 + 8 = 34 here, and 44 + 8 = 52 for Cancel.
    EXPECT_EQ(Term->Char(34, 15), 0xDC);
    EXPECT_EQ(Term->Text(44, 15, 8), " Cancel ");
    EXPECT_EQ(Term->Attr(45, 15), 0x20);
    EXPECT_EQ(Term->Char(52, 15), 0xDC);
    EXPECT_EQ(Term->Char(53, 15), ' ');
  });
  Term->PushKey(kbEnter);
  TInstallData data;
  EXPECT_EQ(ExecInstallDialog(data), cmOK);
  EXPECT_EQ(Checks, 1);
}

// Each case runs the dialog once with its own script. The first typed character replaces the
// selected default, so "dq" gives "d": d replaces C, and q no longer fits. Backspace on a selected
// text empties the line. Four Tabs pass the directory, OK and Cancel and return to the drive,
// where z again replaces the text.
TEST_F(InstallerScreen, InstallationDialogReturnsWhatWasTypedWithFreshDefaults) {
  const struct {
    const char* Name;
    std::vector<ushort> Keys;
    std::string Text;  // typed after the keys
    std::vector<ushort> Then;
    ushort Result;
    std::string Drive, Directory;
  } cases[] = {
      {"Enter", {}, "", {kbEnter}, cmOK, "C", "SORELT30"},
      {"Esc", {}, "", {kbEsc}, cmCancel, "C", "SORELT30"},
      {"Alt+K", {}, "", {kbAltK}, cmOK, "C", "SORELT30"},
      {"Alt+A", {}, "", {kbAltA}, cmCancel, "C", "SORELT30"},
      {"one drive character only, case kept", {}, "dq", {kbEnter}, cmOK, "d", "SORELT30"},
      {"fields are returned after a cancel", {}, "e", {kbEsc}, cmCancel, "e", "SORELT30"},
      {"empty drive", {kbBack}, "", {kbEnter}, cmOK, "", "SORELT30"},
      {"directory replaced", {kbTab}, "APPS\\VERSE\\", {kbEnter}, cmOK, "C", "APPS\\VERSE\\"},
      {"directory of 100 characters",
       {kbTab},
       std::string(101, 'x'),
       {kbEnter},
       cmOK,
       "C",
       std::string(100, 'x')},
      {"Tab goes round to the buttons and back",
       {kbTab, kbTab, kbTab, kbTab},
       "z",
       {kbEnter},
       cmOK,
       "z",
       "SORELT30"},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (ushort k : c.Keys) Term->PushKey(k);
    Term->PushText(c.Text);
    for (ushort k : c.Then) Term->PushKey(k);
    TInstallData data;
    // Values no case expects: if the dialog kept the caller's data instead of starting from C and
    // SORELT30, or left the record alone after a cancel, the comparisons below would fail.
    data.Drive.Assign("X");
    data.Directory.Assign("EARLIER");
    EXPECT_EQ(ExecInstallDialog(data), c.Result);
    EXPECT_EQ(data.Drive.Str(), c.Drive);
    EXPECT_EQ(data.Directory.Str(), c.Directory);
    // A leftover entry would be taken by the next case's dialog, so each script must be used up
    // here.
    EXPECT_TRUE(Term->ScriptEmpty());
  }
}

// Checks the layout of both dialogs, then every way tried of closing them. Enter alone must leave
// the start-up file unchanged: it picks Don't Add in the first dialog and Continue in the second.
TEST_F(InstallerScreen, ConfirmationDialogsStandAtTheirBoundsWithTheDefaultButtonFocused) {
  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  Start();
  Check([&] {
    EXPECT_TRUE(DoubleFrameAt(Term, 14, 7, 51, 11));
    EXPECT_EQ(Term->Text(28, 7, 22), "  <> Confirmation <>  ");
    EXPECT_EQ(Term->Text(16, 9, 41), "Setup is about to add the following line ");
    EXPECT_EQ(Term->Text(16, 10, 27), "to your autoexec.bat file :");
    EXPECT_EQ(AttrOf(Term, 16, 10, 27), 0x4F);
    // The row between text and line is blank; 49 columns from 15 are the whole inside of a frame
    // 51 wide.
    EXPECT_EQ(AttrOf(Term, 15, 11, 49), 0x4F);
    EXPECT_EQ(Term->Text(23, 12, 34), line);
    EXPECT_EQ(Term->Text(18, 15, 11), " Don't Add ");
    EXPECT_EQ(Term->Attr(20, 15), 0x2F);  // focused
    // The button text begins with a blank at column 18, so D is at 19 and the plain focused colour
    // is read from the o at 20.
    EXPECT_EQ(Term->Attr(19, 15), 0x2E);  // its hot letter D
    EXPECT_EQ(Term->Char(29, 15), 0xDC);
    EXPECT_EQ(Term->Text(49, 15, 11), "    Add    ");
    EXPECT_EQ(Term->Attr(54, 15), 0x20);
    EXPECT_EQ(Term->Char(60, 15), 0xDC);
  });
  Term->PushKey(kbEnter);
  EXPECT_FALSE(ConfirmAdd(line));
  Check([&] {
    EXPECT_TRUE(DoubleFrameAt(Term, 14, 6, 51, 12));
    EXPECT_EQ(Term->Text(28, 6, 22), "  <> Confirmation <>  ");
    EXPECT_EQ(Term->Text(16, 8, 44), "Your autoexec.bat file has not been changed.");
    EXPECT_EQ(Term->Text(16, 9, 39), "A verse will not be displayed when your");
    EXPECT_EQ(Term->Text(16, 10, 38), "computer is booted unless you add the ");
    EXPECT_EQ(Term->Text(16, 11, 42), "following line to your autoexec.bat file :");
    EXPECT_EQ(Term->Text(23, 13, 34), line);
    EXPECT_EQ(Term->Text(18, 15, 10), " Continue ");
    EXPECT_EQ(Term->Attr(20, 15), 0x2F);
    EXPECT_EQ(Term->Text(49, 15, 11), "  Go back  ");
    EXPECT_EQ(Term->Attr(53, 15), 0x20);
  });
  Term->PushKey(kbEnter);
  EXPECT_EQ(ConfirmNotAdded(line), cmOK);
  // The other buttons, by their letters, and Esc.
  const struct {
    bool First;
    ushort Key;
    ushort Result;
  } keys[] = {{true, kbAltA, cmOK},      {true, KeyCodeForChar('a'), cmOK},
              {true, kbEsc, cmCancel},   {true, kbAltD, cmCancel},
              {false, kbAltG, cmCancel}, {false, KeyCodeForChar('g'), cmCancel},
              {false, kbEsc, cmCancel},  {false, kbAltC, cmOK}};
  // ConfirmAdd returns a bool, so its expected command is reduced to whether it is cmOK.
  // ConfirmNotAdded returns the command itself, where Go back and Esc both give cmCancel.
  for (const auto& k : keys) {
    Term->PushKey(k.Key);
    if (k.First) {
      EXPECT_EQ(ConfirmAdd(line), k.Result == cmOK) << k.Key;
    } else {
      EXPECT_EQ(ConfirmNotAdded(line), k.Result) << k.Key;
    }
  }
  EXPECT_EQ(Checks, 2);
  EXPECT_TRUE(Term->ScriptEmpty());
}

TEST_F(InstallerScreen, SecondDialogShowsOnlyWhatFitsOfALongLine) {
  // 3 + 100 + 1 + 12 + 1 + 1 + 100 = 218 characters; 86 of them fit behind the text.
  const std::string line = "C:\\" + std::string(100, 'D') + "\\SORELT30.EXE \\" + std::string(100, 'D');
  Start();
  // Starts at a count no screen can give, so a check that never ran cannot pass as a result.
  int shown = -1;
  Check([&] {
    shown = 0;
    // Counts over the whole dialog, rows 6 to 17 and columns 14 to 64. The fixed text and the
    // buttons hold no capital D, so only the line adds to the sum.
    for (int y = 6; y < 18; ++y)
      for (int x = 14; x < 65; ++x) shown += Term->Char(x, y) == 'D';
  });
  Term->PushKey(kbEnter);
  ConfirmNotAdded(line);
  // The 86 characters that fit begin with C:\, which leaves 86 - 3 = 83 letters D, all from the
  // first directory name.
  EXPECT_EQ(shown, 83);
}

}  // namespace

// The mouse on the menus, the installation dialog and the confirmation dialogs.
namespace {
// Gives each mouse test a running application with the About box already dismissed. The Esc has to
// be queued before the constructor, which would otherwise wait on the box.
class InstallerMouse : public TScreenTest {
 protected:
  void SetUp() override {
    Install(80, 25);
    Term->PushKey(kbEsc);  // the About box
    App = std::make_unique<TSetupApp>();
  }
  // Takes things down in the reverse order of SetUp: the application's Done runs before the base
  // fixture cleans up. The object itself is deleted later, together with the fixture.
  void TearDown() override {
    App->Done();
    TScreenTest::TearDown();
  }
  std::unique_ptr<TSetupApp> App;
};

TEST_F(InstallerMouse, MenusOpenTheirBoxesByClicks) {
  // The flags start false and are set only by queued actions, so an action that never ran fails
  // its test after Run.
  bool dialog = false, about = false, warranty = false;
  // " Setup Menu " and its " Install " item.
  Term->PushClick(5, 0);
  Term->PushClick(5, 2);
  Term->PushAction(
      [&] { dialog = DoubleFrameAt(Term, 22, 7, 35, 11) && Term->Find("<> Installation Menu <>"); });
  // Cancel covers columns 44 to 51. The dialog is modal, so it must close before the click on Help
  // can reach the menu bar.
  Term->PushClick(46, 15);  // Cancel
  // " Help ": Warranty on the first row of its box, About on the second.
  Term->PushClick(19, 0);
  Term->PushClick(20, 2);
  Term->PushAction([&] { warranty = DoubleFrameAt(Term, 10, 6, 60, 12) && Term->Find("<< WARRANTY >>"); });
  Term->PushClick(40, 15);  // its OK
  Term->PushClick(19, 0);
  Term->PushClick(20, 3);
  Term->PushAction([&] { about = DoubleFrameAt(Term, 17, 4, 45, 16) && Term->Find(" About "); });
  Term->PushClick(40, 17);  // its OK
  Term->PushClick(5, 24);   // " Exit Setup"
  App->Run();
  EXPECT_TRUE(Term->ScriptEmpty());
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(warranty);
  EXPECT_TRUE(about);
}

// Calls the dialogs directly, without App->Run(), each with just the clicks that end it. The
// clicks rely on the cells the keyboard tests check, so moving a control means changing both.
TEST_F(InstallerMouse, DialogFieldsAndButtonsAnswerClicks) {
  // A click on the directory line selects its whole text, so that typing replaces it;
  // a click on the drive's label brings the focus back to the drive line.
  Term->PushClick(40, 12);
  Term->PushText("VERSE");
  Term->PushClick(25, 10);
  // Replaces the C, which shows that the click on the label selected the drive's text as well as
  // giving it the focus.
  Term->PushText("d");
  Term->PushClick(29, 15);  // OK
  TInstallData data;
  EXPECT_EQ(ExecInstallDialog(data), cmOK);
  EXPECT_EQ(data.Drive.Str(), "d");
  EXPECT_EQ(data.Directory.Str(), "VERSE");

  Term->PushClick(47, 15);  // Cancel
  EXPECT_EQ(ExecInstallDialog(data), cmCancel);
  // The dialog has no close icon to click and cannot be dragged away.
  Term->PushClick(24, 7);
  // The frame still at its old bounds shows that the click on the top border neither closed nor
  // moved the dialog; the Esc is what ends it.
  Term->PushAction([&] { EXPECT_TRUE(DoubleFrameAt(Term, 22, 7, 35, 11)); });
  Term->PushKey(kbEsc);
  EXPECT_EQ(ExecInstallDialog(data), cmCancel);

  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  Term->PushClick(54, 15);  // Add
  EXPECT_TRUE(ConfirmAdd(line));
  Term->PushClick(22, 15);  // Don't Add
  EXPECT_FALSE(ConfirmAdd(line));
  // The same cell was Add in the first dialog; here it is Go back, which returns cmCancel so that
  // the caller can tell it from Continue.
  Term->PushClick(54, 15);  // Go back
  EXPECT_EQ(ConfirmNotAdded(line), cmCancel);
  Term->PushClick(22, 15);  // Continue
  EXPECT_EQ(ConfirmNotAdded(line), cmOK);
  EXPECT_TRUE(Term->ScriptEmpty());
}

}  // namespace
