#pragma once
#include <string>
#include "tv/view.h"

// Shows the time of day as hh:mm:ss and a blank, in its colour 2.
class TClockView : public TView {
 public:
  explicit TClockView(const TRect& bounds);
  ~TClockView() override;
  void Draw() override;
  // Reads the time; repaints only when the second changed.
  void Update();

  std::string TimeStr;  // empty until the first update
  int LastSecond = -1;
  // How many clocks exist: while any does, the event loop wakes at each new second.
  static int Count;
};
