/*
 * Owns a list of child views and makes them act as one view: it draws them, routes events to them,
 * keeps track of the current one and runs views modally. The list goes from back to front, so its
 * last element is the frontmost view; drawing walks it forwards, while searches and event delivery
 * walk it backwards. Events enter through HandleEvent, pass the filter in DoHandleEvent and reach
 * the children. Execute repeats this until EndModal sets EndState, and ExecView wraps Execute with
 * the saving and restoring of the state around it.
 */
#include "tv/group.h"

#include <algorithm>

#include "tv/screen.h"

TGroup::TGroup(const TRect& bounds) : TView(bounds) {
  Options |= ofSelectable | ofBuffered;
  EventMask = 0xFFFF;
}

TGroup::~TGroup() {
  // Cleared first, so that code run by a dying child finds no current view that may already be
  // gone.
  Current = nullptr;
  // Front views first, as they may lie over the others.
  while (!SubViewList.empty()) {
    // The view leaves the list and loses its Owner before it is destroyed at the end of the pass.
    std::unique_ptr<TView> v = std::move(SubViewList.back());
    SubViewList.pop_back();
    v->Owner = nullptr;
  }
}

int TGroup::IndexOf(const TView* p) const {
  for (std::size_t i = 0; i < SubViewList.size(); ++i)
    if (SubViewList[i].get() == p) return static_cast<int>(i);
  return -1;
}

bool TGroup::Contains(const TView* p) const { return IndexOf(p) >= 0; }

TView* TGroup::First() const { return SubViewList.empty() ? nullptr : SubViewList.back().get(); }

// Takes ownership of p and puts it directly in front of target, or in front of everything when
// target is null or not in this group.
void TGroup::InsertView(std::unique_ptr<TView> p, TView* target) {
  if (!p) return;
  TView* raw = p.get();
  raw->Owner = this;
  // Centring divides whole numbers: a view 50 wide in a group 80 wide gets x = 15.
  if (raw->Options & ofCenterX) raw->Origin.x = (Size.x - raw->Size.x) / 2;
  if (raw->Options & ofCenterY) raw->Origin.y = (Size.y - raw->Size.y) / 2;
  ushort saveState = raw->State;
  // The flag is dropped before linking and set again through SetState, so the view is shown only
  // once it is in the list.
  raw->State &= static_cast<ushort>(~sfVisible);
  int idx = target ? IndexOf(target) : -1;
  // With target at index 1 of 3 views, p goes to index 2 and the former front view moves to 3.
  if (target && idx >= 0) SubViewList.insert(SubViewList.begin() + idx + 1, std::move(p));
  else SubViewList.push_back(std::move(p));
  if (saveState & sfVisible) raw->SetState(sfVisible, true);
  if (saveState & sfActive) raw->SetState(sfActive, true);
}

TView* TGroup::InsertBefore(std::unique_ptr<TView> p, TView* target) {
  TView* raw = p.get();
  if (!target) {
    // Behind everything.
    if (!p) return nullptr;
    raw->Owner = this;
    if (raw->Options & ofCenterX) raw->Origin.x = (Size.x - raw->Size.x) / 2;
    if (raw->Options & ofCenterY) raw->Origin.y = (Size.y - raw->Size.y) / 2;
    ushort saveState = raw->State;
    raw->State &= static_cast<ushort>(~sfVisible);
    // Appended and turned to the front: gcc 12 at -O3 takes the vector's reallocating
    // insert at the front for a null dereference.
    SubViewList.push_back(std::move(p));
    // [A, B, new] becomes [new, A, B], so the other views keep their order.
    std::rotate(SubViewList.begin(), SubViewList.end() - 1, SubViewList.end());
    if (saveState & sfVisible) raw->SetState(sfVisible, true);
    return raw;
  }
  InsertView(std::move(p), target);
  return raw;
}

