// The keys whose bytes the terminfo entry gives: see terminfo_keys.h. The decoder knows
// the common sequences already; these are the entry's own, so that a terminal whose
// keys send something else still has its function and editing keys.
#include "terminfo_keys.h"

#include <string>

#include <term.h>  // the loaded entry's key strings

#include "terminfo_caps.h"

namespace tty {

void AddTerminfoKeys(TInputDecoder& decoder) {
  const struct {
    const char* Value;
    ushort KeyCode;
    ushort State;
  } keys[] = {
      // read from the entry loaded, so not static
      {key_f1, kbF1, 0},
      {key_f2, kbF2, 0},
      {key_f3, kbF3, 0},
      {key_f4, kbF4, 0},
      {key_f5, kbF5, 0},
      {key_f6, kbF6, 0},
      {key_f7, kbF7, 0},
      {key_f8, kbF8, 0},
      {key_f9, kbF9, 0},
      {key_f10, kbF10, 0},
      {key_f11, kbF11, 0},
      {key_f12, kbF12, 0},
      {key_up, kbUp, 0},
      {key_down, kbDown, 0},
      {key_left, kbLeft, 0},
      {key_right, kbRight, 0},
      {key_home, kbHome, 0},
      {key_end, kbEnd, 0},
      {key_ppage, kbPgUp, 0},
      {key_npage, kbPgDn, 0},
      {key_ic, kbIns, 0},
      {key_dc, kbDel, 0},
      {key_btab, kbShiftTab, kbLeftShift},
      {key_enter, kbEnter, 0},
  };
  for (const auto& k : keys) {
    std::string s = Capability(k.Value);
    if (!s.empty()) decoder.AddKey(s, k.KeyCode, k.State);
  }
}

}  // namespace tty
