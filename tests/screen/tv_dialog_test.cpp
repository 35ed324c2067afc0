// Dialogs, buttons, input lines, labels and message boxes on the memory terminal.
// The application's palette maps every index to itself, so an attribute on the screen
// is the application palette index that the control's colour reached.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/app_fixture.h"
#include "support/identity_palette_app.h"
#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/label.h"
#include "tv/memory_terminal.h"
#include "tv/msgbox.h"
#include "tv/statictext.h"

namespace {

constexpr ushort cmGo = 200;  // below 256, so that it can be disabled

class TTestApp : public TIdentityPaletteApp {
 public:
  // Like the programs: F1 is taken here, and presses of other buttons than the left
  // one never reach the views.
  void GetEvent(TEvent& event) override {
    TApplication::GetEvent(event);
    if (event.What == evKeyDown && event.KeyDown.KeyCode == kbF1) {
      ++HelpRequests;
      event.What = evNothing;
    }
    if (event.What == evMouseDown && event.Mouse.Buttons != mbLeftButton) event.What = evNothing;
  }
  int HelpRequests = 0;
};

// Application palette indices of the gray dialog's controls.
constexpr uchar ActiveFrame = 33;
constexpr uchar StaticTextColor = 37;
constexpr uchar LabelNormal = 38, LabelSelected = 39;
constexpr uchar ButtonNormal = 41, ButtonDefault = 42, ButtonSelected = 43, ButtonDisabled = 44,
                ButtonShortcut = 45, ButtonShadow = 46;
constexpr uchar InputNormal = 50, InputSelection = 51, InputArrow = 52;

class DialogTest : public TScreenTest {
 protected:
};

// The installation dialog's layout: two buttons, a one-character and a 100-character
// line with their labels. Centred on the 80 x 23 desktop its corner is at (22, 7).
struct TForm {
  std::unique_ptr<TDialog> Dialog;
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;
  TInputLine* Drive = nullptr;
  TLabel* DriveLabel = nullptr;
  TInputLine* Dir = nullptr;
  TLabel* DirLabel = nullptr;
};
constexpr int FormX = 22, FormY = 7;

struct TFormData {
  unsigned char Drive[2];
  unsigned char Dir[101];
};
static_assert(sizeof(TFormData) == 103);

TFormData MakeData(std::string_view drive, std::string_view dir) {
  TFormData d{};
  d.Drive[0] = static_cast<unsigned char>(drive.size());
  std::memcpy(d.Drive + 1, drive.data(), drive.size());
  d.Dir[0] = static_cast<unsigned char>(dir.size());
  std::memcpy(d.Dir + 1, dir.data(), dir.size());
  return d;
}
std::string DriveOf(const TFormData& d) {
  return std::string(reinterpret_cast<const char*>(d.Drive + 1), d.Drive[0]);
}
std::string DirOf(const TFormData& d) {
  return std::string(reinterpret_cast<const char*>(d.Dir + 1), d.Dir[0]);
}

TForm MakeForm(std::string_view drive = "C", std::string_view dir = "SORELT30") {
  TForm f;
  f.Dialog = std::make_unique<TDialog>(TRect(0, 0, 35, 11), " <> Installation Menu <> ");
  f.Dialog->Options |= ofCentered;
  f.Dialog->Flags = 0;
  f.Ok = f.Dialog->Insert(std::make_unique<TButton>(TRect(3, 8, 13, 10), "O~K", cmOK, bfDefault));
  f.Cancel = f.Dialog->Insert(std::make_unique<TButton>(TRect(21, 8, 31, 10), "C~ancel", cmCancel, bfNormal));
  f.Drive = f.Dialog->Insert(std::make_unique<TInputLine>(TRect(10, 3, 13, 4), 1));
  f.DriveLabel = f.Dialog->Insert(std::make_unique<TLabel>(TRect(1, 3, 10, 4), " Drive: ", f.Drive));
  f.Dir = f.Dialog->Insert(std::make_unique<TInputLine>(TRect(14, 5, 24, 6), 100));
  f.DirLabel = f.Dialog->Insert(std::make_unique<TLabel>(TRect(1, 5, 14, 6), " Directory: ", f.Dir));
  TFormData d = MakeData(drive, dir);
  f.Dialog->SetData(&d);
  f.Drive->Focus();
  return f;
}

TFormData ReadForm(TForm& f) {
  TFormData d{};
  std::memset(&d, 0xEE, sizeof d);
  f.Dialog->GetData(&d);
  return d;
}

TEST_F(DialogTest, DataSizeFollowsTheControlsInInsertionOrder) {
  TTestApp app;
  TForm f = MakeForm("x", "a\\b");
  EXPECT_EQ(f.Drive->DataSize(), 2u);
  EXPECT_EQ(f.Dir->DataSize(), 101u);
  EXPECT_EQ(f.Dialog->DataSize(), sizeof(TFormData));
  TFormData d = ReadForm(f);
  EXPECT_EQ(DriveOf(d), "x");
  EXPECT_EQ(DirOf(d), "a\\b");
  EXPECT_EQ(d.Dir[4], 0);  // the unused tail is cleared, not left as it was
  // A length past the maximum is cut to it.
  TFormData tooLong = MakeData("Q", "");
  tooLong.Drive[0] = 5;
  f.Dialog->SetData(&tooLong);
  EXPECT_EQ(f.Drive->Data, "Q");
}

TEST_F(DialogTest, OpensCentredWithFocusOnTheChosenLineAndItsTextSelected) {
  TTestApp app;
  TForm f = MakeForm();
  Term->PushAction([&] {
    EXPECT_EQ(f.Dialog->Origin, (TPoint{FormX, FormY - 1}));  // desktop coordinates
    EXPECT_EQ(Term->Char(FormX, FormY), 0xC9);
    EXPECT_EQ(Term->Attr(FormX, FormY), ActiveFrame);
    EXPECT_EQ(Term->Text(FormX + 4, FormY, 27),
              " "
              " <> Installation Menu <> "
              " ");
    EXPECT_EQ(Term->Char(FormX + 3, FormY), 0xCD);              // no close icon with the flags cleared
    EXPECT_EQ(Term->Attr(FormX + 30, FormY + 2), ActiveFrame);  // interior
    EXPECT_EQ(f.Dialog->Current, f.Drive);
    // Drive line: the "C" selected, the cursor after it.
    EXPECT_EQ(Term->Char(FormX + 11, FormY + 3), 'C');
    EXPECT_EQ(Term->Attr(FormX + 11, FormY + 3), InputSelection);
    EXPECT_EQ(Term->Attr(FormX + 10, FormY + 3), InputNormal);
    EXPECT_TRUE(Term->CursorVisible);
    EXPECT_EQ(Term->CursorPos, (TPoint{FormX + 12, FormY + 3}));
    // The unfocused directory line shows no selection.
    EXPECT_EQ(Term->Text(FormX + 15, FormY + 5, 8), "SORELT30");
    EXPECT_EQ(Term->Attr(FormX + 15, FormY + 5), InputNormal);
    // Labels: the drive's lit, the directory's not.
    EXPECT_EQ(Term->Text(FormX + 2, FormY + 3, 8), " Drive: ");
    EXPECT_EQ(Term->Attr(FormX + 3, FormY + 3), LabelSelected);
    EXPECT_EQ(Term->Attr(FormX + 3, FormY + 5), LabelNormal);
  });
  Term->PushKey(kbEsc);
  EXPECT_EQ(Desktop->ExecView(f.Dialog.get()), cmCancel);
}

TEST_F(DialogTest, TypingReplacesTheSelectedTextAndAFullLineRefusesMore) {
  TTestApp app;
  TForm f = MakeForm();
  Term->PushText("DE");
  Term->PushAction([&] {
    EXPECT_EQ(Term->Char(FormX + 11, FormY + 3), 'D');
    EXPECT_EQ(Term->Attr(FormX + 11, FormY + 3), InputNormal);
  });
  Term->PushKey(kbTab);
  Term->PushText(std::string(101, 'A'));
  Term->PushKey(kbEnter);
  EXPECT_EQ(Desktop->ExecView(f.Dialog.get()), cmOK);
  TFormData d = ReadForm(f);
  EXPECT_EQ(DriveOf(d), "D");
  EXPECT_EQ(DirOf(d), std::string(100, 'A'));
}

TEST_F(DialogTest, TabMovesThroughSelectableControlsInInsertionOrder) {
  TTestApp app;
  TForm f = MakeForm();
  std::vector<TView*> order;
  for (int i = 0; i < 5; ++i) {
    Term->PushKey(kbTab);
    Term->PushAction([&] { order.push_back(f.Dialog->Current); });
  }
  Term->PushKey(kbShiftTab);
  Term->PushAction([&] { order.push_back(f.Dialog->Current); });
  Term->PushKey(kbEsc);
  Desktop->ExecView(f.Dialog.get());
  EXPECT_EQ(order, (std::vector<TView*>{f.Dir, f.Ok, f.Cancel, f.Drive, f.Dir, f.Drive}));
}

TEST_F(DialogTest, TabbingIntoALineSelectsItsWholeText) {
  TTestApp app;
  TForm f = MakeForm();
  Term->PushKey(kbTab);
  Term->PushAction([&] {
    EXPECT_EQ(Term->Attr(FormX + 15, FormY + 5), InputSelection);
    EXPECT_EQ(Term->Attr(FormX + 22, FormY + 5), InputSelection);
    EXPECT_EQ(Term->Attr(FormX + 3, FormY + 5), LabelSelected);
    EXPECT_EQ(Term->Attr(FormX + 3, FormY + 3), LabelNormal);
  });
  Term->PushText("X");
  Term->PushKey(kbEnter);
  Desktop->ExecView(f.Dialog.get());
  EXPECT_EQ(DirOf(ReadForm(f)), "X");
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonUnlessAnotherButtonHasTheFocus) {
  struct TCase {
    std::vector<ushort> Keys;
    ushort Result;
  };
  const std::vector<TCase> cases = {
      {{kbEnter}, cmOK},
      {{kbTab, kbEnter}, cmOK},                       // on the directory line
      {{kbTab, kbTab, kbTab, kbEnter}, cmCancel},     // Cancel focused takes the default
      {{kbTab, kbTab, kbTab, kbTab, kbEnter}, cmOK},  // and gives it back
      {{kbAltA}, cmCancel},
      {{kbAltK}, cmOK},
      {{kbEsc}, cmCancel},
  };
  for (const TCase& c : cases) {
    TTestApp app;
    TForm f = MakeForm();
    for (ushort k : c.Keys) Term->PushKey(k);
    EXPECT_EQ(Desktop->ExecView(f.Dialog.get()), c.Result)
        << "case ending in key " << std::hex << c.Keys.back();
    Install(80, 25);
  }
}

TEST_F(DialogTest, ButtonsShowTheirStateInTheirColoursWithAShadow) {
  TTestApp app;
  TForm f = MakeForm();
  // OK: dialog (3, 8)-(13, 10), title at column 4; Cancel: (21, 8)-(31, 10), title at 2.
  const int okX = FormX + 3, okY = FormY + 8, cancelX = FormX + 21;
  Term->PushAction([&] {
    EXPECT_EQ(Term->Text(okX, okY, 10), "    OK   \xDC");
    EXPECT_EQ(Term->Attr(okX, okY), ButtonShadow);
    EXPECT_EQ(Term->Attr(okX + 1, okY), ButtonDefault);
    EXPECT_EQ(Term->Attr(okX + 4, okY), ButtonDefault);
    EXPECT_EQ(Term->Attr(okX + 5, okY), ButtonShortcut);
    EXPECT_EQ(Term->Attr(okX + 9, okY), ButtonShadow);
    EXPECT_EQ(Term->Text(okX, okY + 1, 10), "  \xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF");
    EXPECT_EQ(Term->Attr(okX + 1, okY + 1), ButtonShadow);
    EXPECT_EQ(Term->Text(cancelX, okY, 10), "  Cancel \xDC");
    EXPECT_EQ(Term->Attr(cancelX + 2, okY), ButtonNormal);
    EXPECT_EQ(Term->Attr(cancelX + 3, okY), ButtonShortcut);
  });
  Term->PushKey(kbShiftTab);  // to Cancel
  Term->PushAction([&] {
    EXPECT_EQ(Term->Attr(cancelX + 2, okY), ButtonSelected);
    EXPECT_EQ(Term->Attr(okX + 4, okY), ButtonNormal);  // lent its default away
    f.Cancel->DrawState(true);
  });
  Term->PushIdle();
  Term->PushAction([&] {
    // Pressed: the face moves one column right and the shadow turns blank.
    EXPECT_EQ(Term->Text(cancelX, okY, 10), "   Cancel ");
    EXPECT_EQ(Term->Attr(cancelX + 1, okY), ButtonShadow);
    EXPECT_EQ(Term->Attr(cancelX + 9, okY), ButtonSelected);
    EXPECT_EQ(Term->Text(cancelX, okY + 1, 10), "          ");
  });
  Term->PushKey(kbEsc);
  Desktop->ExecView(f.Dialog.get());
}

TEST_F(DialogTest, AButtonPressesOnAClickReleasedInsideOnly) {
  TTestApp app;
  TForm f = MakeForm();
  const int cancelX = FormX + 21 + 4, y = FormY + 8;
  // Dragged off before the release: nothing.
  Term->PushMouse(evMouseDown, cancelX, y, mbLeftButton);
  Term->PushMouse(evMouseMove, cancelX, y + 3, mbLeftButton);
  Term->PushMouse(evMouseUp, cancelX, y + 3, 0);
  // Released outside without a move between: nothing either.
  Term->PushMouse(evMouseDown, cancelX, y, mbLeftButton);
  Term->PushMouse(evMouseUp, cancelX + 20, y, 0);
  // The shadow column and row do not count.
  Term->PushClick(FormX + 21, y);
  Term->PushClick(cancelX, y + 1);
  // A right click never reaches the button: the application's own GetEvent drops it.
  Term->PushClick(cancelX, y, mbRightButton);
  Term->PushKey(kbF1);
  Term->PushAction([&] { EXPECT_EQ(app.HelpRequests, 1); });
  Term->PushClick(cancelX, y);
  EXPECT_EQ(Desktop->ExecView(f.Dialog.get()), cmCancel);
  // A press on a button does not take the focus from the line.
  EXPECT_EQ(f.Dialog->Current, f.Drive);
}

TEST_F(DialogTest, PlainHotLettersPressButtonsOnlyWhenTheFocusIsNotInAnInputLine) {
  TTestApp app;
  TForm f = MakeForm();
  Term->PushText("a");  // typed into the drive line
  Term->PushAction([&] { EXPECT_EQ(f.Drive->Data, "a"); });
  Term->PushKey(kbTab);
  Term->PushKey(kbTab);  // to OK
  Term->PushText("a");
  EXPECT_EQ(Desktop->ExecView(f.Dialog.get()), cmCancel);
}

TEST_F(DialogTest, AButtonWhoseCommandIsDisabledIsGreyAndDead) {
  TTestApp app;
  TView::DisableCommand(cmGo);
  auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 8), "");
  auto* off = d->Insert(std::make_unique<TButton>(TRect(2, 2, 12, 4), "~G~o", cmGo, bfNormal));
  d->Insert(std::make_unique<TButton>(TRect(15, 2, 25, 4), "~S~top", cmCancel, bfNormal));
  EXPECT_TRUE(off->GetState(sfDisabled));
  Term->PushAction([&] {
    TPoint p = off->MakeGlobal({5, 0});
    EXPECT_EQ(Term->Attr(p.x, p.y), ButtonDisabled);
  });
  Term->PushKey(kbAltG);
  Term->PushAction([&] { TView::EnableCommand(cmGo); });
  Term->PushIdle();  // the idle call tells the views that the commands changed
  Term->PushAction([&] {
    EXPECT_FALSE(off->GetState(sfDisabled));
    TPoint p = off->MakeGlobal({5, 0});
    EXPECT_EQ(Term->Attr(p.x, p.y), ButtonNormal);
  });
  Term->PushKey(kbAltS);
  // Alt+G while disabled did nothing, so Alt+S is what ended it.
  EXPECT_EQ(Desktop->ExecView(d.get()), cmCancel);
  TView::EnableCommand(cmGo);
}

