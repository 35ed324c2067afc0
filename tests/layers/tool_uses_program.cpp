// A probe of the layer check: a build tool may not reach the verse program's code.
#include "verse/verse_rotation.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(&ParseVersePosition);
