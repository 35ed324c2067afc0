// A probe of the include rules: a climb in angle brackets.
#include <../include/helpc/helpc.h>
