// A probe of the include rules: the windowing library climbs to a program.
#include "../../verse/include/verse/verse_view.h"
