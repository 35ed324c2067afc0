// A probe of the layer check: the installer may not reach the verse program.
#include "verse/verse_app.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(TVerseApp);
