/*
 * Runs the menu bar and the boxes that drop from it. HandleEvent puts the event that woke the menu
 * back in the queue and has the owner run the view; Execute then reads events until one closes the
 * menu. An open box is a further Execute inside its parent's, linked by ParentMenu: a chosen
 * command travels up as the return value, and an event that closes a box is put back for the
 * parent to read. Current is the selected index or -1, and the menu's Default remembers it between
 * openings. A Size.y of 1 is how the shared code tells the bar from a box.
 */
#include "tv/menus.h"

#include <cctype>

#include "control_marks.h"
#include "menu_colors.h"
#include "tv/group.h"

TMenuItem NewItem(std::string_view name, std::string_view param, ushort keyCode, ushort command,
                  ushort helpCtx) {
  TMenuItem i;
  i.Name = std::string(name);
  i.Param = std::string(param);
  i.KeyCode = keyCode;
  i.Command = command;
  i.HelpCtx = helpCtx;
  // Only the state at this moment; UpdateMenu brings it up to date when the command set changes.
  i.Disabled = !TView::CommandEnabled(command);
  return i;
}

TMenuItem NewSubMenu(std::string_view name, ushort helpCtx, TMenu menu, ushort keyCode) {
  TMenuItem i;
  i.Name = std::string(name);
  i.HelpCtx = helpCtx;
  i.KeyCode = keyCode;
  // No command is given, as a Command of 0 is what marks an item that opens a submenu.
  i.SubMenu = std::make_shared<TMenu>(std::move(menu));
  return i;
}

namespace {
bool IsSeparator(const TMenuItem& i) { return i.Name.empty(); }
}  // namespace

TMenuView::TMenuView(const TRect& bounds, std::shared_ptr<TMenu> menu, TMenuView* parent)
    : TView(bounds), Menu(std::move(menu)), ParentMenu(parent) {
  EventMask |= evBroadcast;
}

TPalette* TMenuView::GetPalette() {
  static TPalette p(std::string_view("\x02\x03\x04\x05\x06\x07", 6));
  return &p;
}

TMenuView* TMenuView::TopMenu() {
  TMenuView* p = this;
  while (p->ParentMenu) p = p->ParentMenu;
  return p;
}

int TMenuView::FindItem(char ch) {
  // HotKey gives 0 for a name without a marked letter, so a search for 0 would find such an item.
  if (!Menu || ch == 0) return -1;
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  for (std::size_t i = 0; i < Menu->Items.size(); ++i) {
    const TMenuItem& it = Menu->Items[i];
    if (!IsSeparator(it) && !it.Disabled && ::HotKey(it.Name) == u) return static_cast<int>(i);
  }
  return -1;
}

namespace {
TMenuItem* FindHotKey(TMenu* menu, ushort keyCode) {
  if (!menu) return nullptr;
  for (TMenuItem& it : menu->Items) {
    if (IsSeparator(it)) continue;
    if (it.Command == 0) {
      // Goes down into submenus, so a hot key works while the box that lists it is closed.
      if (TMenuItem* p = FindHotKey(it.SubMenu.get(), keyCode)) return p;
    } else if (!it.Disabled && it.KeyCode != kbNoKey && it.KeyCode == keyCode) {
      return &it;
    }
  }
  return nullptr;
}
}  // namespace

TMenuItem* TMenuView::HotKey(ushort keyCode) { return FindHotKey(Menu.get(), keyCode); }

// Tells whether the mouse is on the bar item this box was opened from. A box opened from another
// box gets false.
bool TMenuView::MouseInOwner(const TEvent& e) {
  if (!ParentMenu || ParentMenu->Size.y != 1 || ParentMenu->Current < 0) return false;
  TPoint mouse = ParentMenu->MakeLocal(e.Mouse.Where);
  return ParentMenu->GetItemRect(ParentMenu->Current).Contains(mouse);
}

bool TMenuView::MouseInMenus(const TEvent& e) {
  for (TMenuView* p = ParentMenu; p; p = p->ParentMenu)
    if (p->MouseInView(e.Mouse.Where)) return true;
  return false;
}

void TMenuView::TrackMouse(const TEvent& e, bool& mouseActive) {
  // Off every item nothing is selected: over an empty part of the bar no submenu may
  // open again, or the bar would reopen the one its submenu just left for it.
  TPoint mouse = MakeLocal(e.Mouse.Where);
  Current = -1;
  for (std::size_t i = 0; i < Menu->Items.size(); ++i) {
    if (GetItemRect(static_cast<int>(i)).Contains(mouse)) {
      mouseActive = true;
      Current = static_cast<int>(i);
      return;
    }
  }
}

