// A probe of the include rules: names that only look like the forbidden ones.
// #include <ncurses.h> is not an include when it is a comment.
#include <termios.h>

#include "a..b/c.h"
#include "terminal.h"
#include "tv/terminal.h"
