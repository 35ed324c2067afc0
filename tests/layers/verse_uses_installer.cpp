// A probe of the layer check: the verse program may not reach the installer.
#include "installer/setup_app.h"

#include <cstddef>

extern const std::size_t LayerProbeSize;
const std::size_t LayerProbeSize = sizeof(TSetupApp);
