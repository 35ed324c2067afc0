// The colours dialog of the verse program on the memory terminal: what it shows, what
// choosing does to the screen and to "Color.pal", and how Cancel and a file that
// cannot be written leave things.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/drives.h"
#include "support/app_fixture.h"
#include "support/memory_screen.h"
#include "support/palette_bytes.h"
#include "support/special_files.h"
#include "support/test_files.h"
#include "support/verse_folder.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"
#include "tv/palettes.h"
#include "verse/color_dialog.h"
#include "verse/help_contexts.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"
#include "verse/verse_palettes.h"

namespace {

namespace fs = std::filesystem;

// The dialog, 74 x 18, centred on the 80 x 25 desktop.
constexpr int DX = 3, DY = 3;
// Its parts, on the screen.
constexpr int GroupX = DX + 4, GroupY = DY + 3;  // first character of the first group
constexpr int ItemX = DX + 30, ItemY = DY + 3;
constexpr int FgX = DX + 56, FgY = DY + 3;  // the first swatch's first cell
constexpr int BgX = DX + 56, BgY = DY + 9;
constexpr int SampleX = DX + 3, SampleY = DY + 10;
constexpr int OkX = DX + 56, OkY = DY + 12;  // the buttons' left edges
constexpr int CancelX = DX + 56, CancelY = DY + 14;
// A banner cell that no window covers: row 2, between the menu bar and the verse window.
constexpr int BannerX = 10, BannerY = 2;

// A palette file whose palette is the built-in colour one with some entries changed.
std::string PaletteFile(const std::vector<std::pair<int, int>>& changes = {}) {
  std::string bytes =
      PaletteFileBytes(std::string_view(reinterpret_cast<const char*>(StdAppColor) + 1, AppPaletteSize));
  for (auto [entry, attr] : changes)
    bytes[PaletteEntryAt(static_cast<std::size_t>(entry))] = static_cast<char>(attr);
  return bytes;
}

// The swatch of a colour in a selector: its middle cell.
int SwatchX(int left, int color) { return left + (color % 4) * 3 + 1; }
int SwatchY(int top, int color) { return top + color / 4; }

class ColorDialogScreen : public TVerseFolderTest {
 protected:
  // The delivered data and settings files on drive C, which is the program's folder.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) Saved[i] = AppPalettes[i];
    TVerseFolderTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* f : {"Sorelt30.dat", "Sorelt30.ini"}) {
      const fs::path from = fs::path(SORELT_DIST_DIR) / f;
      ASSERT_TRUE(fs::exists(from)) << from << " is missing: build the whole project first";
      fs::copy_file(from, Dir / f, fs::copy_options::overwrite_existing);
    }
    const char* old = getenv("SORELT_DRIVES");
    if (old) SavedDrives = old, HadDrives = true;
    setenv("SORELT_DRIVES", ("C=" + Dir.string()).c_str(), 1);
    dos::ResetDrives();
    ASSERT_EQ(dos::ChDir("C:\\"), 0);
    ProgramDirectory = "C:\\";
  }
  void TearDown() override {
    if (App) App->Done();
    App.reset();
    for (int i = 0; i < 3; ++i) AppPalettes[i] = Saved[i];
    if (HadDrives) setenv("SORELT_DRIVES", SavedDrives.c_str(), 1);
    else unsetenv("SORELT_DRIVES");
    dos::ResetDrives();
    std::error_code ec;
    fs::permissions(Dir / "Color.pal", fs::perms::owner_all, ec);
    TVerseFolderTest::TearDown();
  }

  void Start(int mode = apColor) {
    Install(80, 25, mode);
    App = std::make_unique<TVerseApp>();
  }
  // Ends the run with Continue and runs the program until then.
  void Run(int checks) {
    Term->PushKey(kbAltC);
    App->Run();
    EXPECT_EQ(Checks, checks);
  }
  bool DialogOpen() const { return Term->Text(DX + 32, DY, 9) == " Colours "; }
  // The dialog opened, the banner text's foreground moved on to green, and OK.
  void ChooseGreenBannerTextAndOk() {
    Term->PushKey(kbAltO);
    Term->PushKey(kbTab);
    Term->PushKey(kbTab);
    Term->PushKey(kbRight);
    Term->PushKey(kbEnter);
  }
  std::vector<std::string> FolderNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  bool HadDrives = false;
  std::string SavedDrives;
  TPalette Saved[3];
  std::unique_ptr<TVerseApp> App;
};

