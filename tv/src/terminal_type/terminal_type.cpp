#include "tv/terminal_type.h"

#include <ncurses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "dos/hostlimits.h"

bool TerminalTypeCanShowFullScreen() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return false;
  // With an error variable setupterm prints nothing; a hardcopy or unknown type
  // fails here. An entry that could not be read for want of a descriptor says
  // nothing about the type: the program started then tells the cause itself.
  int err = 0;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) return err != 1 && dos::OutOfDescriptors();
  char* cup = tigetstr(const_cast<char*>("cup"));
  const bool addressed = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0';
  del_curterm(cur_term);
  return addressed;
}
