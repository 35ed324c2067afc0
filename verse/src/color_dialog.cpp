/*
 * Lets the user recolour the program on a private copy of the palette, which replaces the live one
 * only on OK. The two lists pick a palette entry: a new group refills the item list, and a new
 * item loads its attribute into the selectors and the sample. A choice made in a selector travels
 * back through its Changed callback to SetEntry, which writes the copy and repaints the sample.
 * SetColor and SetAttr do not call Changed, so showing an entry cannot alter it.
 */
#include "verse/color_dialog.h"

#include <algorithm>
#include <memory>

#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/label.h"
#include "tv/palettes.h"
#include "tv/scrollbar.h"
#include "tv/statictext.h"
#include "verse/color_file.h"
#include "verse/help_contexts.h"
#include "verse/settings_file.h"

namespace {

constexpr uchar Swatch = 0xDB;      // full block
constexpr uchar SwatchMark = 0x08;  // inverse bullet: the swatch with a hole
constexpr uchar MonoMark = 0x10;
constexpr int SwatchWidth = 3;
constexpr int SwatchesPerRow = 4;
constexpr std::string_view SampleWords = " Text";

// The screen's attribute for a palette entry: one of 0 has no colour.
uchar Shown(uchar attr) { return attr == 0 ? ErrorAttr : attr; }

}  // namespace

// Each number is an index into the application palette, whose colours start at 1. A group must
// have at least one item, because Entry clamps to the last index and an empty group would make
// that -1.
const std::vector<TColorGroup>& ColorGroups() {
  // Entries the program never shows are left out: disabled items, passive frames (a
  // window under a modal box keeps its active frame), the blue window's icons and
  // scroll bars, and the other window and dialog palettes.
  static const std::vector<TColorGroup> groups = {
      {"Desktop", {{"Banner text", 1}}},
      {"Menus and status line",
       {{"Clock and menu text", 2}, {"Hot letter", 4}, {"Selected item", 5}, {"Selected hot letter", 7}}},
      {"Verse window", {{"Verse text", 8}, {"Frame and title", 9}}},
      {"Dialogs and boxes",
       {{"Frame and background", 33},
        {"Close icon", 34},
        {"Text", 37},
        {"Label", 38},
        {"Selected label", 39},
        {"Label hot letter", 40},
        {"Button", 41},
        {"Default button", 42},
        {"Focused button", 43},
        {"Button hot letter", 45},
        {"Button shadow", 46},
        {"List", 57},
        {"Focused list item", 58},
        {"Selected list item", 59},
        {"Scroll bar", 35},
        {"Scroll arrows and thumb", 36}}},
      {"Help window",
       {{"Frame and title", 129},
        {"Close icon", 130},
        {"Scroll bar", 131},
        {"Scroll arrows and thumb", 132},
        {"Help text", 133},
        {"Cross reference", 134},
        {"Selected reference", 135}}},
  };
  return groups;
}

// Every mode other than apBlackWhite gets the monochrome list. Both lists are static because
// TMonoSelector keeps a reference to the one returned.
const std::vector<TMonoAttribute>& MonoAttributes(int mode) {
  // A monochrome adapter shows these four; a black-and-white screen has no underline
  // but shows grey on every shade the built-in palette uses.
  static const std::vector<TMonoAttribute> monochrome = {
      {"Normal", 0x07}, {"Bright", 0x0F}, {"Underline", 0x01}, {"Reverse", 0x70}};
  static const std::vector<TMonoAttribute> blackWhite = {
      {"Normal", 0x07},  {"Bright", 0x0F},         {"Dim", 0x08},
      {"Reverse", 0x70}, {"Bright reverse", 0x7F}, {"Dim reverse", 0x78}};
  return mode == apBlackWhite ? blackWhite : monochrome;
}

// ---- TColorList

TColorList::TColorList(const TRect& bounds, TScrollBar* vScrollBar)
    : TListViewer(bounds, 1, nullptr, vScrollBar) {}