TEST_F(ColorDialogScreen, ShowsGroupsItemsSelectorsAndSampleOfTheBannerText) {
  Start();
  Term->PushKey(kbAltO);
  Check([&] {
    ASSERT_TRUE(DialogOpen());
    EXPECT_EQ(Term->Char(DX, DY), 0xC9);
    EXPECT_EQ(Term->Char(DX + 73, DY + 17), 0xBC);
    EXPECT_EQ(Term->Text(DX + 3, DY + 2, 5), "Group");
    EXPECT_EQ(Term->Attr(DX + 3, DY + 2), 0x7E);  // the hot letter
    EXPECT_EQ(Term->Attr(DX + 4, DY + 2), 0x7F);  // lit: its list has the focus
    EXPECT_EQ(Term->Text(DX + 29, DY + 2, 4), "Item");
    EXPECT_EQ(Term->Attr(DX + 30, DY + 2), 0x70);
    EXPECT_EQ(Term->Text(DX + 56, DY + 2, 10), "Foreground");
    EXPECT_EQ(Term->Text(DX + 56, DY + 8, 10), "Background");
    EXPECT_EQ(Term->Text(DX + 3, DY + 9, 6), "Sample");
    const char* groups[] = {"Desktop              ", "Menus and status line", "Verse window         ",
                            "Dialogs and boxes    ", "Help window          "};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Term->Text(GroupX, GroupY + i, 21), groups[i]) << i;
    EXPECT_EQ(Term->Attr(GroupX, GroupY), 0x2F);      // focused item of the focused list
    EXPECT_EQ(Term->Attr(GroupX, GroupY + 1), 0x30);  // the others
    EXPECT_EQ(Term->Text(ItemX, ItemY, 12), "Banner text ");
    EXPECT_EQ(Term->Attr(ItemX, ItemY), 0x3E);  // chosen item of a list without focus
    EXPECT_EQ(Term->Text(ItemX, ItemY + 1, 12), "            ");
    // 16 foreground swatches, four to a row; blue (banner text 0x71) is marked.
    for (int c = 0; c < 16; ++c) {
      EXPECT_EQ(Term->Attr(SwatchX(FgX, c) - 1, SwatchY(FgY, c)), c) << c;
      EXPECT_EQ(Term->Char(SwatchX(FgX, c) + 1, SwatchY(FgY, c)), 0xDB) << c;
      EXPECT_EQ(Term->Char(SwatchX(FgX, c), SwatchY(FgY, c)), c == 1 ? 0x08 : 0xDB) << c;
    }
    // 8 background swatches; light grey is marked.
    for (int c = 0; c < 8; ++c) {
      EXPECT_EQ(Term->Attr(SwatchX(BgX, c), SwatchY(BgY, c)), c) << c;
      EXPECT_EQ(Term->Char(SwatchX(BgX, c), SwatchY(BgY, c)), c == 7 ? 0x08 : 0xDB) << c;
    }
    EXPECT_EQ(Term->Char(SwatchX(BgX, 0), BgY + 2), ' ');  // no third row
    for (int y = 0; y < 3; ++y) {
      EXPECT_EQ(Term->Text(SampleX, SampleY + y, 21), " Text Text Text Text ");
      EXPECT_EQ(Term->Attr(SampleX + 1, SampleY + y), 0x71);
    }
    EXPECT_EQ(Term->Text(OkX + 5, OkY, 2), "OK");
    EXPECT_EQ(Term->Attr(OkX + 5, OkY), 0x2B);  // the default button
    EXPECT_EQ(Term->Text(CancelX + 3, CancelY, 6), "Cancel");
    EXPECT_EQ(Term->Attr(CancelX + 3, CancelY), 0x20);
    EXPECT_EQ(Application->GetHelpCtx(), hcColours);
  });
  Term->PushKey(kbEsc);
  Run(1);
}

