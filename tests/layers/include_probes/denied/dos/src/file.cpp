// A probe of the include rules: curses in quotes.
#include "ncurses.h"
