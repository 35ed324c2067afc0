#pragma once
// The help window: a viewer of help topics with scroll bars, and the window that
// holds it.
#include <memory>
#include <vector>

#include "tv/helpfile.h"
#include "tv/scroller.h"
#include "tv/window.h"

// Shows a topic of a help file. Cross references are drawn in the keyword colour,
// the selected one in the selected-keyword colour; Tab and Shift+Tab move the
// selection, Enter or a double click on a reference follows it.
// Palette: 1 text, 2 keyword, 3 selected keyword (the help window's 6 7 8).
class THelpViewer : public TScroller {
 public:
  THelpViewer(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar,
              std::unique_ptr<THelpFile> hFile, ushort context);

  void ChangeBounds(const TRect& bounds) override;
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // Loads the topic of the context, with its first cross reference selected.
  void SwitchToTopic(int context);

  THelpTopic& Topic() { return *CurrentTopic; }

  // The selected cross reference, 1-based; 0 when the topic has none.
  int Selected = 0;

 private:
  void LoadTopic(int context);
  // The scroll range: the longest line by the number of lines at the present width.
  void UpdateLimit();
  // Scrolls so that the selected reference is in view.
  void MakeSelectVisible();
  void FollowSelected();
  // The 1-based cross reference shown at a point of the view, 0 for none.
  int CrossRefAt(TPoint where);
  std::unique_ptr<THelpFile> HFile;
  std::unique_ptr<THelpTopic> CurrentTopic;
  // The topic's cross references by where they start, so that a row looks only at
  // those that can reach it; and the ones found for a row.
  std::vector<int> RefsByStart;
  std::vector<int> RowRefs;
  int LongestRef = 0;
  // Lays out row y of the drawn rows (a Size.x wide row of Rows) as topic line `line`.
  void DrawRow(int y, int line, uchar normal, uchar keyword, uchar selected);
  // The rows last drawn, from line RowsTop on, and what they were drawn for: a scroll
  // moves those still in view and lays out only the lines that come in.
  struct TRowsKey {
    int Topic = -1;
    TPoint Size;
    int DeltaX = 0;
    int Selected = 0;
    uchar Colors[3] = {};
    friend bool operator==(const TRowsKey&, const TRowsKey&) = default;
  };
  std::vector<TCell> Rows;
  TRowsKey RowsKey;
  int RowsTop = 0;
  int Topics = 0;  // topics loaded, so that each gets its own key
};

// 50 x 19, titled "Help", centred in its owner, with a horizontal and a vertical
// scroll bar and the viewer inside the frame. Esc closes it when it runs modally.
class THelpWindow : public TWindow {
 public:
  THelpWindow(std::unique_ptr<THelpFile> hFile, ushort context);
  // The application's entries 128 to 135: passive frame, active frame, frame icons,
  // scroll bar page, scroll bar controls, text, keyword, selected keyword.
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;

  THelpViewer* Viewer = nullptr;
};