TEST_F(ColorDialogScreen, EachGroupListsItsItems) {
  struct TCase {
    int Group;
    std::vector<std::string> Items;  // as far as the list shows them
  };
  const TCase cases[] = {
      {0, {"Banner text"}},
      {1, {"Clock and menu text", "Hot letter", "Selected item", "Selected hot letter"}},
      {2, {"Verse text", "Frame and title"}},
      {3,
       {"Frame and background", "Close icon", "Text", "Label", "Selected label", "Label hot letter", "Button",
        "Default button", "Focused button", "Button hot letter", "Button shadow", "List",
        "Focused list item"}},
      {4,
       {"Frame and title", "Close icon", "Scroll bar", "Scroll arrows and thumb", "Help text",
        "Cross reference", "Selected reference"}},
  };
  Start();
  Term->PushKey(kbAltO);
  for (const TCase& c : cases) {
    Check([&] {
      SCOPED_TRACE(c.Group);
      EXPECT_EQ(Term->Attr(GroupX, GroupY + c.Group), 0x2F);
      for (std::size_t i = 0; i < 13; ++i) {
        std::string expected = i < c.Items.size() ? c.Items[i] : "";
        expected.resize(23, ' ');
        EXPECT_EQ(Term->Text(ItemX, ItemY + static_cast<int>(i), 23), expected) << i;
      }
    });
    Term->PushKey(kbDown);
  }
  // The dialogs' list goes on below; its last item is reached by scrolling.
  Term->PushKey(kbUp);
  Term->PushKey(kbTab);
  Term->PushKey(kbCtrlPgDn);
  Check([&] {
    EXPECT_EQ(Term->Text(ItemX, ItemY + 12, 23), "Scroll arrows and thumb");
    EXPECT_EQ(Term->Attr(ItemX, ItemY + 12), 0x2F);
  });
  Term->PushKey(kbEsc);
  Run(6);
}

// Blue on light grey becomes green on light grey with the foreground, then green on
// cyan with the background; with the mouse, yellow on blue.
TEST_F(ColorDialogScreen, ChoosingChangesTheSampleAndOkRepaintsAndWritesColorPal) {
  struct TStep {
    std::function<void(TMemoryTerminal*)> Input;
    int Sample;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    std::function<void(TMemoryTerminal*)> Ok;
    int Attr;
  };
  auto keys = [](std::vector<ushort> k) {
    return [k](TMemoryTerminal* t) {
      for (ushort key : k) t->PushKey(key);
    };
  };
  auto click = [](int x, int y) { return [x, y](TMemoryTerminal* t) { t->PushClick(x, y); }; };
  const TCase cases[] = {
      {"Tab and arrows, Enter",
       {{keys({kbTab, kbTab, kbRight}), 0x72}, {keys({kbTab, kbUp}), 0x32}},
       keys({kbEnter}),
       0x32},
      {"hot letters",
       {{keys({kbAltF, kbRight}), 0x72}, {keys({KeyCodeForChar('b'), kbUp}), 0x32}},
       keys({KeyCodeForChar('k')}),
       0x32},
      {"mouse",
       {{click(SwatchX(FgX, 14), SwatchY(FgY, 14)), 0x7E}, {click(SwatchX(BgX, 1), SwatchY(BgY, 1)), 0x1E}},
       click(OkX + 5, OkY),
       0x1E},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(Dir / "Color.Pal", PaletteFile());
    Checks = 0;
    Start();
    Term->PushKey(kbAltO);
    for (const TStep& s : c.Steps) {
      s.Input(Term);
      Check([&] { EXPECT_EQ(Term->Attr(SampleX + 1, SampleY), s.Sample); });
    }
    c.Ok(Term);
    Check([&] {
      EXPECT_FALSE(DialogOpen());
      EXPECT_EQ(Term->Attr(BannerX, BannerY), c.Attr);
      EXPECT_EQ(Term->Attr(40, 20), c.Attr);
      EXPECT_EQ((*App->GetPalette())[1], c.Attr);
    });
    Run(static_cast<int>(c.Steps.size()) + 1);
    App->Done();
    App.reset();
    // The installed file is replaced under its own name.
    EXPECT_FALSE(fs::exists(Dir / "Color.pal"));
    EXPECT_EQ(ReadFile(Dir / "Color.Pal"), PaletteFile({{1, c.Attr}}));
    AppPalettes[0] = Saved[0];
  }
}

TEST_F(ColorDialogScreen, EachItemRecoloursWhatItNames) {
  struct TCase {
    const char* Name;
    int Group, Item, Entry;
    int x, y;  // a cell drawn in that entry once the dialog is closed
  };
  // The first foreground colour after the one in force: 0x70 -> 0x71, 0x17 -> 0x18,
  // 0x1F -> 0x10.
  const TCase cases[] = {
      {"banner text", 0, 0, 1, BannerX, BannerY},
      {"menu text", 1, 0, 2, 0, 0},
      {"clock", 1, 0, 2, 75, 0},
      {"menu hot letter", 1, 1, 4, 4, 0},
      {"verse text", 2, 0, 8, 40, 12},
      {"verse window frame", 2, 1, 9, 0, 4},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Dir / "Color.pal");
    Checks = 0;
    Start();
    const int old = StdAppColor[c.Entry];
    const int attr = (old & 0xF0) | (((old & 0x0F) + 1) & 0x0F);
    Term->PushIdle();  // the clock shows the time
    Term->PushKey(kbAltO);
    for (int i = 0; i < c.Group; ++i) Term->PushKey(kbDown);
    Term->PushKey(kbTab);
    for (int i = 0; i < c.Item; ++i) Term->PushKey(kbDown);
    Term->PushKey(kbTab);
    Term->PushKey(kbRight);
    Term->PushKey(kbEnter);
    Check([&] {
      EXPECT_EQ(Term->Attr(c.x, c.y), attr);
      EXPECT_EQ(Term->Attr(BannerX, BannerY), c.Entry == 1 ? attr : 0x71);
    });
    Run(1);
    App->Done();
    App.reset();
    EXPECT_EQ(ReadFile(Dir / "Color.pal"), PaletteFile({{c.Entry, attr}}));
    AppPalettes[0] = Saved[0];
  }
}