TEST_F(DialogTest, ClickingALineFocusesItWithItsTextSelectedAndAClickOnALabelFocusesItsLink) {
  TTestApp app;
  TForm f = MakeForm();
  Term->PushClick(FormX + 17, FormY + 5);
  Term->PushAction([&] {
    EXPECT_EQ(f.Dialog->Current, f.Dir);
    EXPECT_EQ(f.Dir->SelStart, 0);
    EXPECT_EQ(f.Dir->SelEnd, 8);
  });
  Term->PushText("Z");
  Term->PushClick(FormX + 4, FormY + 3);  // the drive's label
  Term->PushAction([&] { EXPECT_EQ(f.Dialog->Current, f.Drive); });
  // A click inside the focused line moves the cursor there.
  Term->PushClick(FormX + 15, FormY + 5);
  Term->PushClick(FormX + 15, FormY + 5);
  Term->PushText("Y");
  Term->PushKey(kbEnter);
  Desktop->ExecView(f.Dialog.get());
  EXPECT_EQ(DirOf(ReadForm(f)), "YZ");
}

// One 100-character line holding "SORELT30", selected as when the dialog opens.
struct TEditCase {
  const char* Name;
  std::vector<ushort> Keys;
  std::string Expected;
};

TEST_F(DialogTest, EditingKeysChangeTheLineAsExpected) {
  const std::vector<TEditCase> cases = {
      {"type replaces selection", {'Z'}, "Z"},
      {"del removes selection", {kbDel}, ""},
      {"back removes selection", {kbBack}, ""},
      {"end then back", {kbEnd, kbBack}, "SORELT3"},
      {"home then del", {kbHome, kbDel}, "ORELT30"},
      {"home right back", {kbHome, kbRight, kbBack}, "ORELT30"},
      {"left left insert", {kbLeft, kbLeft, 'X'}, "SORELTX30"},
      {"overwrite", {kbHome, kbIns, 'A', 'B'}, "ABRELT30"},
      {"overwrite toggled back", {kbHome, kbIns, kbIns, 'A'}, "ASORELT30"},
      {"ctrl+y empties", {kbEnd, CtrlKey('Y')}, ""},
      {"del at end does nothing", {kbEnd, kbDel}, "SORELT30"},
      {"back at start does nothing", {kbHome, kbBack}, "SORELT30"},
  };
  for (const TEditCase& c : cases) {
    TTestApp app;
    auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 6), "");
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 100));
    TFormData data = MakeData("", "SORELT30");
    line->SetData(data.Dir);
    for (ushort k : c.Keys) Term->PushKey(k < 0x100 ? KeyCodeForChar(static_cast<uchar>(k)) : k);
    Term->PushKey(kbEsc);
    Desktop->ExecView(d.get());
    EXPECT_EQ(line->Data, c.Expected) << c.Name;
    Install(80, 25);
  }
}

