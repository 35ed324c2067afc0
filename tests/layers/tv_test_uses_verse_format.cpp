// A probe of the layer check: a test of the windowing library, linked with the test
// support library, may not reach the verse data format.
#include "formats/verse_data.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(EncodeByte(0));