TEST_F(ColorDialogScreen, CancelEscAndTheCloseIconChangeNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TMemoryTerminal*)> Close;
  };
  const TCase cases[] = {
      {"Esc", [](TMemoryTerminal* t) { t->PushKey(kbEsc); }},
      {"Cancel clicked", [](TMemoryTerminal* t) { t->PushClick(CancelX + 5, CancelY); }},
      {"Cancel by Tab and Enter",
       [](TMemoryTerminal* t) {
         t->PushKey(kbTab);
         t->PushKey(kbTab);
         t->PushKey(kbEnter);
       }},
      {"close icon", [](TMemoryTerminal* t) { t->PushClick(DX + 3, DY); }},
  };
  const std::string file = PaletteFile({{1, 0x1E}});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(Dir / "Color.pal", file);
    Checks = 0;
    Start();
    Term->PushKey(kbAltO);
    Term->PushKey(kbTab);
    Term->PushKey(kbTab);
    Term->PushKey(kbRight);  // into the foreground selector: 0x1F
    Term->PushKey(kbTab);
    Term->PushKey(kbRight);  // and the background: 0x2F
    Check([&] { EXPECT_EQ(Term->Attr(SampleX + 1, SampleY), 0x2F); });
    c.Close(Term);
    Check([&] {
      EXPECT_FALSE(DialogOpen());
      EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x1E);
    });
    Run(2);
    EXPECT_EQ((*App->GetPalette())[1], 0x1E);
    App->Done();
    App.reset();
    EXPECT_EQ(ReadFile(Dir / "Color.pal"), file);
    AppPalettes[0] = Saved[0];
  }
}

TEST_F(ColorDialogScreen, ReadOnlyColorPalGetsTheErrorBoxAndTheColoursStay) {
  const std::string file = PaletteFile();
  WriteFile(Dir / "Color.pal", file);
  fs::permissions(Dir / "Color.pal", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Start();
  ChooseGreenBannerTextAndOk();
  Check([&] {
    int x = 0, y = 0;
    ASSERT_TRUE(Term->Find("Error Found In File Color.pal.", &x, &y));
    EXPECT_EQ(Term->Text(36, 8, 7), " Error ");
    EXPECT_FALSE(DialogOpen());
    EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x72);
  });
  Term->PushKey(kbEnter);
  Check([&] {
    EXPECT_FALSE(Term->Find("Error Found In File"));
    EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x72);
  });
  Run(2);
  EXPECT_EQ(ReadFile(Dir / "Color.pal"), file);
  EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Color.pal", "Sorelt30.dat", "Sorelt30.ini"}));
}

// A pipe or a character device in the palette file's place takes the palette where it
// stands, and stays what it is; one that takes nothing is a file that cannot be
// written, with its box.
TEST_F(ColorDialogScreen, APipeOrADeviceAsColorPalTakesThePaletteWhereItStands) {
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full ? "a full device" : "a pipe");
    const fs::path place = Dir / "Color.pal";
    std::optional<special_files::TPipeReader> reader;
    if (full) {
      if (!special_files::PlaceDevice(special_files::FullDevice(place), place))
        GTEST_SKIP() << "no device node that the test may use safely";
    } else {
      reader.emplace(place);
      ASSERT_TRUE(reader->Ready());
    }
    struct stat before {};
    ASSERT_EQ(lstat(place.c_str(), &before), 0);
    Checks = 0;
    Start();
    ChooseGreenBannerTextAndOk();
    Check([&] {
      EXPECT_FALSE(DialogOpen());
      EXPECT_EQ(Term->Find("Error Found In File Color.pal."), full);
      EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x72);
    });
    if (full) Term->PushKey(kbEnter);
    Run(1);
    App->Done();
    App.reset();
    if (reader) {
      EXPECT_EQ(reader->Finish(), PaletteFile({{1, 0x72}}));
    }
    struct stat after {};
    ASSERT_EQ(lstat(place.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"Color.pal", "Sorelt30.dat", "Sorelt30.ini"}));
    reader.reset();
    fs::remove(place);
    AppPalettes[0] = Saved[0];
  }
}

