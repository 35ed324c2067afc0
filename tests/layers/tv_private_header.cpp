// A probe of the layer check: the terminal back end's own headers are not part of
// the windowing library's interface.
#include "curses_output.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(TFrameEncoder);