// Ctrl with an arrow goes by words; Shift with a cursor key extends the selection
// from its far end. The line holds "ONE TWO THREE", the cursor at its end.
struct TSelectCase {
  const char* Name;
  std::vector<std::pair<ushort, ushort>> Keys;  // key code, shift state
  std::string Expected;
  int CurPos;
  int SelStart;
  int SelEnd;
};

TEST_F(DialogTest, WordAndShiftedCursorKeysMoveAndSelect) {
  const std::vector<TSelectCase> cases = {
      {"ctrl+right from home", {{kbHome, 0}, {kbCtrlRight, 0}}, "ONE TWO THREE", 4, 4, 4},
      {"ctrl+left from end", {{kbEnd, 0}, {kbCtrlLeft, 0}}, "ONE TWO THREE", 8, 8, 8},
      {"two ctrl+left", {{kbEnd, 0}, {kbCtrlLeft, 0}, {kbCtrlLeft, 0}}, "ONE TWO THREE", 4, 4, 4},
      {"shift+right twice",
       {{kbHome, 0}, {kbRight, kbLeftShift}, {kbRight, kbRightShift}},
       "ONE TWO THREE",
       2,
       0,
       2},
      {"shift+home from end", {{kbEnd, 0}, {kbHome, kbLeftShift}}, "ONE TWO THREE", 0, 0, 13},
      {"shift back over the anchor",
       {{kbHome, 0},
        {kbRight, 0},
        {kbRight, 0},
        {kbRight, kbLeftShift},
        {kbLeft, kbLeftShift},
        {kbLeft, kbLeftShift}},
       "ONE TWO THREE",
       1,
       1,
       2},
      {"typing replaces the shifted selection",
       {{kbEnd, 0}, {kbCtrlLeft, 0}, {kbEnd, kbLeftShift}, {'X', 0}},
       "ONE TWO X",
       9,
       9,
       9},
  };
  for (const TSelectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestApp app;
    auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 6), "");
    auto* line = d->Insert(std::make_unique<TInputLine>(TRect(2, 2, 20, 3), 100));
    const std::string text = "ONE TWO THREE";
    std::string rec(101, '\0');
    rec[0] = static_cast<char>(text.size());
    rec.replace(1, text.size(), text);
    line->SetData(rec.data());
    for (auto [k, shift] : c.Keys)
      Term->PushKey(k < 0x100 ? KeyCodeForChar(static_cast<uchar>(k)) : k, shift);
    Term->PushAction([&] {
      EXPECT_EQ(line->Data, c.Expected);
      EXPECT_EQ(line->CurPos, c.CurPos);
      EXPECT_EQ(line->SelStart, c.SelStart);
      EXPECT_EQ(line->SelEnd, c.SelEnd);
    });
    Term->PushKey(kbEsc);
    Desktop->ExecView(d.get());
    Install(80, 25);
  }
}

