#pragma once
// The colour customisation: a dialog that edits a copy of the application palette of
// the current screen mode, and CustomizeColors, which applies and keeps its result.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tv/dialog.h"
#include "tv/listviewer.h"
#include "tv/palette.h"

// One colour a user can change: its name and the application palette entry it is.
struct TColorItem {
  std::string_view Name;
  int Entry;
};

struct TColorGroup {
  std::string_view Name;
  std::vector<TColorItem> Items;
};

// The groups offered, in the order shown: every entry that this program draws with.
const std::vector<TColorGroup>& ColorGroups();

// An attribute offered on a monochrome or black-and-white screen, where the colour
// swatches would not show what the screen does.
struct TMonoAttribute {
  std::string_view Name;
  unsigned char Attr;
};
const std::vector<TMonoAttribute>& MonoAttributes(int mode);

// A list that tells its owner when its focused item changes, by key, mouse or its
// scroll bar.
class TColorList : public TListViewer {
 public:
  TColorList(const TRect& bounds, TScrollBar* vScrollBar);
  std::string GetText(int item, int maxLen) override;
  void HandleEvent(TEvent& event) override;

  std::vector<std::string_view> Names;
  std::function<void(int)> Changed;
};

// The 16 foreground colours or the 8 background colours as swatches of three cells,
// four to a row; the chosen one carries a mark in its middle cell.
class TColorSelector : public TView {
 public:
  enum class TKind { Foreground, Background };
  TColorSelector(const TRect& bounds, TKind kind);
  void Draw() override;
  void HandleEvent(TEvent& event) override;
  // Marks the colour without telling anyone.
  void SetColor(int color);
  int Count() const { return Kind == TKind::Foreground ? 16 : 8; }

  TKind Kind;
  int Color = 0;
  std::function<void(int)> Changed;

 private:
  void Choose(int color);
};

// The attributes of MonoAttributes, one to a row, each shown in itself; the chosen one
// is marked by an arrow in the first column.
class TMonoSelector : public TView {
 public:
  TMonoSelector(const TRect& bounds, int mode);
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // Marks the attribute's row, or none when it is not one of the list.
  void SetAttr(unsigned char attr);

  const std::vector<TMonoAttribute>& Choices;
  int Chosen = -1;
  int Row = 0;  // where the keyboard stands
  std::function<void(unsigned char)> Changed;

 private:
  void Choose(int row);
};

// A few words in the chosen attribute, as the screen shows it (an entry of 0 has no
// colour and shows the error attribute).
class TColorSample : public TView {
 public:
  explicit TColorSample(const TRect& bounds);
  void Draw() override;
  void SetAttr(unsigned char attr);

  unsigned char Attr = 0;
};

class TColorDialog : public TDialog {
 public:
  // Edits a copy of palette (made 135 entries long); mode is the palette mode, which
  // decides between colour swatches and the monochrome attributes.
  TColorDialog(const TPalette& palette, int mode);

  // The edited palette.
  TPalette Colors;

 private:
  void GroupChanged(int group);
  void ItemChanged(int item);
  void SetEntry(unsigned char attr);
  int Entry() const;

  int Mode;
  int Group = 0;
  std::vector<int> ItemOfGroup;
  TColorList* Groups = nullptr;
  TColorList* Items = nullptr;
  TColorSelector* Foreground = nullptr;
  TColorSelector* Background = nullptr;
  TMonoSelector* Mono = nullptr;
  TColorSample* Sample = nullptr;
};

// cmColor: runs the dialog on a copy of the live palette. OK puts the copy in force,
// redraws everything and writes "Color.pal" in the current directory (the program's
// own during the event loop); a file that cannot be written gets the error box and the
// new colours stay for this run. Cancel and Esc change nothing.
void CustomizeColors();
