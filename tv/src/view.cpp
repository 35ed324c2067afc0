/*
 * Gives every view its default behaviour: drawing with clipping, colour mapping, focus, state,
 * geometry and commands. A drawing goes from DrawView through the virtual Draw to WriteBuf or
 * WriteLine, and from there to WriteRows, which puts the cells into TScreen::Buffer, leaving out
 * what views in front hide; the outermost DrawView then calls TScreen::Update. Colours, events and
 * coordinates are worked out by climbing the Owner chain, which must end at Application for
 * anything to be drawn. The command set, the shadow's look and the top view are shared by all
 * views.
 */
#include "tv/view.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tv/app.h"
#include "tv/group.h"
#include "tv/screen.h"

// Raised by EnableCommand, DisableCommand and SetCommands when a call alters the set; none of them
// lowers it.
bool TView::CommandSetChanged = false;
TCommandSet TView::CurCommandSet = [] {
  TCommandSet s;
  s.EnableAll();
  for (ushort c : {cmZoom, cmClose, cmResize, cmNext, cmPrev}) s.DisableCmd(c);
  return s;
}();
uchar TView::ShadowAttr = 0x08;
TPoint TView::ShadowSize = {2, 1};
bool TView::ShowMarkers = false;

namespace {
// While set, TopView returns this view without looking for a modal one.
TView* gTopView = nullptr;
// Counts the DrawView calls now running, so that a group drawing its children updates the screen
// once, at the end, and not once per child.
int gDrawDepth = 0;
}  // namespace

// Returns the variable itself by reference, so a caller can replace the top view and put the old
// one back.
TView*& TView::TopViewSlot() { return gTopView; }

TView::TView(const TRect& bounds) { SetBounds(bounds); }

TView::~TView() = default;

void TView::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uchar>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

void TView::DrawView() {
  // Nothing is lost by leaving here for a hidden view: SetState redraws the owner when the view
  // becomes visible.
  if (TScreen::DrawDeferred || !Exposed()) return;
  ++gDrawDepth;
  Draw();
  DrawCursor();
  --gDrawDepth;
  if (gDrawDepth == 0) TScreen::Update();
}

// The view and every owner above it must be visible, and the chain must end at Application with
// sfExposed set. A view in a group that is not inserted yet is therefore not exposed. The
// sfExposed bits below the root are not looked at.
bool TView::Exposed() const {
  const TView* v = this;
  while (v) {
    if (!(v->State & sfVisible)) return false;
    if (!v->Owner) return v == Application && (v->State & sfExposed);
    v = v->Owner;
  }
  return false;
}

namespace {
// A short list kept in place, on the heap only past N items: the clipping of a row
// needs a few, and it runs for every row drawn.
template <class T, int N>
class TShortList {
 public:
  TShortList() = default;
  // Items may point into the object's own Fixed array, so a member-by-member copy would point into
  // the other list.
  TShortList(const TShortList&) = delete;
  TShortList& operator=(const TShortList&) = delete;
  void Push(const T& item) {
    if (Count == Room) Grow();
    Items[Count++] = item;
  }
  // Keeps the room already gained, so a list reused for row after row does not allocate again.
  void Clear() { Count = 0; }
  bool Empty() const { return Count == 0; }
  int Size() const { return Count; }
  const T& operator[](int i) const { return Items[i]; }

