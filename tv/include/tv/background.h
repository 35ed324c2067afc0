/*
 * Declares the view that a desktop builds and inserts as its background.
 */
#pragma once
#include "tv/view.h"

class TBackground : public TView {
 public:
  TBackground(const TRect& bounds, uchar pattern);
  void Draw() override;
  TPalette* GetPalette() override;
  uchar Pattern;
};