TEST_F(DialogTest, ALongLineScrollsWithArrowMarks) {
  TTestApp app;
  TForm f = MakeForm();
  const int x = FormX + 14, y = FormY + 5;  // the directory line, 10 columns
  Term->PushKey(kbTab);
  Term->PushKey(kbEnd);
  Term->PushText("XY");
  Term->PushAction([&] {
    // Ten characters in a line that shows eight: scrolled by two, the cursor at the end.
    EXPECT_EQ(Term->Char(x, y), 0x11);
    EXPECT_EQ(Term->Attr(x, y), InputArrow);
    EXPECT_EQ(Term->Text(x + 1, y, 8), "RELT30XY");
    EXPECT_EQ(Term->Char(x + 9, y), ' ');
    EXPECT_EQ(Term->CursorPos, (TPoint{x + 9, y}));
  });
  Term->PushKey(kbHome);
  Term->PushAction([&] {
    EXPECT_EQ(Term->Char(x, y), ' ');
    EXPECT_EQ(Term->Text(x + 1, y, 8), "SORELT30");
    EXPECT_EQ(Term->Char(x + 9, y), 0x10);
    EXPECT_EQ(Term->Attr(x + 9, y), InputArrow);
    EXPECT_EQ(Term->CursorPos, (TPoint{x + 1, y}));
  });
  Term->PushKey(kbEsc);
  Desktop->ExecView(f.Dialog.get());
}