 private:
  void Grow() {
    // Only the first growth has to carry the items over from Fixed; later ones rely on resize
    // keeping what Heap holds. With N = 16 the 17th Push moves 16 items and makes Room 32. Items
    // is set again each time because resize may move the storage.
    if (Items == Fixed) Heap.assign(Fixed, Fixed + Count);
    Heap.resize(static_cast<std::size_t>(Room) * 2);
    Room *= 2;
    Items = Heap.data();
  }
  T Fixed[N];
  std::vector<T> Heap;
  T* Items = Fixed;
  int Count = 0;
  int Room = N;
};

// One level of the path from a view up to the application: the group and the index
// of the child on the path.
struct TLevel {
  TGroup* Group;
  int Index;
};
using TPath = TShortList<TLevel, 16>;

// Level 0 is the view's direct owner and the last level is the application. For the application
// itself the path is empty and the result still true, so its cells are clipped by the screen
// alone.
bool BuildPath(TView* v, TPath& path) {
  if (!v->Exposed()) return false;
  for (TView* node = v; node->Owner; node = node->Owner) {
    int idx = node->Owner->IndexOf(node);
    if (idx < 0) return false;
    path.Push({node->Owner, idx});
  }
  return true;
}

struct TSpan {
  int A, B;  // view-local columns [A, B)
  bool Shadow;
};
using TSpans = TShortList<TSpan, 32>;

// The spans of `in` less [a, b), or (shadow) with [a, b) marked as shadowed.
void Cut(const TSpans& in, TSpans& out, int a, int b, bool shadow) {
  out.Clear();
  for (int i = 0; i < in.Size(); ++i) {
    const TSpan& s = in[i];
    if (b <= s.A || a >= s.B) {
      out.Push(s);
      continue;
    }
    if (s.A < a) out.Push({s.A, a, s.Shadow});
    if (shadow) out.Push({std::max(s.A, a), std::min(s.B, b), true});
    if (b < s.B) out.Push({b, s.B, s.Shadow});
  }
}

// Writes cells [x, x + w) of row y of view v where the user can see them, a row at a
// time: the parts hidden by views in front are cut out once per row, not per cell.
void PutRow(TView* v, const TPath& path, int x, int y, int w, const TCell* cells) {
  if (y < 0 || y >= v->Size.y) return;
  int x0 = std::max(x, 0), x1 = std::min(x + w, v->Size.x);
  if (x0 >= x1) return;
  TSpans lists[2];
  TSpans* spans = &lists[0];
  TSpans* next = &lists[1];
  spans->Push({x0, x1, false});
  // The two lists take turns as source and result, so spans always points to the newest one.
  auto cut = [&](int a, int b, bool shadow) {
    Cut(*spans, *next, a, b, shadow);
    std::swap(spans, next);
  };
  // dx and py are the view's column 0 and the row being drawn, in the coordinates of the group at
  // hand. The spans stay view-local, so each range of the group is shifted by -dx: with dx = 5 and
  // a group 20 wide, view columns from 15 on are cut.
  int dx = 0, py = y;
  TView* node = v;
  const TPoint ss = TView::ShadowSize;
  for (int level = 0; level < path.Size(); ++level) {
    const TLevel& lv = path[level];
    dx += node->Origin.x;
    py += node->Origin.y;
    TGroup* g = lv.Group;
    if (py < 0 || py >= g->Size.y) return;
    // The million stands for no limit on that side; these two cuts trim the spans to the group's
    // own width.
    cut(-1000000, -dx, false);
    cut(g->Size.x - dx, 1000000, false);
    const auto& subs = g->SubViews();
    // Siblings with a higher index stand in front, so the search begins just after the child on
    // the path.
    for (std::size_t k = static_cast<std::size_t>(lv.Index) + 1; k < subs.size() && !spans->Empty(); ++k) {
      const TView* s = subs[k].get();
      if (!(s->State & sfVisible)) continue;
      TRect r = s->GetBounds();
      if (py >= r.a.y && py < r.b.y) cut(r.a.x - dx, r.b.x - dx, false);
    }
    for (std::size_t k = static_cast<std::size_t>(lv.Index) + 1; k < subs.size() && !spans->Empty(); ++k) {
      const TView* s = subs[k].get();
      if (!(s->State & sfVisible) || !(s->State & sfShadow)) continue;
      TRect r = s->GetBounds();
      // A shadow is two strips, one to the right and one below. For a view at columns 10 to 19 and
      // rows 5 to 9 with ShadowSize {2, 1}, this one covers columns 20 and 21 in rows 6 to 10, and
      // the next covers columns 12 to 21 in row 10. Where they overlap the cells are just marked
      // twice.
      if (py >= r.a.y + ss.y && py < r.b.y + ss.y) cut(r.b.x - dx, r.b.x + ss.x - dx, true);
      if (py >= r.b.y && py < r.b.y + ss.y) cut(r.a.x + ss.x - dx, r.b.x + ss.x - dx, true);
    }
    if (spans->Empty()) return;
    node = g;
  }
  if (py < 0 || py >= TScreen::Buffer.Height) return;
  for (int i = 0; i < spans->Size(); ++i) {
    const TSpan& s = (*spans)[i];
    // The last clipping, against the screen itself. It also keeps out + a inside the row when dx
    // is negative.
    int a = std::max(s.A, -dx), b = std::min(s.B, TScreen::Buffer.Width - dx);
    if (a >= b) continue;
    TCell* out = TScreen::Buffer.Row(py) + dx;
    if (!s.Shadow) {
      // cells[0] belongs to view column x, not to column 0, hence the - x.
      std::copy(cells + (a - x), cells + (b - x), out + a);
      continue;
    }
    // A shadowed cell keeps its character and takes ShadowAttr in place of its own colours.
    for (int c = a; c < b; ++c) out[c] = MakeCell(CellChar(cells[c - x]), TView::ShadowAttr);
  }
}

// True when nothing stands over the cells r of v: every group on the path holds them
// whole and no view or shadow in front reaches them. Such rows go to the screen as
// they are, without a cut per row; r becomes their place on the screen.
bool InTheOpen(const TView* v, const TPath& path, TRect& r) {
  const TView* node = v;
  const TPoint ss = TView::ShadowSize;
  // Holds r by reference, so it follows every Move. Ranges are half-open: rectangles that only
  // touch at an edge do not meet.
  const auto meets = [&r](int ax, int ay, int bx, int by) {
    return ax < r.b.x && bx > r.a.x && ay < r.b.y && by > r.a.y;
  };
  for (int level = 0; level < path.Size(); ++level) {
    const TLevel& lv = path[level];
    r.Move(node->Origin.x, node->Origin.y);
    const TGroup* g = lv.Group;
    if (r.a.x < 0 || r.a.y < 0 || r.b.x > g->Size.x || r.b.y > g->Size.y) return false;
    const auto& subs = g->SubViews();
    for (std::size_t k = static_cast<std::size_t>(lv.Index) + 1; k < subs.size(); ++k) {
      const TView* s = subs[k].get();
      if (!(s->State & sfVisible)) continue;
      const TRect b = s->GetBounds();
      if (meets(b.a.x, b.a.y, b.b.x, b.b.y)) return false;
      if ((s->State & sfShadow) && (meets(b.b.x, b.a.y + ss.y, b.b.x + ss.x, b.b.y + ss.y) ||
                                    meets(b.a.x + ss.x, b.b.y, b.b.x + ss.x, b.b.y + ss.y)))
        return false;
    }
    node = g;
  }
  return r.a.x >= 0 && r.a.y >= 0 && r.b.x <= TScreen::Buffer.Width && r.b.y <= TScreen::Buffer.Height;
}
}  // namespace

