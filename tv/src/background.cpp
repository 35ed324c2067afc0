/*
 * Fills its whole area with one pattern character in one colour, and follows its owner's bottom
 * right corner on resize.
 */
#include "tv/background.h"

TBackground::TBackground(const TRect& bounds, uchar pattern) : TView(bounds), Pattern(pattern) {
  GrowMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::Draw() {
  TDrawBuffer b;
  b.MoveChar(0, Pattern, static_cast<uchar>(GetColor(1)), Size.x);
  WriteLine(0, 0, Size.x, Size.y, b);
}

TPalette* TBackground::GetPalette() {
  static TPalette p(std::string_view("\x01", 1));
  return &p;
}
