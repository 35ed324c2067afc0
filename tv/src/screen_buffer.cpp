/*
 * Sizes the cell grid and records which rows are damaged, as a flag per row beside a list of them;
 * a resize marks every row.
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
  DamagedRows.clear();
  DamagedRows.reserve(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) DamagedRows.push_back(y);
  AnyDamage = true;
}

void TScreenBuffer::ClearDamage() {
  if (!AnyDamage) return;
  // Resets just the listed flags, so the cost follows the damage, not the height.
  for (const int y : DamagedRows) Damaged[static_cast<std::size_t>(y)] = 0;
  DamagedRows.clear();
  AnyDamage = false;
}
