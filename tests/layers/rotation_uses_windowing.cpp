// A probe of the layer check: the verse rotation may not reach the windowing library.
#include "tv/view.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(TView);