TEST_F(DialogTest, HotLetterOfALabelFocusesItsLink) {
  TTestApp app;
  auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 8), "");
  auto* a = d->Insert(std::make_unique<TInputLine>(TRect(10, 1, 20, 2), 5));
  d->Insert(std::make_unique<TLabel>(TRect(1, 1, 9, 2), "~F~irst", a));
  auto* b = d->Insert(std::make_unique<TInputLine>(TRect(10, 3, 20, 4), 5));
  d->Insert(std::make_unique<TLabel>(TRect(1, 3, 9, 4), "~S~econd", b));
  auto* ok = d->Insert(std::make_unique<TButton>(TRect(10, 5, 20, 7), "O~K~", cmOK, bfDefault));
  Term->PushKey(kbAltF);
  Term->PushAction([&] { EXPECT_EQ(d->Current, a); });
  Term->PushText("s");  // typed into the line, not a hot letter here
  Term->PushKey(kbAltS);
  Term->PushAction([&] { EXPECT_EQ(d->Current, b); });
  Term->PushKey(kbTab);
  Term->PushAction([&] { EXPECT_EQ(d->Current, ok); });
  Term->PushText("f");  // on a button a plain hot letter of a label counts
  Term->PushAction([&] { EXPECT_EQ(d->Current, a); });
  Term->PushKey(kbEsc);
  Desktop->ExecView(d.get());
  EXPECT_EQ(a->Data, "s");
}

