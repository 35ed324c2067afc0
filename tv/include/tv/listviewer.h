#pragma once
// TListViewer: a list of Range items in one or more columns with a focused item.
#include <string>
#include "tv/view.h"

class TScrollBar;

class TListViewer : public TView {
 public:
  TListViewer(const TRect& bounds, ushort numCols, TScrollBar* hScrollBar, TScrollBar* vScrollBar);
  void ChangeBounds(const TRect& bounds) override;
  void Draw() override;
  // Makes item the focused one and scrolls it into view.
  void FocusItem(int item);
  TPalette* GetPalette() override;
  // The text of an item, at most maxLen characters.
  virtual std::string GetText(int item, int maxLen);
  virtual bool IsSelected(int item);
  void HandleEvent(TEvent& event) override;
  // Space or a double click: broadcasts cmListItemSelected (InfoPtr this).
  virtual void SelectItem(int item);
  void SetRange(int range);
  void SetState(ushort state, bool enable) override;

  TScrollBar* HScrollBar;
  TScrollBar* VScrollBar;
  int NumCols;
  int TopItem = 0;
  int Focused = 0;
  int Range = 0;

 protected:
  // Like FocusItem, but keeps the item within the range.
  void FocusItemNum(int item);
};
