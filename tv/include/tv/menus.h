#pragma once
// Menu bar, menu boxes and the data they are built from.
#include <memory>
#include <string>
#include <vector>
#include "tv/view.h"

struct TMenu;

struct TMenuItem {
  std::string Name;    // with "~" around the hot letter; empty = separator line
  ushort Command = 0;  // 0 for an item that opens a submenu
  bool Disabled = false;
  ushort KeyCode = kbNoKey;
  ushort HelpCtx = hcNoContext;
  std::string Param;  // the key text shown at the right
  std::shared_ptr<TMenu> SubMenu;
};

struct TMenu {
  std::vector<TMenuItem> Items;
  int Default = 0;  // index of the item selected when the menu opens
};

TMenuItem NewItem(std::string_view name, std::string_view param, ushort keyCode, ushort command,
                  ushort helpCtx = hcNoContext);
TMenuItem NewSubMenu(std::string_view name, ushort helpCtx, TMenu menu, ushort keyCode = kbNoKey);
template <class... TItems>
TMenu NewMenu(TItems... items) {
  TMenu m;
  (m.Items.push_back(std::move(items)), ...);
  return m;
}

class TMenuView : public TView {
 public:
  TMenuView(const TRect& bounds, std::shared_ptr<TMenu> menu, TMenuView* parent = nullptr);
  ushort Execute() override;
  void HandleEvent(TEvent& event) override;
  TPalette* GetPalette() override;
  ushort GetHelpCtx() override;
  virtual TRect GetItemRect(int index) = 0;
  // The item (anywhere in the tree below) with this shortcut key, or nullptr.
  TMenuItem* HotKey(ushort keyCode);
  // Index of the item whose hot letter is ch (case-insensitive), or -1.
  int FindItem(char ch);
  virtual std::unique_ptr<TMenuView> NewSubView(const TRect& bounds, std::shared_ptr<TMenu> menu,
                                                TMenuView* parent);

  std::shared_ptr<TMenu> Menu;
  TMenuView* ParentMenu = nullptr;
  int Current = -1;  // index of the selected item, -1 none

 protected:
  bool MouseInOwner(const TEvent& e);
  bool MouseInMenus(const TEvent& e);
  TMenuView* TopMenu();
  void TrackMouse(const TEvent& e, bool& mouseActive);
  void NextItem();
  void PrevItem();
  bool UpdateMenu(TMenu* menu);

 private:
  // What an event makes the running menu do: nothing more, choose (or open) the
  // current item, or end.
  enum class TMenuAction { doNothing, doSelect, doReturn };
  // What a run of Execute carries from one event to the next.
  struct TMenuRun {
    bool AutoSelect = false;   // the current item opens without Enter (a bar with one open)
    bool MouseActive = false;  // the mouse has been over an item
    ushort Result = 0;         // the command chosen
  };
  void StartAtDefault();
  TMenuAction EventStep(TEvent& e, TMenuRun& run);
  TMenuAction MouseStep(const TEvent& e, TMenuRun& run);
  TMenuAction KeyStep(TEvent& e, TMenuRun& run);
  TMenuAction LetterStep(const TEvent& e, TMenuRun& run);
  void ChooseCurrent(TMenuAction action, const TEvent& e, TMenuRun& run);
  ushort OpenSubMenu(const TMenuItem& item, const TEvent& e);
};

class TMenuBar : public TMenuView {
 public:
  TMenuBar(const TRect& bounds, TMenu menu);
  void Draw() override;
  TRect GetItemRect(int index) override;
};

class TMenuBox : public TMenuView {
 public:
  TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> menu, TMenuView* parent);
  void Draw() override;
  TRect GetItemRect(int index) override;
  // The box's size for the menu, placed at bounds.a and kept inside bounds.
  static TRect GetRect(const TRect& bounds, const TMenu& menu);
};
