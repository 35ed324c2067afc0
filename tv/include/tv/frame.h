#pragma once
#include "tv/view.h"

// The frame of a window: border, title and icons.
class TFrame : public TView {
 public:
  explicit TFrame(const TRect& bounds);
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  void SetState(ushort state, bool enable) override;
};
