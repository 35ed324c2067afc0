// A probe of the layer check: the windowing library, which reads help files, may not
// reach the palette file's format.
#include "formats/palette_file.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = PaletteFileHeaderSize;
