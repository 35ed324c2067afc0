#pragma once
// The colours the menu bar, the menu boxes and the status line draw their items in,
// looked up once a draw from the palette the three share. Private to the library.
#include "tv/view.h"

struct TMenuColors {
  explicit TMenuColors(TView& view);
  // The pair for an item in each of its four looks.
  ushort Item(bool disabled, bool selected) const;

  ushort Normal;
  ushort Select;
  ushort NormDisabled;
  ushort SelDisabled;
};
