/*
 * Reads the four colour pairs once on construction; Item then picks one, testing disabled before
 * selected.
 */
#include "menu_colors.h"

TMenuColors::TMenuColors(TView& view)
    : Normal(view.GetColor(0x0301)),
      Select(view.GetColor(0x0604)),
      NormDisabled(view.GetColor(0x0202)),
      SelDisabled(view.GetColor(0x0505)) {}

ushort TMenuColors::Item(bool disabled, bool selected) const {
  if (disabled) return selected ? SelDisabled : NormDisabled;
  return selected ? Select : Normal;
}