// Row r of the block starts at first + r * stride, so a stride of 0 repeats the same row h times.
// Parts outside the view are allowed and clipped.
void TView::WriteRows(int x, int y, int w, int h, const TCell* first, int stride) {
  TPath path;
  if (!BuildPath(this, path)) return;
  const int x0 = std::max(x, 0), x1 = std::min(x + w, Size.x);
  const int y0 = std::max(y, 0), y1 = std::min(y + h, Size.y);
  if (x0 >= x1 || y0 >= y1) return;
  // Either the whole clipped block is copied directly, or each row goes through PutRow; one
  // overlap anywhere is enough for the slower way.
  if (TRect at(x0, y0, x1, y1); InTheOpen(this, path, at)) {
    for (int r = y0; r < y1; ++r)
      std::copy_n(first + static_cast<std::ptrdiff_t>(r - y) * stride + (x0 - x), x1 - x0,
                  TScreen::Buffer.Row(at.a.y + r - y0) + at.a.x);
    return;
  }
  for (int r = 0; r < h; ++r)
    PutRow(this, path, x, y + r, w, first + static_cast<std::ptrdiff_t>(r) * stride);
}

void TView::WriteBuf(int x, int y, int w, int h, const TCell* buf) { WriteRows(x, y, w, h, buf, w); }

