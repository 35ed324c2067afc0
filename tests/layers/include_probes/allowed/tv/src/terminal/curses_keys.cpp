// A probe of the include rules: the curses back end includes curses and its own
// headers.
#include <ncurses.h>
#include <term.h>

#include "curses_output.h"
