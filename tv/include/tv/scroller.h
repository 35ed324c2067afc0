#pragma once
// TScroller: a view on a larger area, moved by two scroll bars (either may be absent).
#include "tv/view.h"

class TScrollBar;

class TScroller : public TView {
 public:
  TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  void ChangeBounds(const TRect& bounds) override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // Follows the scroll bars into Delta and redraws.
  virtual void ScrollDraw();
  void ScrollTo(int x, int y);
  // The size of the whole area; the scroll bars get its range.
  void SetLimit(int x, int y);
  void SetState(ushort state, bool enable) override;

  TScrollBar* HScrollBar;
  TScrollBar* VScrollBar;
  TPoint Delta;
  TPoint Limit;

 protected:
  void CheckDraw();
  int DrawLock = 0;
  bool DrawFlag = false;

 private:
  void ShowSBar(TScrollBar* sb);
};
