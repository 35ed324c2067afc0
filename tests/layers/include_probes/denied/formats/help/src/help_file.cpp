// A probe of the include rules: a path that climbs midway.
#include "formats/../../palette/include/formats/palette_file.h"