void TMenuView::NextItem() {
  int n = static_cast<int>(Menu->Items.size());
  if (n == 0) return;
  // At most n steps, so a menu of nothing but separators does not loop forever. From -1 the first
  // step lands on 0.
  for (int k = 0; k < n; ++k) {
    Current = (Current + 1) % n;
    if (!IsSeparator(Menu->Items[static_cast<std::size_t>(Current)])) return;
  }
}

void TMenuView::PrevItem() {
  int n = static_cast<int>(Menu->Items.size());
  if (n == 0) return;
  if (Current < 0) Current = 0;  // none selected: the last item is the one before
  for (int k = 0; k < n; ++k) {
    Current = (Current - 1 + n) % n;
    if (!IsSeparator(Menu->Items[static_cast<std::size_t>(Current)])) return;
  }
}

bool TMenuView::UpdateMenu(TMenu* menu) {
  bool changed = false;
  if (!menu) return false;
  // Goes on after the first change, since the items that follow need their state updated too.
  for (TMenuItem& it : menu->Items) {
    if (IsSeparator(it)) continue;
    if (it.Command == 0) {
      if (UpdateMenu(it.SubMenu.get())) changed = true;
    } else {
      bool disabled = !CommandEnabled(it.Command);
      if (it.Disabled != disabled) {
        it.Disabled = disabled;
        changed = true;
      }
    }
  }
  return changed;
}

std::unique_ptr<TMenuView> TMenuView::NewSubView(const TRect& bounds, std::shared_ptr<TMenu> menu,
                                                 TMenuView* parent) {
  return std::make_unique<TMenuBox>(bounds, std::move(menu), parent);
}

void TMenuView::StartAtDefault() {
  Current = Menu->Items.empty() ? -1 : Menu->Default;
  if (Current >= 0 && (Current >= static_cast<int>(Menu->Items.size()) ||
                       IsSeparator(Menu->Items[static_cast<std::size_t>(Current)])))
    NextItem();
}

ushort TMenuView::Execute() {
  TMenuRun run;
  TEvent e;
  StartAtDefault();
  int itemShown = Current;
  DrawView();
  TMenuAction action;
  do {
    GetEvent(e);
    action = EventStep(e, run);
    if (itemShown != Current) {
      itemShown = Current;
      DrawView();
    }
    // With AutoSelect, an event that selects nothing still opens the submenu at Current; this is
    // how the bar drops the next box when the arrows move along it. ChooseCurrent does not pick a
    // plain command in that case.
    if (action == TMenuAction::doSelect || (action == TMenuAction::doNothing && run.AutoSelect))
      ChooseCurrent(action, e, run);
    // A box closed without a choice gives 0, and a disabled command is turned into 0; either way
    // this menu stays open.
    if (run.Result != 0 && CommandEnabled(run.Result)) {
      action = TMenuAction::doReturn;
      ClearEvent(e);
    } else {
      run.Result = 0;
    }
  } while (action != TMenuAction::doReturn);
  // A box hands the event that closed it to its parent, so a Right arrow closes the box and then
  // moves the bar. A menu without a parent puts back only commands.
  if (e.What != evNothing && (ParentMenu || e.What == evCommand)) PutEvent(e);
  if (Current >= 0) {
    // Default lives in the shared TMenu and so outlasts the box, which is destroyed after each
    // use.
    Menu->Default = Current;
    Current = -1;
    DrawView();
  }
  return run.Result;
}

TMenuView::TMenuAction TMenuView::EventStep(TEvent& e, TMenuRun& run) {
  switch (e.What) {
    case evMouseDown:
    case evMouseUp:
    case evMouseMove: return MouseStep(e, run);
    case evKeyDown: return KeyStep(e, run);
    case evCommand:
      if (e.Message.Command != cmMenu) return TMenuAction::doReturn;
      // The menu key again: a box closes and hands it on to the bar, which then
      // stops opening its items.
      run.AutoSelect = false;
      return ParentMenu ? TMenuAction::doReturn : TMenuAction::doNothing;
    default: return TMenuAction::doNothing;
  }
}