void TView::WriteLine(int x, int y, int w, int h, const TCell* buf) {
  WriteRows(x, y, std::min(w, MaxViewWidth), h, buf, 0);  // a line comes from one draw buffer
}

TPalette* TView::GetPalette() { return nullptr; }

// Each palette on the way up translates the number into an entry of the next palette above, and
// what leaves the last one is the screen attribute. Views without a palette pass the number on
// unchanged. Entries count from 1; 0, or a number past the palette's end, gives ErrorAttr.
uchar TView::MapColor(uchar color) {
  if (color == 0) return ErrorAttr;
  for (TView* cur = this; cur; cur = cur->Owner) {
    TPalette* p = cur->GetPalette();
    if (p && p->Length() != 0) {
      if (color > p->Length()) return ErrorAttr;
      color = (*p)[color];
      if (color == 0) return ErrorAttr;
    }
  }
  return color;
}

// Maps two colours packed in one value: for 0x0201, 2 gives the high byte and 1 the low byte. A
// high byte of 0 means no second colour and stays 0, while a low byte of 0 becomes ErrorAttr.
ushort TView::GetColor(ushort color) {
  ushort pair = color >> 8;
  if (pair != 0) pair = static_cast<ushort>(MapColor(static_cast<uchar>(pair)) << 8);
  pair |= MapColor(static_cast<uchar>(color & 0xFF));
  return pair;
}

void TView::HandleEvent(TEvent& event) {
  if (event.What == evMouseDown) {
    if (!(State & (sfSelected | sfDisabled)) && (Options & ofSelectable)) {
      // The click that selects a view is used up by doing so. Only with ofFirstClick, and when the
      // focus was really gained, does it remain for the view to act on.
      if (!Focus() || !(Options & ofFirstClick)) ClearEvent(event);
    }
  }
}

void TView::GetEvent(TEvent& event) {
  if (Owner) Owner->GetEvent(event);
  else event.What = evNothing;
}

void TView::PutEvent(const TEvent& event) {
  if (Owner) Owner->PutEvent(event);
}

// Leaves the handler's address in InfoPtr, which is what Message returns to its sender.
void TView::ClearEvent(TEvent& event) {
  event.What = evNothing;
  event.Message.InfoPtr = this;
}

// For following a drag: it waits for an event in `mask` or the release of the button and returns
// false on the release, even when `mask` includes it. Other events read meanwhile are dropped.
bool TView::MouseEvent(TEvent& event, ushort mask) {
  do {
    GetEvent(event);
  } while (!(event.What & (mask | evMouseUp)));
  return event.What != evMouseUp;
}

TPoint TView::MakeGlobal(TPoint source) {
  for (TView* v = this; v; v = v->Owner) source += v->Origin;
  return source;
}

TPoint TView::MakeLocal(TPoint source) {
  for (TView* v = this; v; v = v->Owner) source -= v->Origin;
  return source;
}

bool TView::MouseInView(TPoint mouse) { return GetExtent().Contains(MakeLocal(mouse)); }

bool TView::ContainsMouse(const TEvent& event) {
  return (State & sfVisible) && MouseInView(event.Mouse.Where);
}

