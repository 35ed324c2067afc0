// A probe of the include rules: a test climbs into the back end's own folder.
#include "../../tv/src/terminal/curses_output.h"
