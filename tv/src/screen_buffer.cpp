/*
 * Sizes the screen's cell grid and its per-row damage marks; a resize blanks all cells and marks
 * all rows, so old contents are not kept.
 */
#include <algorithm>

#include "dos/errors.h"
#include "dos/runerror.h"
#include "tv/terminal.h"

void TScreenBuffer::Resize(int w, int h) {
  const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (cells > MaxScreenCells) dos::RunError(dos::deHeapOverflow);
  Width = w;
  Height = h;
  Cells.assign(cells, MakeCell(' ', 0x07));
  Damaged.assign(static_cast<std::size_t>(h), 1);
  AnyDamage = true;
}

void TScreenBuffer::ClearDamage() {
  if (!AnyDamage) return;
  std::fill(Damaged.begin(), Damaged.end(), std::uint8_t{0});
  AnyDamage = false;
}