TMenuView::TMenuAction TMenuView::MouseStep(const TEvent& e, TMenuRun& run) {
  switch (e.What) {
    case evMouseDown:
      if (!(MouseInView(e.Mouse.Where) || MouseInOwner(e))) return TMenuAction::doReturn;
      TrackMouse(e, run.MouseActive);
      if (Size.y == 1) run.AutoSelect = true;
      break;
    case evMouseUp:
      TrackMouse(e, run.MouseActive);
      // Releasing the button on the bar item that opened the box leaves the box open at its
      // default item, so a click works as well as a drag.
      if (MouseInOwner(e)) {
        Current = Menu->Default;
      } else if (Current >= 0 && MouseInView(e.Mouse.Where) &&
                 !IsSeparator(Menu->Items[static_cast<std::size_t>(Current)])) {
        return TMenuAction::doSelect;
      } else if (run.MouseActive) {
        // The mouse had been on an item and was released where nothing can be picked, so the menu
        // closes without a choice.
        return TMenuAction::doReturn;
      } else {
        Current = Menu->Default;
      }
      break;
    case evMouseMove:
      if (e.Mouse.Buttons != 0) {
        TrackMouse(e, run.MouseActive);
        // Dragging back over a parent menu closes this box, so that the parent can track the mouse
        // itself. Elsewhere outside, the box stays open.
        if (!(MouseInView(e.Mouse.Where) || MouseInOwner(e)) && MouseInMenus(e)) return TMenuAction::doReturn;
      }
      break;
    default: break;
  }
  return TMenuAction::doNothing;
}

TMenuView::TMenuAction TMenuView::KeyStep(TEvent& e, TMenuRun& run) {
  const ushort key = e.KeyDown.KeyCode;
  switch (key) {
    case kbUp:
    case kbDown:
      if (Size.y != 1) {
        if (key == kbDown) NextItem();
        else PrevItem();
      } else if (key == kbDown) {
        run.AutoSelect = true;
      }
      break;
    case kbLeft:
    case kbRight:
      // The key is not cleared, so one box after another hands it up until the bar moves to its
      // neighbour.
      if (ParentMenu) return TMenuAction::doReturn;
      if (key == kbRight) NextItem();
      else PrevItem();
      break;
    case kbHome:
    case kbEnd:
      if (Size.y != 1) {
        // Out of range only for a moment: with 5 items, Home steps from -1 to 0 and End from 5
        // back to 4, both passing over separators.
        Current = key == kbHome ? -1 : static_cast<int>(Menu->Items.size());
        if (key == kbHome) NextItem();
        else PrevItem();
      }
      break;
    case kbEnter:
      if (Size.y == 1) run.AutoSelect = true;
      return TMenuAction::doSelect;
    case kbEsc:
      // A box under the bar hands Esc on, so that the bar closes too.
      if (!ParentMenu || ParentMenu->Size.y != 1) ClearEvent(e);
      return TMenuAction::doReturn;
    default: return LetterStep(e, run);
  }
  return TMenuAction::doNothing;
}

TMenuView::TMenuAction TMenuView::LetterStep(const TEvent& e, TMenuRun& run) {
  // A plain letter picks in this menu, an Alt letter in the bar.
  TMenuView* target = this;
  char ch = GetAltChar(e.KeyDown.KeyCode);
  if (ch == 0) ch = static_cast<char>(e.KeyDown.CharCode());
  else target = TopMenu();
  const int p = target->FindItem(ch);
  if (p < 0) {
    // No item has this letter, so the key is tried as a hot key in the whole menu tree, not just
    // in this box.
    TMenuItem* hot = TopMenu()->HotKey(e.KeyDown.KeyCode);
    if (hot && CommandEnabled(hot->Command)) {
      run.Result = hot->Command;
      return TMenuAction::doReturn;
    }
    return TMenuAction::doNothing;
  }
  if (target == this) {
    if (Size.y == 1) run.AutoSelect = true;
    Current = p;
    return TMenuAction::doSelect;
  }
  // An Alt letter for another bar item closes the box, and the bar then reads the same key. For
  // the item already open it does nothing.
  if (ParentMenu != target || ParentMenu->Current != p) return TMenuAction::doReturn;
  return TMenuAction::doNothing;
}

void TMenuView::ChooseCurrent(TMenuAction action, const TEvent& e, TMenuRun& run) {
  if (Current < 0 || Current >= static_cast<int>(Menu->Items.size())) return;
  const TMenuItem& item = Menu->Items[static_cast<std::size_t>(Current)];
  if (IsSeparator(item)) return;
  if (item.Command == 0 && item.SubMenu) run.Result = OpenSubMenu(item, e);
  else if (action == TMenuAction::doSelect) run.Result = item.Command;
}

