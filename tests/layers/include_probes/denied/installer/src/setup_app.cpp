// A probe of the include rules: curses outside the back end, spaced out.
// clang-format off
#  include  <curses.h>
// clang-format on