std::string TColorList::GetText(int item, int maxLen) {
  if (item < 0 || item >= static_cast<int>(Names.size())) return {};
  std::string_view name = Names[static_cast<std::size_t>(item)];
  // A negative maxLen must become 0 before the cast, or it would turn into a huge length and let
  // the whole name through.
  return std::string(name.substr(0, static_cast<std::size_t>(std::max(0, maxLen))));
}

void TColorList::HandleEvent(TEvent& event) {
  const int before = Focused;
  TListViewer::HandleEvent(event);
  // Comparing the focus before and after the inherited handler catches every way an event can move
  // it, and reports one change per event.
  if (Focused != before && Changed) Changed(Focused);
}

// ---- TColorSelector

TColorSelector::TColorSelector(const TRect& bounds, TKind kind) : TView(bounds), Kind(kind) {
  // With ofFirstClick the click that selects the view also picks a swatch. The cursor starts in
  // the middle cell of swatch 0, matching the initial Color.
  Options |= ofSelectable | ofFirstClick;
  ShowCursor();
  SetCursor(1, 0);
}

void TColorSelector::Draw() {
  TDrawBuffer b;
  const int width = std::min(Size.x, MaxViewWidth);
  for (int y = 0; y < Size.y; ++y) {
    // Whatever lies beside or below the swatches is left in the dialog's colour.
    b.MoveChar(0, ' ', static_cast<uchar>(GetColor(1)), width);
    for (int col = 0; col < SwatchesPerRow; ++col) {
      // Row 1, column 2 is colour 1 * 4 + 2 = 6, drawn in cells 6 to 8.
      const int color = y * SwatchesPerRow + col;
      if (color >= Count()) break;
      for (int i = 0; i < SwatchWidth; ++i) {
        const int x = col * SwatchWidth + i;
        if (x >= width) break;
        // Cells are set whole: a colour of 0 must not keep the old attribute.
        b[x] = MakeCell(Swatch, static_cast<uchar>(color));
        // Colour 0 taken as an attribute is black on black and would hide the mark; 0x70 gives a
        // black field with a light grey hole.
        if (color == Color && i == 1)
          b[x] = MakeCell(SwatchMark, static_cast<uchar>(color == 0 ? 0x70 : color));
      }
    }
    WriteLine(0, y, width, 1, b);
  }
}

void TColorSelector::SetColor(int color) {
  Color = std::clamp(color, 0, Count() - 1);
  // Colour 6 puts the cursor at x = 2 * 3 + 1 = 7, y = 1, the middle cell of its swatch.
  SetCursor((Color % SwatchesPerRow) * SwatchWidth + 1, Color / SwatchesPerRow);
  DrawView();
}

// The path for the user's own choices. Dragging within one swatch reports nothing further, since
// the colour is already the current one.
void TColorSelector::Choose(int color) {
  if (color == Color) return;
  SetColor(color);
  if (Changed) Changed(Color);
}

void TColorSelector::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  const int n = Count();
  if (event.What == evMouseDown) {
    // The body runs for the press itself, then for each move until the button is released.
    // Positions outside the view are skipped, so the last swatch touched stays chosen.
    do {
      if (MouseInView(event.Mouse.Where)) {
        TPoint p = MakeLocal(event.Mouse.Where);
        const int col = p.x / SwatchWidth;
        const int color = p.y * SwatchesPerRow + col;
        // In a view wider than the 12 swatch cells, x = 13 gives column 4, which without the
        // column test would count as the first swatch of the next row.
        if (col < SwatchesPerRow && color < n) Choose(color);
      }
    } while (MouseEvent(event, evMouseMove));
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    int color;
    switch (CtrlToArrow(event.KeyDown.KeyCode)) {
      // Adding n first keeps the remainder from going negative: Left from 0 gives 15 of 16. Up
      // from 2 gives (2 + 16 - 4) % 16 = 14, still in the same column because n is a multiple of
      // 4.
      case kbLeft: color = (Color + n - 1) % n; break;
      case kbRight: color = (Color + 1) % n; break;
      case kbUp: color = (Color + n - SwatchesPerRow) % n; break;
      case kbDown: color = (Color + SwatchesPerRow) % n; break;
      // Leaves the event uncleared, so that other keys still reach the rest of the dialog.
      default: return;
    }
    Choose(color);
    ClearEvent(event);
  }
}