TEST_F(DialogTest, CommandsEndAModalDialogButNotAModelessOne) {
  TTestApp app;
  for (ushort cmd : {cmOK, cmCancel, cmYes, cmNo}) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 8), "");
    Term->PushAction([&, cmd] {
      TEvent e;
      e.What = evCommand;
      e.Message.Command = cmd;
      Application->PutEvent(e);
    });
    Term->PushIdle();
    EXPECT_EQ(Desktop->ExecView(d.get()), cmd);
  }
  auto* modeless = Desktop->Insert(std::make_unique<TDialog>(TRect(0, 0, 30, 8), "Free"));
  TEvent e;
  e.What = evCommand;
  e.Message.Command = cmOK;
  modeless->HandleEvent(e);
  EXPECT_EQ(e.What, evCommand);  // left for others
  EXPECT_TRUE(modeless->Valid(cmCancel));
}

TEST_F(DialogTest, DialogDefaultsToGrayPaletteAndMovableWithACloseIcon) {
  TTestApp app;
  auto* d = Desktop->Insert(std::make_unique<TDialog>(TRect(10, 2, 40, 10), "Hi"));
  EXPECT_EQ(d->Flags, wfMove | wfClose);
  Term->PushAction([&] {
    EXPECT_EQ(Term->Text(12, 3, 3), "[\xFE]");
    EXPECT_EQ(Term->Attr(13, 3), 34);  // icons: the dialog's entry 3
    EXPECT_EQ(Term->Attr(20, 6), ActiveFrame);
    d->Palette = dpBlueDialog;
    d->DrawView();
  });
  Term->PushAction([&] { EXPECT_EQ(Term->Attr(20, 6), 65); });
  Term->PushKey(kbAltX);
  app.Run();
}

