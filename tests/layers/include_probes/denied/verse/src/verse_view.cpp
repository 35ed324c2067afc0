// A probe of the include rules: terminfo outside the back end, after an include that
// is allowed, and twice.
#include <termios.h>

#include <term.h>
#include "tv/terminal.h"

// Again, further down.
#include <term.h>
