/*
 * Keeps a view's scroll offset, Delta, equal to the values of its two optional bars. A bar's
 * change arrives as a broadcast in HandleEvent, and ScrollDraw then takes over the values. While
 * DrawLock is raised, redraws are only noted in DrawFlag, so that moving both bars ends in one
 * redraw by CheckDraw.
 */
#include "tv/scroller.h"

#include "tv/group.h"
#include "tv/scrollbar.h"

TScroller::TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar)
    : TView(bounds), HScrollBar(hScrollBar), VScrollBar(vScrollBar) {
  Options |= ofSelectable;
  EventMask |= evBroadcast;
}

void TScroller::ChangeBounds(const TRect& bounds) {
  SetBounds(bounds);
  // The lock holds back the redraw that SetLimit may cause; the DrawView below covers it, so the
  // flag is dropped.
  ++DrawLock;
  SetLimit(Limit.x, Limit.y);
  --DrawLock;
  DrawFlag = false;
  DrawView();
}

void TScroller::CheckDraw() {
  if (DrawLock == 0 && DrawFlag) {
    DrawFlag = false;
    DrawView();
  }
}

TPalette* TScroller::GetPalette() {
  static TPalette p(std::string_view("\x06\x07", 2));
  return &p;
}

void TScroller::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  if (event.What == evBroadcast && event.Message.Command == cmScrollBarChanged && event.Message.InfoPtr &&
      (event.Message.InfoPtr == HScrollBar || event.Message.InfoPtr == VScrollBar))
    ScrollDraw();
}

void TScroller::ScrollDraw() {
  TPoint d{HScrollBar ? HScrollBar->Value : 0, VScrollBar ? VScrollBar->Value : 0};
  if (!(d == Delta)) {
    // Moves the cursor against the scroll so it stays on the same content: Delta.x going from 10
    // to 12 takes Cursor.x from 5 to 3.
    SetCursor(Cursor.x + Delta.x - d.x, Cursor.y + Delta.y - d.y);
    Delta = d;
    if (DrawLock != 0) DrawFlag = true;
    else DrawView();
  }
}

void TScroller::ScrollTo(int x, int y) {
  ++DrawLock;
  if (HScrollBar) HScrollBar->SetValue(x);
  if (VScrollBar) VScrollBar->SetValue(y);
  --DrawLock;
  CheckDraw();
}

void TScroller::SetLimit(int x, int y) {
  Limit = {x, y};
  ++DrawLock;
  // With a limit of 100 and a width of 80 the bar runs from 0 to 20. Content smaller than the view
  // gives a negative maximum, which SetParams raises to 0.
  if (HScrollBar) HScrollBar->SetParams(HScrollBar->Value, 0, x - Size.x, Size.x - 1, HScrollBar->ArStep);
  if (VScrollBar) VScrollBar->SetParams(VScrollBar->Value, 0, y - Size.y, Size.y - 1, VScrollBar->ArStep);
  --DrawLock;
  CheckDraw();
}

void TScroller::ShowSBar(TScrollBar* sb) {
  if (!sb) return;
  // The bars show only while their view is active and selected.
  if (GetState(sfActive | sfSelected)) sb->Show();
  else sb->Hide();
}

void TScroller::SetState(ushort state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfActive | sfSelected)) {
    ShowSBar(HScrollBar);
    ShowSBar(VScrollBar);
  }
}