// Gives ownership back to the caller, or returns null when p is not a child of this group.
std::unique_ptr<TView> TGroup::Remove(TView* p) {
  int idx = IndexOf(p);
  if (idx < 0) return nullptr;
  ushort saveState = p->State;
  // Hidden by the flag alone, so that ResetCurrent passes over p in its search for a visible view.
  p->State &= static_cast<ushort>(~sfVisible);
  if (Current == p) {
    // Only a view that could be selected hands the selection on, as hiding it does. A
    // modal view, made unselectable by ExecView, leaves no current view behind: the
    // view current before it gets the focus back from ExecView, and another chosen
    // here would be deselected by that for good, and its group would then eat every
    // press, trying in vain to select it again.
    if ((saveState & sfVisible) && (p->Options & ofSelectable)) ResetCurrent();
    // p is still current here when the branch above was not taken; Current must not go on pointing
    // to a view that leaves the list.
    if (Current == p) SetCurrent(nullptr, TSelectMode::normalSelect);
  }
  // Looked up again, as the SetState calls made by SetCurrent may run code that changes the list.
  idx = IndexOf(p);
  std::unique_ptr<TView> out = std::move(SubViewList[static_cast<std::size_t>(idx)]);
  SubViewList.erase(SubViewList.begin() + idx);
  p->Owner = nullptr;
  p->State = saveState;
  if (saveState & sfVisible) DrawView();
  return out;
}

// Only the owning pointer moves, not the view, so Current and other raw pointers to it stay valid.
void TGroup::BringToFront(TView* p) {
  int idx = IndexOf(p);
  if (idx < 0 || idx + 1 == static_cast<int>(SubViewList.size())) return;
  std::unique_ptr<TView> v = std::move(SubViewList[static_cast<std::size_t>(idx)]);
  SubViewList.erase(SubViewList.begin() + idx);
  SubViewList.push_back(std::move(v));
  if (p->State & sfVisible) DrawView();
}

void TGroup::Draw() { Redraw(); }

void TGroup::Redraw() {
  // Back to front; each view writes only the cells in which it is the front one.
  std::vector<TView*> views;
  // A copy of the pointers, as a Draw that changes the list would invalidate iterators. Contains
  // only compares addresses, so a view destroyed meanwhile is not dereferenced.
  for (auto& v : SubViewList) views.push_back(v.get());
  for (TView* v : views)
    if (Contains(v) && (v->State & sfVisible)) v->Draw();
}

// LockFlag counts this group's own locks, while UpdateLock is shared. The screen is updated when
// the shared count returns to zero, so nested locks of several groups end in one update.
void TGroup::Lock() {
  ++LockFlag;
  ++TScreen::UpdateLock;
}

void TGroup::Unlock() {
  // An Unlock without its Lock must not lower the shared count, which another group may hold.
  if (LockFlag == 0) return;
  --LockFlag;
  --TScreen::UpdateLock;
  if (TScreen::UpdateLock == 0) TScreen::Update();
}

void TGroup::ForEach(const std::function<void(TView*)>& action) {
  // Front to back, over a snapshot, skipping views removed meanwhile.
  std::vector<TView*> views;
  for (auto it = SubViewList.rbegin(); it != SubViewList.rend(); ++it) views.push_back(it->get());
  for (TView* v : views)
    if (Contains(v)) action(v);
}

// Unlike ForEach this walks the list itself, so test must not add or remove views.
TView* TGroup::FirstThat(const std::function<bool(TView*)>& test) {
  for (auto it = SubViewList.rbegin(); it != SubViewList.rend(); ++it)
    if (test(it->get())) return it->get();
  return nullptr;
}

void TGroup::DoHandleEvent(TView* p, TEvent& event) {
  if (!p) return;
  // A disabled view still gets the events that are neither positional nor focused.
  if ((p->State & sfDisabled) && (event.What & (positionalEvents | focusedEvents))) return;
  switch (Phase) {
    case TPhase::phPreProcess:
      if (!(p->Options & ofPreProcess)) return;
      break;
    case TPhase::phPostProcess:
      if (!(p->Options & ofPostProcess)) return;
      break;
    default: break;
  }
  if (event.What & p->EventMask) p->HandleEvent(event);
}