// ---- TMonoSelector

TMonoSelector::TMonoSelector(const TRect& bounds, int mode) : TView(bounds), Choices(MonoAttributes(mode)) {
  Options |= ofSelectable | ofFirstClick;
  ShowCursor();
  SetCursor(0, 0);
}

// Draw's GetColor(1) goes through this single entry. It is static because the caller receives a
// pointer to it.
TPalette* TMonoSelector::GetPalette() {
  static TPalette p(std::string_view("\x06", 1));  // the dialog's static text
  return &p;
}

void TMonoSelector::Draw() {
  TDrawBuffer b;
  const int width = std::min(Size.x, MaxViewWidth);
  const uchar plain = static_cast<uchar>(GetColor(1));
  for (int y = 0; y < Size.y; ++y) {
    b.MoveChar(0, ' ', plain, width);
    if (y < static_cast<int>(Choices.size())) {
      const TMonoAttribute& a = Choices[static_cast<std::size_t>(y)];
      if (y == Chosen) b.PutChar(0, MonoMark);
      // Filling starts at column 1, so the arrow's column keeps the plain colour; the name begins
      // at column 2 and is cut at the view's width.
      for (int x = 1; x < width; ++x) b[x] = MakeCell(' ', a.Attr);
      for (std::size_t i = 0; i < a.Name.size() && static_cast<int>(i) + 2 < width; ++i)
        b[static_cast<int>(i) + 2] = MakeCell(static_cast<uchar>(a.Name[i]), a.Attr);
    }
    WriteLine(0, y, width, 1, b);
  }
}

void TMonoSelector::SetAttr(unsigned char attr) {
  Chosen = -1;
  for (std::size_t i = 0; i < Choices.size(); ++i)
    if (Choices[i].Attr == attr) Chosen = static_cast<int>(i);
  // An attribute outside the list shows no arrow but leaves Row alone, so the keyboard carries on
  // from where it stood.
  if (Chosen >= 0) Row = Chosen;
  SetCursor(0, Row);
  DrawView();
}

// Expects a row inside Choices. The cursor moves even when the choice stays the same, but Changed
// is called only for a different row; with Chosen at -1 that is any row.
void TMonoSelector::Choose(int row) {
  Row = row;
  if (row != Chosen) {
    Chosen = row;
    if (Changed) Changed(Choices[static_cast<std::size_t>(row)].Attr);
  }
  SetCursor(0, Row);
  DrawView();
}

void TMonoSelector::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  const int n = static_cast<int>(Choices.size());
  if (event.What == evMouseDown) {
    do {
      if (MouseInView(event.Mouse.Where)) {
        const int row = MakeLocal(event.Mouse.Where).y;
        if (row < n) Choose(row);
      }
    } while (MouseEvent(event, evMouseMove));
    ClearEvent(event);
  } else if (event.What == evKeyDown) {
    switch (CtrlToArrow(event.KeyDown.KeyCode)) {
      case kbUp: Choose((Row + n - 1) % n); break;
      case kbDown: Choose((Row + 1) % n); break;
      // Space takes the row under the cursor. This matters when no row is marked, as Up and Down
      // would move off it first.
      case kbSpace: Choose(Row); break;
      default: return;
    }
    ClearEvent(event);
  }
}

// ---- TColorSample

TColorSample::TColorSample(const TRect& bounds) : TView(bounds) {}

