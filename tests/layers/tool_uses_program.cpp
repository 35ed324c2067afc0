// A probe of the layer check: a build tool or host command may not reach the verse
// program's code, only the rotation and the formats below it.
#include "verse/verse_view.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(TVerseView);