struct TBoxCase {
  ushort Options;
  const char* Title;
  std::vector<std::pair<int, std::string>> Buttons;  // column of the button in the box, its face
  std::vector<ushort> Keys;
  ushort Result;
};

TEST_F(DialogTest, MessageBoxHasTitleCentredTextAndACentredRowOfButtons) {
  const std::vector<TBoxCase> cases = {
      {mfError | mfOKButton, "Error", {{15, "    OK   "}}, {kbEnter}, cmOK},
      {mfError | mfOKButton, "Error", {{15, "    OK   "}}, {kbEsc}, cmCancel},
      {mfWarning | mfOKCancel, "Warning", {{9, "    OK   "}, {21, "  Cancel "}}, {kbTab, kbEnter}, cmCancel},
      {mfInformation | mfYesNoCancel,
       "Information",
       {{3, "   Yes   "}, {15, "    No   "}, {27, "  Cancel "}},
       {kbAltN},
       cmNo},
      {mfConfirmation | mfYesButton | mfNoButton,
       "Confirm",
       {{9, "   Yes   "}, {21, "    No   "}},
       {kbEnter},
       cmYes},
  };
  for (const TBoxCase& c : cases) {
    TTestApp app;
    // 40 x 9 centred on the 80 x 23 desktop: screen corner (20, 8).
    const int bx = 20, by = 8;
    Term->PushAction([&] {
      std::string title = std::string(" ") + c.Title + " ";
      int tx = bx + (40 - static_cast<int>(std::strlen(c.Title))) / 2 - 1;
      EXPECT_EQ(Term->Text(tx, by, static_cast<int>(title.size())), title) << c.Title;
      // Text area: columns 3 to 37, rows 2 to 5 of the box.
      EXPECT_EQ(Term->Text(bx + 3, by + 2, 35), std::string(15, ' ') + "First" + std::string(15, ' '));
      EXPECT_EQ(Term->Attr(bx + 16, by + 2), StaticTextColor);
      EXPECT_EQ(Term->Text(bx + 3, by + 3, 6), "second");
      for (std::size_t i = 0; i < c.Buttons.size(); ++i) {
        int x = bx + c.Buttons[i].first;
        EXPECT_EQ(Term->Text(x, by + 6, 9), c.Buttons[i].second) << c.Title << " button " << i;
        EXPECT_EQ(Term->Char(x + 9, by + 6), 0xDC);
        // The first button has the focus.
        EXPECT_EQ(Term->Attr(x + 1, by + 6), i == 0 ? ButtonSelected : ButtonNormal);
      }
    });
    for (ushort k : c.Keys) Term->PushKey(k);
    EXPECT_EQ(MessageBox("\x03"
                         "First\rsecond",
                         c.Options),
              c.Result)
        << c.Title;
    EXPECT_FALSE(Term->Find(c.Title));  // gone once closed
    Install(80, 25);
  }
}

