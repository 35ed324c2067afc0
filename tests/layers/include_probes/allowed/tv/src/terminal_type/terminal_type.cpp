// A probe of the include rules: the terminal type check reads terminfo.
#include <ncursesw/term.h>
