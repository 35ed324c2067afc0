// A probe of the include rules: curses outside the back end.
#include <ncurses.h>
