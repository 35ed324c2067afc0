#include "dos/errors.h"
#include "dos/runerror.h"
#include "tv/terminal.h"

void TScreenBuffer::Resize(int w, int h) {
  const std::size_t cells = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (cells > MaxScreenCells) dos::RunError(dos::deHeapOverflow);
  Width = w;
  Height = h;
  Cells.assign(cells, MakeCell(' ', 0x07));
}