// The switch compares the whole argument, so the effects below happen only when a single flag is
// passed; a combination just changes the bits.
void TView::SetState(ushort aState, bool enable) {
  if (enable) State |= aState;
  else State &= static_cast<ushort>(~aState);
  if (!Owner) return;
  switch (aState) {
    case sfVisible:
      // A view shown inside an owner that is not exposed must not become exposed itself.
      if (Owner->State & sfExposed) SetState(sfExposed, enable);
      // Showing a selectable view may give the owner a current one, and hiding the current one
      // forces a new choice. This comes before the redraw so that the picture shows the result.
      if ((Options & ofSelectable) && (enable || Owner->Current == this)) Owner->ResetCurrent();
      Owner->DrawView();
      break;
    case sfCursorVis:
    case sfCursorIns: DrawCursor(); break;
    case sfShadow: Owner->DrawView(); break;
    case sfFocused: Message(Owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this); break;
    default: break;
  }
}

void TView::Select() {
  if (!(Options & ofSelectable) || !Owner) return;
  if (Options & ofTopSelect) Owner->BringToFront(this);
  Owner->SetCurrent(this, TSelectMode::normalSelect);
}

// Works from the top down: the owner must get the focus first, then its current view may refuse to
// give it up through Valid when it has ofValidate. A refusal anywhere returns false and leaves
// this view unselected. A view already selected or modal returns true at once.
bool TView::Focus() {
  bool result = true;
  if (!(State & (sfSelected | sfModal))) {
    if (Owner) {
      result = Owner->Focus();
      if (result) {
        TView* cur = Owner->Current;
        if (!cur || !(cur->Options & ofValidate) || cur->Valid(cmReleasedFocus)) Select();
        else return false;
      }
    }
  }
  return result;
}

void TView::Show() {
  if (!(State & sfVisible)) SetState(sfVisible, true);
}

void TView::Hide() {
  if (State & sfVisible) SetState(sfVisible, false);
}

void TView::EndModal(ushort command) {
  TView* p = TopView();
  // The test against `this` keeps the top view from calling itself without end.
  if (p && p != this) p->EndModal(command);
}

ushort TView::Execute() { return cmCancel; }

bool TView::Valid(ushort) { return true; }

ushort TView::GetHelpCtx() {
  if (State & sfDragging) return hcDragging;
  return HelpCtx;
}

// Without a view in gTopView, the nearest modal view counts, beginning with this one; null when
// there is none.
TView* TView::TopView() {
  if (gTopView) return gTopView;
  TView* p = this;
  while (p && !(p->State & sfModal)) p = p->Owner;
  return p;
}

std::size_t TView::DataSize() { return 0; }
void TView::GetData(void*) {}
void TView::SetData(const void*) {}

TRect TView::GetBounds() const { return TRect(Origin, Origin + Size); }

TRect TView::GetExtent() const { return TRect(0, 0, Size.x, Size.y); }

void TView::SetBounds(const TRect& bounds) {
  Origin = bounds.a;
  Size = bounds.b - bounds.a;
  // Bounds turned inside out give an empty view, so code that uses Size can count on it not being
  // negative.
  if (Size.x < 0) Size.x = 0;
  if (Size.y < 0) Size.y = 0;
}

// Draws only this view at its new place; what it uncovered is redrawn by Locate through the owner.
void TView::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  DrawView();
}

void TView::SizeLimits(TPoint& min, TPoint& max) {
  min = {0, 0};
  if (Owner) max = Owner->Size;
  else max = {INT_MAX, INT_MAX};
}