void TColorSample::Draw() {
  TDrawBuffer b;
  const int width = std::min(Size.x, MaxViewWidth);
  const uchar attr = Shown(Attr);
  for (int x = 0; x < width; ++x) {
    // The five characters repeat across the view: column 5 starts again with the blank, column 6
    // with "T".
    const uchar c = static_cast<uchar>(SampleWords[static_cast<std::size_t>(x) % SampleWords.size()]);
    b[x] = MakeCell(c, attr);
  }
  WriteLine(0, 0, width, Size.y, b);
}

void TColorSample::SetAttr(unsigned char attr) {
  Attr = attr;
  DrawView();
}

// ---- TColorDialog
//
//   Group                      Item                        Foreground
//    [5 groups]                 [items, 13 rows]     [bar]  [4 x 4 swatches]
//                                                           Background
//   Sample                                                  [4 x 2 swatches]
//    [3 rows]
//                                                            [  OK  ]
//                                                            [Cancel]
//
// Without colours one list of attributes takes the place of both swatch fields.

namespace {
constexpr int DialogWidth = 74;
constexpr int DialogHeight = 18;
}  // namespace

TColorDialog::TColorDialog(const TPalette& palette, int mode)
    : TDialog(TRect(0, 0, DialogWidth, DialogHeight), "Colours"), Colors(palette), Mode(mode) {
  Options |= ofCentered;
  HelpCtx = hcColours;
  // The file keeps the whole table, so the copy is the whole table too.
  if (Colors.Length() < AppPaletteSize) Colors[0] = static_cast<std::uint8_t>(AppPaletteSize);

  const auto& groups = ColorGroups();
  // Remembers the focused item of each group, the first one to begin with.
  ItemOfGroup.assign(groups.size(), 0);

  // Insert takes over the view; the raw pointer kept here is for later access and must not be
  // deleted.
  Groups = Insert(std::make_unique<TColorList>(TRect(3, 3, 27, 8), nullptr));
  for (const TColorGroup& g : groups) Groups->Names.push_back(g.Name);
  Groups->SetRange(static_cast<int>(groups.size()));
  Insert(std::make_unique<TLabel>(TRect(2, 2, 27, 3), "~G~roup", Groups));

  TScrollBar* bar = Insert(std::make_unique<TScrollBar>(TRect(53, 3, 54, 16)));
  Items = Insert(std::make_unique<TColorList>(TRect(29, 3, 53, 16), bar));
  Insert(std::make_unique<TLabel>(TRect(28, 2, 53, 3), "~I~tem", Items));

  // One branch runs, so either both swatch selectors or Mono stay null. The null tests further
  // down and in ItemChanged depend on that.
  if (Mode == apColor) {
    Foreground =
        Insert(std::make_unique<TColorSelector>(TRect(56, 3, 68, 7), TColorSelector::TKind::Foreground));
    Insert(std::make_unique<TLabel>(TRect(55, 2, 68, 3), "~F~oreground", Foreground));
    Background =
        Insert(std::make_unique<TColorSelector>(TRect(56, 9, 68, 11), TColorSelector::TKind::Background));
    Insert(std::make_unique<TLabel>(TRect(55, 8, 68, 9), "~B~ackground", Background));
  } else {
    const int rows = static_cast<int>(MonoAttributes(Mode).size());
    Mono = Insert(std::make_unique<TMonoSelector>(TRect(56, 3, 72, 3 + rows), Mode));
    Insert(std::make_unique<TLabel>(TRect(55, 2, 72, 3), "~A~ttribute", Mono));
  }

  Insert(std::make_unique<TStaticText>(TRect(3, 9, 27, 10), "Sample"));
  Sample = Insert(std::make_unique<TColorSample>(TRect(3, 10, 24, 13)));

  Insert(std::make_unique<TButton>(TRect(56, 12, 68, 14), "O~K~", cmOK, bfDefault));
  // No hot letter: Alt+C is the status line's Continue.
  Insert(std::make_unique<TButton>(TRect(56, 14, 68, 16), "Cancel", cmCancel, bfNormal));

  Groups->Changed = [this](int g) { GroupChanged(g); };
  Items->Changed = [this](int i) { ItemChanged(i); };
  // Replaces the low four bits and keeps the rest: 0x1E with colour 7 becomes 0x17.
  if (Foreground)
    Foreground->Changed = [this](int c) { SetEntry(static_cast<uchar>((Colors[Entry()] & 0xF0) | c)); };
  if (Background)
    Background->Changed = [this](int c) {
      // Replaces bits 4 to 6 and keeps the foreground and bit 7: 0x9E with background 4 becomes
      // 0x8E | 0x40 = 0xCE.
      SetEntry(static_cast<uchar>((Colors[Entry()] & 0x8F) | (c << 4)));
    };
  if (Mono) Mono->Changed = [this](unsigned char a) { SetEntry(a); };

  // Must follow the creation of all the views, since it fills the item list and sets the selectors
  // and the sample. Group is already 0, so this first call saves and restores the same slot.
  GroupChanged(0);
  Groups->Select();
}

