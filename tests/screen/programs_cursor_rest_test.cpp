// Where the cursor rests in both programs, for a screen reader that reads where it is.
// Hidden, it lies on the verse's first character while the verse window has the
// focus, on the first cell of a box's focused control, on the selected item of a
// menu; an input line shows it at its text cursor. And which Esc keys went to no
// view, told to the terminal so that a letter after them can be an Alt key.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "installer/setup_app.h"
#include "support/app_fixture.h"
#include "support/memory_screen.h"
#include "support/setup_fixture.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"
#include "support/verse_folder.h"
#include "tv/memory_terminal.h"
#include "verse/verse_app.h"

namespace {

// A key, or a left click where X is not negative.
struct TInput {
  ushort Key = 0;
  int X = -1, Y = -1;
};
TInput Press(ushort key) { return {key}; }
TInput Click(int x, int y) { return {0, x, y}; }

void Push(TMemoryTerminal* t, const std::vector<TInput>& inputs) {
  for (const TInput& i : inputs) {
    if (i.X >= 0) t->PushClick(i.X, i.Y);
    else t->PushKey(i.Key);
  }
}

struct TRestCase {
  const char* Name;
  std::vector<TInput> To;    // what opens the state looked at
  int X, Y;                  // where the cursor is then
  bool Visible;              // and whether it shows
  std::vector<TInput> Back;  // what closes it again
};

void PrintTo(const TRestCase& c, std::ostream* os) { *os << c.Name; }

void ExpectCursor(TMemoryTerminal* t, const TRestCase& c) {
  EXPECT_EQ(t->CursorPos.x, c.X) << Screen(t);
  EXPECT_EQ(t->CursorPos.y, c.Y);
  EXPECT_EQ(t->CursorVisible, c.Visible);
}

// On 80 x 25: the verse window's text area starts at column 1, row 5; the verse box
// stands at column 20, row 6, its OK button at column 30 of row 16; the About box at
// column 17, row 4, its button at column 33 of row 17.
const TRestCase VerseCases[] = {
    {"VerseWindow", {}, 2, 6, false, {}},
    {"VerseBoxOnItsButton", {Click(40, 10)}, 30, 16, false, {Press(kbEsc)}},
    {"AboutBoxOnItsButton", {Press(kbAltI), Press('a')}, 33, 17, false, {Press(kbEsc)}},
    {"WarrantyBoxOnItsButton", {Press(kbAltI), Press('w')}, 33, 15, false, {Press(kbEsc)}},
    {"MenuBarOnTheSelectedTitle", {Press(kbF5)}, 2, 0, false, {Press(kbEsc)}},
    {"MenuBarOnTheNextTitle", {Press(kbF5), Press(kbRight)}, 15, 0, false, {Press(kbEsc)}},
    {"MenuBoxOnTheSelectedItem", {Press(kbAltI)}, 16, 2, false, {Press(kbEsc)}},
    {"MenuBoxOnTheNextItem", {Press(kbAltI), Press(kbDown)}, 16, 3, false, {Press(kbEsc)}},
    {"BackOnTheVerseAfterABox", {Click(40, 10), Press(kbEsc)}, 2, 6, false, {}},
};

class VerseCursorRest : public TVerseFolderTest, public ::testing::WithParamInterface<TRestCase> {};

TEST_P(VerseCursorRest, RestsThere) {
  const TRestCase& c = GetParam();
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  Push(t, c.To);
  t->PushIdle();
  t->PushIdle();
  Check([&] { ExpectCursor(t, c); });
  Push(t, c.Back);
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(Checks, 1);
}

INSTANTIATE_TEST_SUITE_P(Verse, VerseCursorRest, ::testing::ValuesIn(VerseCases),
                         [](const auto& test) { return std::string(test.param.Name); });

class VerseCursorRestFolder : public TVerseFolderTest {};

// The text area's first cell when the verse starts elsewhere is where its first
// character is; without a verse, where the panel's text starts.
TEST_F(VerseCursorRestFolder, OnTheFirstCharacterWhereverTheVerseStarts) {
  WriteFile(Dir / "Sorelt30.dat", Scramble("\r\n\r\nLow verse.$"));
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  Check([&] {
    EXPECT_EQ(t->Text(2, 8, 10), "Low verse.");
    ExpectCursor(t, {"", {}, 2, 8, false, {}});
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(Checks, 1);
}

TEST_F(VerseCursorRestFolder, WhereTheTextWouldStartInAnEmptyWindow) {
  WriteFile(Dir / "Sorelt30.ini", "other=1\r\n");  // no position: nothing is loaded
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  Check([&] {
    for (int y = 5; y < 14; ++y) EXPECT_EQ(t->Text(1, y, 78), std::string(78, ' ')) << y;
    ExpectCursor(t, {"", {}, 2, 6, false, {}});
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(Checks, 1);
}

TEST_F(VerseCursorRestFolder, OnTheErrorBoxButtonThenOnTheFailurePanel) {
  std::filesystem::remove(Dir / "Sorelt30.dat");
  TMemoryTerminal* t = Install(80, 25);
  // The error box comes while the program is being built, over the desktop: 40 x 9
  // at column 20, row 8, its button at column 35 of row 14.
  Check([&] {
    EXPECT_TRUE(t->Find("Error"));
    ExpectCursor(t, {"", {}, 35, 14, false, {}});
  });
  t->PushKey(kbEsc);
  TVerseApp app;
  Check([&] {
    EXPECT_EQ(t->Text(2, 6, 21), "Cannot Display Verse.");
    ExpectCursor(t, {"", {}, 2, 6, false, {}});
  });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(Checks, 2);
}

// setup's boxes: the About box it greets with (at column 17, row 4, as in the verse
// program), the installation dialog at column 22, row 7 with its drive line at
// column 32 of row 10, its directory line at column 36 of row 12 and its OK button at
// column 25 of row 15.
const TRestCase SetupCases[] = {
    {"DriveLineAtItsTextCursor", {Press(kbAltI)}, 34, 10, true, {Press(kbEsc)}},
    {"DirectoryLineAtItsTextCursor", {Press(kbAltI), Press(kbTab)}, 45, 12, true, {Press(kbEsc)}},
    {"OkButton", {Press(kbAltI), Press(kbTab), Press(kbTab)}, 25, 15, false, {Press(kbEsc)}},
    {"CancelButton",
     {Press(kbAltI), Press(kbTab), Press(kbTab), Press(kbTab)},
     43,
     15,
     false,
     {Press(kbEsc)}},
    {"AboutBoxOnItsButton", {Press(kbAltB)}, 33, 17, false, {Press(kbEsc)}},
    {"MenuBoxOnTheSelectedItem", {Press(kbAltH)}, 17, 2, false, {Press(kbEsc)}},
};

class SetupCursorRest : public TSetupScreenTest, public ::testing::WithParamInterface<TRestCase> {};

TEST_P(SetupCursorRest, RestsThere) {
  const TRestCase& c = GetParam();
  Start();
  Push(Term, c.To);
  Check([&] { ExpectCursor(Term, c); });
  Push(Term, c.Back);
  Term->PushKey(kbAltX);
  App->Run();
  EXPECT_EQ(Checks, 1);
}

INSTANTIATE_TEST_SUITE_P(Setup, SetupCursorRest, ::testing::ValuesIn(SetupCases),
                         [](const auto& test) { return std::string(test.param.Name); });

class SetupCursorRestStart : public TSetupScreenTest {};

TEST_F(SetupCursorRestStart, TheGreetingAboutBoxOnItsButton) {
  Install(80, 25);
  Check([&] { ExpectCursor(Term, {"", {}, 33, 17, false, {}}); });
  Term->PushKey(kbEsc);
  App = std::make_unique<TSetupApp>();
  Term->PushKey(kbAltX);
  App->Run();
  EXPECT_EQ(Checks, 1);
}

// Only an Esc that no view took is told to the terminal: not one that closes a box or
// leaves a menu.
class UnusedEscape : public TVerseFolderTest {};

TEST_F(UnusedEscape, VerseProgramTellsOnlyTheEscNoViewTook) {
  TMemoryTerminal* t = Install(80, 25);
  TVerseApp app;
  t->PushKey(kbEsc);
  Check([&] { EXPECT_EQ(t->UnusedEscapes, 1); });
  for (const std::vector<TInput>& used : std::vector<std::vector<TInput>>{
           {Click(40, 10), Press(kbEsc)},              // the verse box
           {Press(kbAltI), Press('a'), Press(kbEsc)},  // About
           {Press(kbF5), Press(kbEsc)},                // the menu bar
           {Press(kbAltU), Press(kbEsc)},              // a menu box, and the bar with it
           {Press(kbAltO), Press(kbEsc)},              // the colours dialog
       })
    Push(t, used);
  Check([&] { EXPECT_EQ(t->UnusedEscapes, 1); });
  t->PushKey(kbEsc);
  Check([&] { EXPECT_EQ(t->UnusedEscapes, 2); });
  t->PushKey(kbAltC);
  app.Run();
  EXPECT_EQ(Checks, 3);
}

class UnusedEscapeSetup : public TSetupScreenTest {};

TEST_F(UnusedEscapeSetup, SetupTellsOnlyTheEscNoViewTook) {
  Start();  // its About box closed by Esc
  Check([&] { EXPECT_EQ(Term->UnusedEscapes, 0); });
  Push(Term, {Press(kbAltI), Press(kbEsc), Press(kbAltS), Press(kbEsc)});
  Check([&] { EXPECT_EQ(Term->UnusedEscapes, 0); });
  Term->PushKey(kbEsc);
  Check([&] { EXPECT_EQ(Term->UnusedEscapes, 1); });
  Term->PushKey(kbAltX);
  App->Run();
  EXPECT_EQ(Checks, 3);
}

}  // namespace
