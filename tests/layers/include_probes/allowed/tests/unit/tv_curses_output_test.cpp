// A probe of the include rules: a test of the back end against terminfo.
#include <term.h>