// Focused events make three passes: the children with ofPreProcess, the current view, then the
// children with ofPostProcess. A view that is current and also has ofPreProcess may therefore see
// an event twice, unless it clears it.
void TGroup::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What & focusedEvents) {
    Phase = TPhase::phPreProcess;
    ForEach([&](TView* p) { DoHandleEvent(p, event); });
    Phase = TPhase::phFocused;
    DoHandleEvent(Current, event);
    Phase = TPhase::phPostProcess;
    ForEach([&](TView* p) { DoHandleEvent(p, event); });
  } else {
    Phase = TPhase::phFocused;
    if (event.What & positionalEvents) {
      // Only the frontmost view under the mouse is tried; if it refuses the event, the one behind
      // it does not get it.
      TView* p = FirstThat([&](TView* v) { return v->ContainsMouse(event); });
      if (p) DoHandleEvent(p, event);
    } else {
      ForEach([&](TView* p) { DoHandleEvent(p, event); });
    }
  }
  Phase = TPhase::phFocused;
}

void TGroup::SetState(ushort aState, bool enable) {
  TView::SetState(aState, enable);
  if (aState & (sfActive | sfDragging)) {
    // Holds back screen updates until each child has changed, so they appear together.
    Lock();
    for (auto& v : SubViewList) v->SetState(aState, enable);
    Unlock();
  }
  if (aState & sfFocused) {
    if (Current) Current->SetState(sfFocused, enable);
  }
  if (aState & sfExposed) {
    for (auto& v : SubViewList)
      if (v->State & sfVisible) v->SetState(sfExposed, enable);
  }
}

void TGroup::FocusView(TView* p, bool enable) {
  if ((State & sfFocused) && p) p->SetState(sfFocused, enable);
}

void TGroup::SelectView(TView* p, bool enable) {
  if (p) p->SetState(sfSelected, enable);
}

// enterSelect leaves the old view selected and leaveSelect does not select the new one. ExecView
// uses them as a pair, so the view beneath a modal one stays selected throughout and needs only
// its focus back.
void TGroup::SetCurrent(TView* p, TSelectMode mode) {
  if (Current == p) return;
  Lock();
  FocusView(Current, false);
  if (mode != TSelectMode::enterSelect && Current) SelectView(Current, false);
  if (mode != TSelectMode::leaveSelect && p) SelectView(p, true);
  FocusView(p, true);
  // Assigned last, so code run by the SetState calls above still sees the old view as Current.
  Current = p;
  Unlock();
}

void TGroup::ResetCurrent() {
  TView* p = FirstThat([](TView* v) { return (v->State & sfVisible) && (v->Options & ofSelectable); });
  SetCurrent(p, TSelectMode::normalSelect);
}

TView* TGroup::FindNext(bool forwards) {
  if (!Current || SubViewList.empty()) return nullptr;
  int n = static_cast<int>(SubViewList.size());
  int start = IndexOf(Current);
  if (start < 0) return nullptr;
  // Insertion order is the vector's order; the classic "forwards" runs against it.
  int step = forwards ? -1 : 1;
  int i = start;
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the sum from going negative: with n = 3, i = 0 and step = -1 the result is 2,
    // which wraps from the back view to the front one.
    i = (i + step + n) % n;
    TView* p = SubViewList[static_cast<std::size_t>(i)].get();
    if (p == Current) return nullptr;
    // Tests in one comparison that the view is visible and not disabled.
    if ((p->State & (sfVisible | sfDisabled)) == sfVisible && (p->Options & ofSelectable)) return p;
  }
  return nullptr;
}

bool TGroup::FocusNext(bool forwards) {
  TView* p = FindNext(forwards);
  // Having no other view to go to counts as success.
  return p ? p->Focus() : true;
}

void TGroup::SelectNext(bool forwards) {
  TView* p = FindNext(forwards);
  if (p) p->Select();
}

// Execute takes an EndState of 0 as still running, so command must not be 0.
void TGroup::EndModal(ushort command) {
  if (State & sfModal) EndState = command;
  else TView::EndModal(command);
}

