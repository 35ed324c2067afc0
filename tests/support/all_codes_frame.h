#pragma once
// The first frame the curses output encoder sends for a 16 x 16 screen holding every
// one of the 256 codes once, row by row, in one attribute. For the tests of tv's
// private output encoder, which link tv_internal.
#include <string>

#include "curses_output.h"
#include "tv/terminal.h"

inline std::string AllCodesFrame(TFrameEncoder& encoder, uchar attr) {
  TScreenBuffer screen, shown;
  screen.Resize(16, 16);
  shown.Resize(16, 16);
  for (int c = 0; c < 256; ++c) screen.At(c % 16, c / 16) = MakeCell(static_cast<uchar>(c), attr);
  std::string out;
  encoder.Encode(screen, shown, -1, -1, false, out);  // the cursor left where the cells leave it
  return out;
}