// Turns the two list positions into a palette index: group 2 with item 1 gives entry 9. The clamp
// keeps the index inside the group if the list's focus is not.
int TColorDialog::Entry() const {
  const auto& items = ColorGroups()[static_cast<std::size_t>(Group)].Items;
  return items[static_cast<std::size_t>(std::clamp(Items->Focused, 0, static_cast<int>(items.size()) - 1))]
      .Entry;
}

void TColorDialog::GroupChanged(int group) {
  const auto& groups = ColorGroups();
  if (group < 0 || group >= static_cast<int>(groups.size())) return;
  // Must come before the refill, because FocusItem below replaces Focused and the old group's
  // position would be lost.
  ItemOfGroup[static_cast<std::size_t>(Group)] = Items->Focused;
  Group = group;
  Items->Names.clear();
  for (const TColorItem& item : groups[static_cast<std::size_t>(group)].Items)
    Items->Names.push_back(item.Name);
  Items->SetRange(static_cast<int>(Items->Names.size()));
  Items->FocusItem(ItemOfGroup[static_cast<std::size_t>(group)]);
  // Called directly because the focused index can be the same in both groups, for example 0, while
  // the palette entry behind it differs.
  ItemChanged(Items->Focused);
}

// Ignores its argument, since Entry reads the list's focus itself. An attribute of 0x9E shows
// foreground 14 and background 1; bit 7 has no swatch and is masked off here.
void TColorDialog::ItemChanged(int) {
  const uchar attr = Colors[Entry()];
  if (Foreground) Foreground->SetColor(attr & 0x0F);
  if (Background) Background->SetColor((attr >> 4) & 0x07);
  if (Mono) Mono->SetAttr(attr);
  Sample->SetAttr(attr);
}

// The selector that reported the choice already shows it, so only the sample needs repainting.
void TColorDialog::SetEntry(unsigned char attr) {
  Colors[Entry()] = attr;
  Sample->SetAttr(attr);
}

// ---- The command

void CustomizeColors() {
  if (!Application || !Desktop) return;
  // This points at the palette in use, so assigning through it after OK changes the program's
  // colours in place.
  TPalette* live = Application->GetPalette();
  if (!live) return;
  auto dialog = std::make_unique<TColorDialog>(*live, AppPalette);
  if (LowMemory()) return;
  // The dialog stays owned here while it runs, so Colors can still be read afterwards and each
  // early return frees it.
  if (Desktop->ExecView(dialog.get()) != cmOK) return;
  *live = dialog->Colors;
  dialog.reset();
  // Drops the cached view buffers, whose cells still carry the old colours, before everything is
  // drawn again.
  DoneMemory();
  Application->ReDraw();
  if (WriteColorPalette(*live) != 0) FileErrorMessage("Color.pal");
}