ushort TMenuView::OpenSubMenu(const TMenuItem& item, const TEvent& e) {
  // The box sees the press or the drag that opened it, so that it tracks the mouse.
  if (e.What & (evMouseDown | evMouseMove)) PutEvent(e);
  // The item's rectangle is relative to this view, while the box goes into the owner, so Origin is
  // added. The lower right corner is the owner's, which is the room TMenuBox cuts down to the size
  // it needs.
  TRect r = GetItemRect(Current);
  r.a.x += Origin.x;
  r.a.y = r.b.y + Origin.y;
  r.b = Owner->Size;
  if (Size.y == 1) r.a.x--;
  std::unique_ptr<TMenuView> sub = TopMenu()->NewSubView(r, item.SubMenu, this);
  return Owner->ExecView(sub.get());
}

void TMenuView::HandleEvent(TEvent& event) {
  if (!Menu) return;
  // The event goes back in the queue before the menu runs, so that Execute reads it as its first,
  // for instance to open the item under the mouse. The chosen command is posted after the menu has
  // closed.
  auto doSelect = [&]() {
    PutEvent(event);
    ushort cmd = Owner->ExecView(this);
    if (cmd != 0 && CommandEnabled(cmd)) {
      TEvent e;
      e.What = evCommand;
      e.Message.Command = cmd;
      e.Message.InfoPtr = nullptr;
      PutEvent(e);
    }
    ClearEvent(event);
  };
  switch (event.What) {
    case evMouseDown: doSelect(); break;
    case evKeyDown:
      // GetAltChar gives 0 for a key that is no Alt letter, and FindItem refuses 0, so such a key
      // goes on to the hot keys.
      if (FindItem(GetAltChar(event.KeyDown.KeyCode)) >= 0) {
        doSelect();
      } else {
        TMenuItem* p = HotKey(event.KeyDown.KeyCode);
        if (p && CommandEnabled(p->Command)) {
          event.What = evCommand;
          event.Message.Command = p->Command;
          event.Message.InfoPtr = nullptr;
          PutEvent(event);
          ClearEvent(event);
        }
      }
      break;
    case evCommand:
      if (event.Message.Command == cmMenu) doSelect();
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged && UpdateMenu(Menu.get())) DrawView();
      break;
    default: break;
  }
}

ushort TMenuView::GetHelpCtx() {
  // From this menu outwards to the bar, the first selected item with a context of its own decides;
  // failing that, the view's own context is used.
  for (TMenuView* c = this; c; c = c->ParentMenu) {
    if (c->Current >= 0 && c->Current < static_cast<int>(c->Menu->Items.size())) {
      const TMenuItem& it = c->Menu->Items[static_cast<std::size_t>(c->Current)];
      if (it.HelpCtx != hcNoContext && !IsSeparator(it)) return it.HelpCtx;
    }
  }
  return HelpCtx;
}

// The bar.

TMenuBar::TMenuBar(const TRect& bounds, TMenu menu)
    : TMenuView(bounds, std::make_shared<TMenu>(std::move(menu))) {
  GrowMode = gfGrowHiX;
  Options |= ofPreProcess;
}

void TMenuBar::Draw() {
  const TMenuColors colors(*this);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uchar>(colors.Normal), Size.x);
  // The hidden cursor rests on the selected item's text, for a screen reader.
  TPoint cursor{0, 0};
  // An item takes its text and a blank on either side: "~F~ile" at 1 has its text in columns 2 to
  // 5, and the next item starts at 7. GetItemRect repeats this sum, and the two have to agree for
  // the mouse to hit the item it points at.
  int x = 1;
  for (std::size_t i = 0; i < Menu->Items.size(); ++i) {
    const TMenuItem& p = Menu->Items[i];
    if (IsSeparator(p)) continue;
    int l = CStrLen(p.Name);
    if (x + l < Size.x) {
      bool cur = static_cast<int>(i) == Current;
      ushort color = colors.Item(p.Disabled, cur);
      if (cur) cursor = {x + 1, 0};
      b.MoveChar(x, ' ', static_cast<uchar>(color), 1);
      b.MoveCStr(x + 1, p.Name, color);
      b.MoveChar(x + l + 1, ' ', static_cast<uchar>(color), 1);
    }
    x += l + 2;
  }
  SetCursor(cursor.x, cursor.y);
  WriteBuf(0, 0, Size.x, 1, b);
}