TEST_F(DialogTest, ErrorBoxFlagsAreTheClassicValue) { EXPECT_EQ(mfError | mfOKButton, 1025); }

TEST_F(DialogTest, MessageBoxIsSkippedWhenMemoryIsLow) {
  TTestApp app;
  SetLowMemory(true);
  // The script is empty: a box that ran would throw for want of input.
  EXPECT_EQ(MessageBox("x", mfError | mfOKButton), cmCancel);
  EXPECT_EQ(MessageBoxRect(TRect(0, 0, 40, 11), "x", mfError | mfOKButton), cmCancel);
  SetLowMemory(false);
}

TEST_F(DialogTest, ABoxLargerThanTheScreenIsClippedAndOutsideControlsAreHarmless) {
  TTestApp app;
  auto d = std::make_unique<TDialog>(TRect(0, 0, 120, 40), "Huge");
  d->Options |= ofCentered;
  d->Insert(std::make_unique<TButton>(TRect(200, 100, 210, 102), "Far", cmOK, bfNormal));
  d->Insert(std::make_unique<TStaticText>(TRect(-5, -5, 300, 2),
                                          "\x03"
                                          "wide"));
  d->Insert(std::make_unique<TInputLine>(TRect(110, 20, 130, 21), 10));
  Term->PushAction([&] {
    EXPECT_EQ(d->Origin, (TPoint{-20, -8}));
    EXPECT_TRUE(Term->Find("Huge") == false);  // its top line is above the screen
    EXPECT_EQ(Term->Attr(40, 12), ActiveFrame);
    EXPECT_EQ(Term->Row(24).substr(0, 6), " Alt-X");  // the status line stays in front
  });
  Term->PushKey(kbEsc);
  EXPECT_EQ(Desktop->ExecView(d.get()), cmCancel);
  Term->PushKey(kbEnter);
  EXPECT_EQ(MessageBoxRect(TRect(-10, -10, 100, 40), "big", mfInformation | mfOKButton), cmOK);
}

}  // namespace