void TGroup::EventError(TEvent& event) {
  if (Owner) Owner->EventError(event);
}

ushort TGroup::Execute() {
  TScreen::THold hold;
  do {
    // Reset on each outer pass, so that the loop starts again when Valid refuses the command.
    EndState = 0;
    do {
      TEvent e;
      GetEvent(e);
      HandleEvent(e);
      if (e.What != evNothing) EventError(e);
    } while (EndState == 0);
  } while (!Valid(EndState));
  return EndState;
}

namespace {
// Takes a modal view out of its group again however ExecView is left.
struct TExecGuard {
  TGroup* Group;
  TView* View;
  bool Inserted;
  ~TExecGuard() {
    // Released, not destroyed: ExecView still uses the view after this, and it belongs to the
    // caller.
    if (Inserted) Group->Remove(View).release();
  }
};
}  // namespace

ushort TGroup::ExecView(TView* p) {
  if (!p) return cmCancel;
  ushort saveOptions = p->Options;
  TGroup* saveOwner = p->Owner;
  TView* saveTopView = TopViewSlot();
  TView* saveCurrent = Current;
  TCommandSet saveCommands;
  GetCommands(saveCommands);
  TopViewSlot() = p;
  p->Options &= static_cast<ushort>(~ofSelectable);
  p->SetState(sfModal, true);
  SetCurrent(p, TSelectMode::enterSelect);
  ushort result;
  {
    // The block ends the guard's life right after Execute, so an inserted view is out of the list
    // before the earlier state is restored.
    TExecGuard guard{this, p, false};
    if (!saveOwner) {
      InsertView(std::unique_ptr<TView>(p), nullptr);
      guard.Inserted = true;
    }
    result = p->Execute();
  }
  // The former current view may have been removed during the modal run.
  if (saveCurrent && !Contains(saveCurrent)) saveCurrent = nullptr;
  SetCurrent(saveCurrent, TSelectMode::leaveSelect);
  p->SetState(sfModal, false);
  p->Options = saveOptions;
  TopViewSlot() = saveTopView;
  SetCommands(saveCommands);
  return result;
}

bool TGroup::Valid(ushort command) {
  if (command == cmReleasedFocus) {
    if (Current && (Current->Options & ofValidate)) return Current->Valid(command);
    return true;
  }
  for (auto& v : SubViewList)
    if (!v->Valid(command)) return false;
  return true;
}

ushort TGroup::GetHelpCtx() {
  ushort h = Current ? Current->GetHelpCtx() : hcNoContext;
  if (h == hcNoContext) h = TView::GetHelpCtx();
  return h;
}

void TGroup::ChangeBounds(const TRect& bounds) {
  // Taken before SetBounds replaces Size. Growing from 40 by 10 to 50 by 12 gives d = (10, 2).
  TPoint d{(bounds.b.x - bounds.a.x) - Size.x, (bounds.b.y - bounds.a.y) - Size.y};
  SetBounds(bounds);
  if (d.x != 0 || d.y != 0) {
    Lock();
    for (auto& v : SubViewList) {
      TRect r;
      v->CalcBounds(r, d);
      v->ChangeBounds(r);
    }
    Unlock();
  }
  DrawView();
}

std::size_t TGroup::DataSize() {
  std::size_t n = 0;
  for (auto& v : SubViewList) n += v->DataSize();
  return n;
}

// The children's records lie end to end in list order, so rec must hold DataSize() bytes. SetData
// reads the same layout, and reordering the views between the two calls changes it.
void TGroup::GetData(void* rec) {
  auto* p = static_cast<unsigned char*>(rec);
  for (auto& v : SubViewList) {
    v->GetData(p);
    p += v->DataSize();
  }
}

void TGroup::SetData(const void* rec) {
  const auto* p = static_cast<const unsigned char*>(rec);
  for (auto& v : SubViewList) {
    v->SetData(p);
    p += v->DataSize();
  }
}

void TGroup::Awaken() {
  for (auto& v : SubViewList) v->Awaken();
}
