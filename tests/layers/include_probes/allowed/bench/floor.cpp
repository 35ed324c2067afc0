// A probe of the include rules: the benchmark's bare ncurses program.
#include <ncurses.h>
