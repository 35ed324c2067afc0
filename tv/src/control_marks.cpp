/*
 * Finds a text's hot letter by its first tilde; a trailing tilde gives none.
 */
#include "control_marks.h"

#include <cctype>

char HotKey(std::string_view text) {
  auto p = text.find('~');
  if (p == std::string_view::npos || p + 1 >= text.size()) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(text[p + 1])));
}
