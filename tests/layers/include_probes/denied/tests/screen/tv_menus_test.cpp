// A probe of the include rules: a test that is not of the curses back end.
#include <term.h>