// A loaded palette of fewer entries leaves the rest without colour; OK puts the
// whole table in force and in the file.
TEST_F(ColorDialogScreen, AShortLoadedPaletteIsAppliedAndWrittenWhole) {
  const std::string shortFile = PaletteFileBytes("\x1E");
  WriteFile(Dir / "Color.pal", shortFile);
  Start();
  Check([&] {
    EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x1E);
    EXPECT_EQ(Term->Attr(0, 0), ErrorAttr);  // the menu bar: entry 2 is beyond the palette
  });
  ChooseGreenBannerTextAndOk();
  Check([&] {
    EXPECT_EQ(Term->Attr(BannerX, BannerY), 0x1F);
    EXPECT_EQ(Term->Attr(0, 0), 0x70);
  });
  Run(2);
  EXPECT_EQ(App->GetPalette()->Length(), AppPaletteSize);
  EXPECT_EQ(ReadFile(Dir / "Color.pal"), PaletteFile({{1, 0x1F}}));
}

// Without colours the dialog offers the attributes the screen can show, each drawn in
// itself, and edits the palette of that mode only.
TEST_F(ColorDialogScreen, MonochromeAndBlackAndWhiteOfferTheirAttributes) {
  struct TCase {
    const char* Name;
    int Mode;
    const std::uint8_t* Table;
    std::vector<std::pair<std::string, int>> Choices;
    int Marked;  // the banner text's attribute in the built-in palette
    int Chosen;  // one row up from it
  };
  const TCase cases[] = {
      {"monochrome",
       apMonochrome,
       StdAppMonochrome,
       {{"Normal", 0x07}, {"Bright", 0x0F}, {"Underline", 0x01}, {"Reverse", 0x70}},
       3,
       2},
      {"black and white",
       apBlackWhite,
       StdAppBlackWhite,
       {{"Normal", 0x07},
        {"Bright", 0x0F},
        {"Dim", 0x08},
        {"Reverse", 0x70},
        {"Bright reverse", 0x7F},
        {"Dim reverse", 0x78}},
       3,
       2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Dir / "Color.pal");
    Checks = 0;
    Start(c.Mode);
    Term->PushKey(kbAltO);
    Check([&] {
      EXPECT_EQ(Term->Text(DX + 56, DY + 2, 9), "Attribute");
      EXPECT_FALSE(Term->Find("Foreground"));
      EXPECT_FALSE(Term->Find("Background"));
      for (std::size_t i = 0; i < c.Choices.size(); ++i) {
        const int y = FgY + static_cast<int>(i);
        std::string name = c.Choices[i].first;
        EXPECT_EQ(Term->Text(FgX + 2, y, static_cast<int>(name.size())), name);
        EXPECT_EQ(Term->Attr(FgX + 2, y), c.Choices[i].second) << name;
        EXPECT_EQ(Term->Attr(FgX + 15, y), c.Choices[i].second) << name;
        EXPECT_EQ(Term->Char(FgX, y), static_cast<int>(i) == c.Marked ? 0x10 : ' ') << name;
      }
      EXPECT_EQ(Term->Text(FgX, FgY + static_cast<int>(c.Choices.size()), 16), std::string(16, ' '));
    });
    Term->PushKey(KeyCodeForChar('a'));
    Term->PushKey(kbUp);
    const int attr = c.Choices[static_cast<std::size_t>(c.Chosen)].second;
    Check([&] {
      EXPECT_EQ(Term->Char(FgX, FgY + c.Chosen), 0x10);
      EXPECT_EQ(Term->Char(FgX, FgY + c.Marked), ' ');
      EXPECT_EQ(Term->Attr(SampleX + 1, SampleY), attr);
    });
    Term->PushKey(kbEnter);
    Check([&] { EXPECT_EQ(Term->Attr(BannerX, BannerY), attr); });
    Run(3);
    App->Done();
    App.reset();
    std::string expected = PaletteFile();
    expected.replace(PaletteEntryAt(1), AppPaletteSize, reinterpret_cast<const char*>(c.Table) + 1,
                     AppPaletteSize);
    expected[PaletteEntryAt(1)] = static_cast<char>(attr);
    EXPECT_EQ(ReadFile(Dir / "Color.pal"), expected);
    EXPECT_EQ(AppPalettes[apColor].Data, Saved[apColor].Data);
    AppPalettes[c.Mode] = Saved[c.Mode];
  }
}

}  // namespace
