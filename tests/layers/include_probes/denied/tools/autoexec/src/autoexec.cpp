// A probe of the include rules: curses under its wide-character folder.
#include <ncursesw/ncurses.h>
