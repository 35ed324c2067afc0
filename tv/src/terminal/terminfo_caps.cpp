// What the terminal's terminfo entry says: see terminfo_caps.h. The entry is ncurses'
// (setupterm); its strings are read once, at the start, and the frames are ours.
#include "terminfo_caps.h"

#include <cstdlib>
#include <cstring>

#include <term.h>  // terminfo only: the frames are ours

#include "dos/hostlimits.h"
#include "dos/printable.h"

namespace tty {

namespace {

// TERM as it may be shown in a message: printable, and not too long.
std::string Printable(const char* term) { return dos::PrintableText(term, 60); }

constexpr char SetTerm[] = "; set TERM to your terminal's type, for example TERM=xterm-256color";

}  // namespace

// ncurses marks a missing string with null and a cancelled one with (char*)-1, so both come back
// as an empty string and callers need only test for that.
std::string Capability(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    // The jump leaves p on the '>' and the loop's ++p then steps past it, so "A$<5>B" becomes
    // "AB". A "$<" with no closing '>' is not padding and is copied as it stands.
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

// On success `failure` is left as the caller passed it; on each false return it holds a whole
// message. `noDescriptor` is reset first, so the early returns for TERM report false.
bool LoadTerminfo(int outFd, std::string& failure, bool& noDescriptor) {
  noDescriptor = false;
  const char* term = std::getenv("TERM");
  if (term == nullptr) {
    failure = std::string("TERM is not set, so the type of the terminal is unknown") + SetTerm;
    return false;
  }
  if (*term == '\0') {
    failure = std::string("TERM is empty, so the type of the terminal is unknown") + SetTerm;
    return false;
  }
  const std::string shown = Printable(term);
  int err = 0;
  // A null name makes setupterm read TERM itself. Passing &err makes it return on failure, where a
  // null pointer there would have it print a message and exit the program.
  if (setupterm(nullptr, outFd, &err) != 0) {
    // ncurses tells a file it could not open as an entry it did not find.
    noDescriptor = err != 1 && dos::OutOfDescriptors();
    if (err == 1)  // a hardcopy terminal
      failure = "the terminal type \"" + shown + "\" cannot show full-screen programs" + SetTerm;
    else failure = "the terminal type \"" + shown + "\" is not known on this system" + SetTerm;
    return false;
  }
  // An entry can load and still have no way to address the cursor. It is refused here, but it
  // stays loaded until UnloadTerminfo.
  if (Capability(cursor_address).empty()) {
    failure = "the terminal type \"" + shown + "\" cannot show full-screen programs" + SetTerm;
    return false;
  }
  return true;
}

void UnloadTerminfo() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

// The capability names are macros that read cur_term, so LoadTerminfo must have succeeded before
// this call and those to the other Read functions.
void ReadTermCaps(TTermCaps& c) {
  c = TTermCaps();
  c.Cup = Capability(cursor_address);
  c.Home = Capability(cursor_home);
  c.Cuf = Capability(parm_right_cursor);
  c.Cr = Capability(carriage_return);
  c.Cud1 = Capability(cursor_down);
  c.Rep = Capability(repeat_char);
  c.Setaf = Capability(set_a_foreground);
  c.Setab = Capability(set_a_background);
  c.Setf = Capability(set_foreground);
  c.Setb = Capability(set_background);
  c.Sgr0 = Capability(exit_attribute_mode);
  c.Bold = Capability(enter_bold_mode);
  c.Rev = Capability(enter_reverse_mode);
  c.Smul = Capability(enter_underline_mode);
  c.Blink = Capability(enter_blink_mode);
  c.Civis = Capability(cursor_invisible);
  c.Cnorm = Capability(cursor_normal);
  c.Smam = Capability(enter_am_mode);
  c.Rmam = Capability(exit_am_mode);
  c.Ich = Capability(parm_ich);
  c.Ich1 = Capability(insert_character);
  c.Smir = Capability(enter_insert_mode);
  c.Rmir = Capability(exit_insert_mode);
  c.Acsc = Capability(acs_chars);
  c.Smacs = Capability(enter_alt_charset_mode);
  c.Rmacs = Capability(exit_alt_charset_mode);
  // ncurses can hold an absent or cancelled flag as a negative value, so a test for nonzero would
  // take it as set.
  c.AutoMargins = auto_right_margin > 0;
  // On such a terminal a character in the last column leaves the cursor there, and the wrap comes
  // with the next character.
  c.LateWrap = eat_newline_glitch > 0;
  const char* term = std::getenv("TERM");
  // Takes "linux" and names such as "linux-16color", but not a longer word that merely begins with
  // "linux".
  c.LinuxConsole =
      term != nullptr && (std::strcmp(term, "linux") == 0 || std::strncmp(term, "linux-", 6) == 0);
}

TColorDepth ReadColorDepth(const TTermCaps& c) {
  // Negative when the entry gives no number, which fails both comparisons below.
  const int colors = max_colors;
  // Foreground and background must come from the same pair of strings: Setaf together with Setb
  // alone does not count.
  const bool settable = (!c.Setaf.empty() && !c.Setab.empty()) || (!c.Setf.empty() && !c.Setb.empty());
  const char* noColor = std::getenv("NO_COLOR");  // set and not empty: the user wants none
  if (noColor != nullptr && *noColor != '\0') return TColorDepth::None;
  // Sixteen is the ceiling, so an entry with 256 colours also ends here.
  if (settable && colors >= 16) return TColorDepth::Sixteen;
  if (settable && colors >= 8) return TColorDepth::Eight;
  return TColorDepth::None;
}

bool ReadHasMouse() { return !Capability(key_mouse).empty(); }

bool ReadSize(int& cols, int& rows) {
  // An absent number is negative. On false the caller's cols and rows keep their values.
  if (columns <= 0 || lines <= 0) return false;
  cols = columns;
  rows = lines;
  return true;
}

TScreenSwitch ReadScreenSwitch(bool usesAcs) {
  TScreenSwitch s;
  s.Enter = Capability(enter_ca_mode);
  s.Leave = Capability(exit_ca_mode);
  // With a second screen Clear stays empty, so the shell's screen is not wiped.
  if (s.Leave.empty()) s.Clear = Capability(clear_screen);
  if (usesAcs) s.EnableAcs = Capability(ena_acs);
  return s;
}

}  // namespace tty
