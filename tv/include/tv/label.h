#pragma once
// TLabel: the caption of a control. It is highlighted while the control has the focus;
// a click on it or its hot letter focuses the control.
#include "tv/statictext.h"

class TLabel : public TStaticText {
 public:
  // text has "~" around its hot letter; link is the control it names (not owned).
  TLabel(const TRect& bounds, std::string_view text, TView* link);
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;

  TView* Link;
  bool Light = false;
};