// Gives the bounds for an owner whose size has just changed by `delta`. The owner's Size must
// already be the new one, since the old is worked out as s - d.
void TView::CalcBounds(TRect& bounds, TPoint delta) {
  bounds = GetBounds();
  // A box that does not follow its owner's size, or a centred one, keeps its own
  // size, so that a screen too small for a moment cannot cut it down for good; a
  // centred one stays centred on the screen it is on now.
  if (Owner && (GrowMode == 0 || (Options & ofCentered) == ofCentered)) {
    const TPoint size = Size;
    if (Options & ofCenterX) bounds.a.x = (Owner->Size.x - size.x) / 2;
    if (Options & ofCenterY) bounds.a.y = (Owner->Size.y - size.y) / 2;
    bounds.b = {bounds.a.x + size.x, bounds.a.y + size.y};
    return;
  }
  auto grow = [this](int& i, int s, int d) {
    if (GrowMode & gfGrowRel) {
      // Scales the edge by new size over old, with half the old size added for rounding. Edge 20
      // in an owner grown from 80 to 100 gives (2000 + 40) / 80 = 25. An old size of 0 has no
      // ratio, so the edge stays.
      if (s - d != 0) i = (i * s + ((s - d) >> 1)) / (s - d);
    } else {
      i += d;
    }
  };
  int s = Owner ? Owner->Size.x : Size.x;
  if (GrowMode & gfGrowLoX) grow(bounds.a.x, s, delta.x);
  if (GrowMode & gfGrowHiX) grow(bounds.b.x, s, delta.x);
  s = Owner ? Owner->Size.y : Size.y;
  if (GrowMode & gfGrowLoY) grow(bounds.a.y, s, delta.y);
  if (GrowMode & gfGrowHiY) grow(bounds.b.y, s, delta.y);
  TPoint mn, mx;
  SizeLimits(mn, mx);
  // The left edge stays and the right one gives way. std::clamp needs a low bound not above the
  // high one, hence the std::max for an owner smaller than the view's minimum.
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, mn.x, std::max(mn.x, mx.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, mn.y, std::max(mn.y, mx.y));
}

// `bounds` is corrected in place, so the caller sees the size really used. Bounds equal to the
// present ones cause no redraw.
void TView::Locate(TRect& bounds) {
  TPoint mn, mx;
  SizeLimits(mn, mx);
  bounds.b.x = bounds.a.x + std::clamp(bounds.b.x - bounds.a.x, mn.x, std::max(mn.x, mx.x));
  bounds.b.y = bounds.a.y + std::clamp(bounds.b.y - bounds.a.y, mn.y, std::max(mn.y, mx.y));
  TRect old = GetBounds();
  if (!(bounds == old)) {
    ChangeBounds(bounds);
    // The view has drawn itself by now, but its old place still shows it until the owner draws
    // over it.
    if (Owner && (State & sfVisible)) Owner->DrawView();
  }
}

void TView::MoveTo(int x, int y) {
  TRect r(x, y, x + Size.x, y + Size.y);
  Locate(r);
}

void TView::SetCursor(int x, int y) {
  Cursor = {x, y};
  DrawCursor();
}

void TView::ShowCursor() { SetState(sfCursorVis, true); }
void TView::DrawCursor() {}

bool TView::CommandEnabled(ushort command) { return CurCommandSet.Has(command); }

void TView::EnableCommand(ushort command) {
  if (!CurCommandSet.Has(command)) CommandSetChanged = true;
  CurCommandSet.EnableCmd(command);
}

void TView::DisableCommand(ushort command) {
  // A command above 255 does not raise the flag, even when Has reports it as enabled.
  if (CurCommandSet.Has(command) && command <= 255) CommandSetChanged = true;
  CurCommandSet.DisableCmd(command);
}

void TView::GetCommands(TCommandSet& commands) { commands = CurCommandSet; }

void TView::SetCommands(const TCommandSet& commands) {
  if (!(CurCommandSet == commands)) CommandSetChanged = true;
  CurCommandSet = commands;
}

// The event is a local one, handled before the call returns. The result is the InfoPtr left by
// whoever cleared the event, normally the view that answered, and null when nobody did.
void* Message(TView* receiver, ushort what, ushort command, void* infoPtr) {
  if (!receiver) return nullptr;
  TEvent e;
  e.What = what;
  e.Message.Command = command;
  e.Message.InfoPtr = infoPtr;
  receiver->HandleEvent(e);
  if (e.What == evNothing) return e.Message.InfoPtr;
  return nullptr;
}