TRect TMenuBar::GetItemRect(int index) {
  TRect r(1, 0, 1, 1);
  for (int i = 0; i < static_cast<int>(Menu->Items.size()); ++i) {
    const TMenuItem& p = Menu->Items[static_cast<std::size_t>(i)];
    r.a.x = r.b.x;
    if (!IsSeparator(p)) r.b.x += CStrLen(p.Name) + 2;
    if (i == index) return r;
  }
  return TRect(0, 0, 0, 0);
}

// The boxes.

namespace {
// Border pieces: left two cells, the fill, right two cells.
constexpr char FrameChars[] = " \xDA\xC4\xBF  \xC0\xC4\xD9  \xB3 \xB3  \xC3\xC4\xB4 ";
}  // namespace

// Sizes the box by its widest item and their number. "Open" with "F3" needs 4 + 6 + 2 + 2 = 14
// columns, and two items need 4 rows with the borders. Starting at column 70 of 80 the box does
// not fit, so it moves left to 66.
TRect TMenuBox::GetRect(const TRect& bounds, const TMenu& menu) {
  int w = 10;
  int h = 2;
  for (const TMenuItem& p : menu.Items) {
    if (!IsSeparator(p)) {
      int l = CStrLen(p.Name) + 6;
      if (p.Command == 0) l += 3;
      else if (!p.Param.empty()) l += CStrLen(p.Param) + 2;
      w = std::max(l, w);
    }
    ++h;
  }
  TRect r = bounds;
  if (r.a.x + w < r.b.x) r.b.x = r.a.x + w;
  else r.a.x = r.b.x - w;
  if (r.a.y + h < r.b.y) r.b.y = r.a.y + h;
  else r.a.y = r.b.y - h;
  return r;
}

// The menu is passed on as a copy and not moved, because the same argument list also reads through
// it.
TMenuBox::TMenuBox(const TRect& bounds, std::shared_ptr<TMenu> menu, TMenuView* parent)
    : TMenuView(GetRect(bounds, *menu), menu, parent) {
  State |= sfShadow;
  Options |= ofPreProcess;
}

void TMenuBox::Draw() {
  const TMenuColors colors(*this);
  TDrawBuffer b;
  // Here n picks five characters of FrameChars: 0 is the top, 5 the bottom, 10 an item and 15 a
  // separator. The edges keep the normal colour while the middle takes the item's.
  auto frameLine = [&](int n, ushort color) {
    b.MoveBuf(0, &FrameChars[n], static_cast<uchar>(colors.Normal), 2);
    b.MoveChar(2, static_cast<uchar>(FrameChars[n + 2]), static_cast<uchar>(color), Size.x - 4);
    b.MoveBuf(Size.x - 2, &FrameChars[n + 3], static_cast<uchar>(colors.Normal), 2);
  };
  int y = 0;
  TPoint cursor{0, 0};  // on the selected item's text, as in the bar
  frameLine(0, colors.Normal);
  WriteBuf(0, y++, Size.x, 1, b);
  for (std::size_t i = 0; i < Menu->Items.size(); ++i) {
    const TMenuItem& p = Menu->Items[i];
    if (IsSeparator(p)) {
      frameLine(15, colors.Normal);
    } else {
      ushort color = colors.Item(p.Disabled, static_cast<int>(i) == Current);
      if (static_cast<int>(i) == Current) cursor = {3, y};
      // The frame comes before the text, as it refills the whole row and so wipes the previous
      // item from the shared buffer.
      frameLine(10, color);
      b.MoveCStr(3, p.Name, color);
      if (p.Command == 0) b.PutChar(Size.x - 4, 0x10);
      else if (!p.Param.empty())
        b.MoveStr(Size.x - 3 - static_cast<int>(p.Param.size()), p.Param, static_cast<uchar>(color));
    }
    WriteBuf(0, y++, Size.x, 1, b);
  }
  frameLine(5, colors.Normal);
  WriteBuf(0, y, Size.x, 1, b);
  SetCursor(cursor.x, cursor.y);
}

// Row 0 is the top border, so item 0 is on row 1. Separators have a row too, just as Draw writes
// them.
TRect TMenuBox::GetItemRect(int index) {
  int y = index + 1;
  return TRect(2, y, Size.x - 2, y + 1);
}
