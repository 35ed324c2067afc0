/*
 * Turns the raw bytes a terminal sends into key and mouse events with PC key codes. Feed appends
 * the bytes to Input, Decode takes one sequence after another off its front, and the events wait
 * in Decoded until Next hands them out in order. A sequence split between two reads stays in
 * Input, undecoded, until more bytes complete it or Timeout has Decode settle for what is there.
 * The registered key strings, the character table and the mouse setting change how the same bytes
 * are read, so they belong before the first Feed.
 */
#include "tv/input_decoder.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "dos/cp437.h"

namespace {

constexpr uchar Esc = 0x1B;

// The navigation keys and their PC codes: plain, with Ctrl, with Alt. Shift keeps the
// plain code and only sets the shift state, as the PC BIOS does.
enum TNavKey { nkUp, nkDown, nkLeft, nkRight, nkHome, nkEnd, nkPgUp, nkPgDn, nkIns, nkDel };
// clang-format off
constexpr ushort NavCodes[][3] = {
    {0x4800, 0x8D00, 0x9800}, {0x5000, 0x9100, 0xA000}, {0x4B00, 0x7300, 0x9B00},
    {0x4D00, 0x7400, 0x9D00}, {0x4700, 0x7700, 0x9700}, {0x4F00, 0x7500, 0x9F00},
    {0x4900, 0x8400, 0x9900}, {0x5100, 0x7600, 0xA100}, {0x5200, 0x9200, 0xA200},
    {0x5300, 0x9300, 0xA300},
};
// clang-format on

// xterm's modifier parameter (1 + shift 1, alt 2, ctrl 4) to PC shift state.
ushort ShiftState(int modifier) {
  // The parameter is one more than its bits: 6 gives m = 5, which is Shift and Ctrl, while 0
  // (absent) and 1 both mean no modifier.
  int m = modifier > 1 ? modifier - 1 : 0;
  ushort state = 0;
  if (m & 1) state |= kbLeftShift;
  if (m & 2) state |= kbAltShift;
  if (m & 4) state |= kbCtrlShift;
  return state;
}

// The key is an index into NavCodes, whose rows must keep the order of TNavKey. Ctrl wins when Alt
// is held too; FunctionCode has it the other way round.
ushort NavCode(int key, ushort state) {
  if (state & kbCtrlShift) return NavCodes[key][1];
  if (state & kbAltShift) return NavCodes[key][2];
  return NavCodes[key][0];
}

// F1..F12 with their shifted, Ctrl and Alt codes.
ushort FunctionCode(int n, ushort state) {
  int variant = (state & kbAltShift)                     ? 3
                : (state & kbCtrlShift)                  ? 2
                : (state & (kbLeftShift | kbRightShift)) ? 1
                                                         : 0;
  if (n <= 10) {
    static constexpr ushort base[] = {0x3B00, 0x5400, 0x5E00, 0x6800};
    // The codes of F1 to F10 run on in the high byte: Shift+F3 is 0x5400 + (2 << 8) = 0x5600. F11
    // and F12 lie outside that run and need their own tables.
    return static_cast<ushort>(base[variant] + ((n - 1) << 8));
  }
  static constexpr ushort f11[] = {0x8500, 0x8700, 0x8900, 0x8B00};
  static constexpr ushort f12[] = {0x8600, 0x8800, 0x8A00, 0x8C00};
  return n == 11 ? f11[variant] : f12[variant];
}

// Letter finals shared by CSI and SS3 (ESC [ A, ESC O A, ESC [ 1 ; 5 A ...).
bool LetterKey(char final, ushort state, ushort& code) {
  switch (final) {
    case 'A': code = NavCode(nkUp, state); return true;
    case 'B': code = NavCode(nkDown, state); return true;
    case 'C': code = NavCode(nkRight, state); return true;
    case 'D': code = NavCode(nkLeft, state); return true;
    case 'H': code = NavCode(nkHome, state); return true;
    case 'F': code = NavCode(nkEnd, state); return true;
    case 'P': code = FunctionCode(1, state); return true;
    case 'Q': code = FunctionCode(2, state); return true;
    case 'R': code = FunctionCode(3, state); return true;
    case 'S': code = FunctionCode(4, state); return true;
    default: return false;
  }
}

// clang-format off
bool TildeKey(int number, ushort state, ushort& code) {
  switch (number) {
    case 1: case 7: code = NavCode(nkHome, state); return true;
    case 2: code = NavCode(nkIns, state); return true;
    case 3: code = NavCode(nkDel, state); return true;
    case 4: case 8: code = NavCode(nkEnd, state); return true;
    case 5: code = NavCode(nkPgUp, state); return true;
    case 6: code = NavCode(nkPgDn, state); return true;
    case 11: case 12: case 13: case 14: case 15: code = FunctionCode(number - 10, state); return true;
    // The numbers skip 16 and 22, so the offset grows by one after each gap: 15 is F5, 17 is F6,
    // 21 is F10 and 23 is F11.
    case 17: case 18: case 19: case 20: case 21: code = FunctionCode(number - 11, state); return true;
    case 23: case 24: code = FunctionCode(number - 12, state); return true;
    default: return false;
  }
}
// clang-format on

bool IsLetter(uchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

TInputDecoder::TInputDecoder() = default;

void TInputDecoder::AddKey(std::string_view sequence, ushort keyCode, ushort controlKeyState) {
  // Key strings are looked up only once an Esc stands first in Input with a byte behind it. A bare
  // Esc as an entry would match there every time and swallow the start of unknown sequences.
  if (sequence.size() < 2 || static_cast<uchar>(sequence[0]) != Esc) return;
  ExtraKeys.push_back({std::string(sequence), keyCode, controlKeyState});
}

void TInputDecoder::SetEightBitCharset(const unsigned char (&typed)[128]) {
  EightBit = true;
  std::copy(std::begin(typed), std::end(typed), std::begin(Typed));
}

void TInputDecoder::Feed(std::string_view bytes, std::uint64_t nowMs) {
  if (bytes.empty()) return;
  // Only what comes next can follow the unused Esc, and only soon enough.
  if (std::exchange(PrefixArmed, false) && Input.empty() && IsLetter(static_cast<uchar>(bytes[0])) &&
      nowMs <= PrefixFromMs + EscapePrefixMs) {
    // The Esc was already handed out as a key. Put back before the letter, it lets Esc followed by
    // x decode as Alt+x, and Prefixed tells Decode that it stands there a second time.
    Input.push_back(static_cast<char>(Esc));
    Prefixed = true;
  }
  Input.append(bytes);
  FedMs = nowMs;
  Decode(false, nowMs);
}

void TInputDecoder::EscapeUnused() {
  // Arms only if the last event taken was the Esc key and nothing has arrived since, so this has
  // to be called before Next takes another event.
  PrefixArmed = EscapeGiven && Decoded.empty() && Input.empty();
  // The Esc came with the last bytes fed: nothing came after it.
  PrefixFromMs = FedMs;
}

void TInputDecoder::Timeout(std::uint64_t nowMs) { Decode(true, nowMs); }

bool TInputDecoder::Next(TEvent& event) {
  // An empty queue leaves EscapeGiven as it was, so polling in vain does not forget the Esc.
  if (Decoded.empty()) return false;
  event = Decoded.front();
  Decoded.pop_front();
  EscapeGiven = event.What == evKeyDown && event.KeyDown.KeyCode == kbEsc;
  return true;
}

void TInputDecoder::PushKey(ushort keyCode, ushort controlKeyState) {
  TEvent ev;
  ev.What = evKeyDown;
  ev.KeyDown.KeyCode = keyCode;
  ev.KeyDown.ControlKeyState = controlKeyState;
  Decoded.push_back(ev);
}

// On NeedMore the bytes stay in Input and are decoded again from their start after the next Feed.
// With `final` set no branch answers NeedMore, so Input ends up empty.
void TInputDecoder::Decode(bool final, std::uint64_t nowMs) {
  while (!Input.empty()) {
    uchar b = static_cast<uchar>(Input[0]);
    std::size_t used = 1;
    if (b == Esc) {
      const std::size_t before = Decoded.size();
      if (DecodeEscape(final, nowMs, used) == TMatch::NeedMore) return;
      // After an Esc put back, what makes no key is the Alt letter and then as typed.
      if (std::exchange(Prefixed, false) && Decoded.size() == before) {
        // Input[1] is there, since Feed puts the Esc back only before a letter. Taking two bytes
        // overrides the length DecodeEscape found: O and z after the Esc give Alt+O, then z.
        DecodeByte(static_cast<uchar>(Input[1]), true);
        used = 2;
      }
    } else if (b >= 0x80 && EightBit) {
      // A zero in the table marks a byte that types nothing; it is dropped.
      if (const uchar cp = Typed[b - 0x80]; cp != 0) PushKey(KeyCodeForChar(cp), 0);
    } else if (b >= 0x80) {
      TMatch m = DecodeUtf8(final, used);
      if (m == TMatch::NeedMore) return;
      // For example 0xE1 with no continuation byte behind it becomes Alt+a, as 0xE1 & 0x7F is
      // 0x61. Only this byte is used up; those after it are decoded on their own.
      if (m == TMatch::Invalid) {
        // Not UTF-8: a terminal that sends Alt as the eighth bit.
        DecodeByte(b & 0x7F, true);
        used = 1;
      }
    } else {
      DecodeByte(b, false);
    }
    Input.erase(0, used);
  }
}

TInputDecoder::TMatch TInputDecoder::DecodeEscape(bool final, std::uint64_t nowMs, std::size_t& used) {
  if (Input.size() == 1) {
    // A lone Esc may be the first byte of a longer sequence, so it becomes the Esc key only when
    // the delay has run out.
    if (!final) return TMatch::NeedMore;
    PushKey(kbEsc, 0);
    used = 1;
    return TMatch::Done;
  }
  // The terminal's own key strings first; the longest that matches.
  const TKeyEntry* best = nullptr;
  bool longerPossible = false;
  for (const TKeyEntry& e : ExtraKeys) {
    if (Input.size() >= e.Sequence.size()) {
      if (Input.compare(0, e.Sequence.size(), e.Sequence) == 0 &&
          (!best || e.Sequence.size() > best->Sequence.size()))
        best = &e;
    } else if (e.Sequence.compare(0, Input.size(), Input) == 0) {
      longerPossible = true;
    }
  }
  // A full match is taken at once, even if a longer string could still follow; longerPossible
  // counts only when nothing matches yet.
  if (best) {
    PushKey(best->KeyCode, best->ControlKeyState);
    used = best->Sequence.size();
    return TMatch::Done;
  }
  uchar c1 = static_cast<uchar>(Input[1]);
  if (c1 == '[' || c1 == 'O') {
    TMatch m = c1 == '[' ? DecodeCsi(nowMs, used) : DecodeSs3(used);
    if (m == TMatch::Done) return m;
    if (m == TMatch::NeedMore && !final) return m;
    if (m == TMatch::Invalid) {
      used = 2;  // a broken sequence: drop its introducer, decode the rest as typed
      return TMatch::Done;
    }
    // Cut short by the delay: it was Alt+[ or Alt+O after all.
  }
  if (longerPossible && !final) return TMatch::NeedMore;
  // The second byte is left in Input, for it may start a sequence of its own: ESC ESC [ A gives
  // Esc, then Up. A byte from 0x80 on may likewise begin a UTF-8 character, which DecodeByte could
  // not read.
  if (c1 == Esc || c1 >= 0x80) {
    PushKey(kbEsc, 0);
    used = 1;
    return TMatch::Done;
  }
  DecodeByte(c1, true);
  used = 2;
  return TMatch::Done;
}

TInputDecoder::TMatch TInputDecoder::DecodeCsi(std::uint64_t nowMs, std::size_t& used) {
  constexpr std::size_t MaxLength = 64;
  if (Input.size() < 3) return TMatch::NeedMore;
  uchar c2 = static_cast<uchar>(Input[2]);
  if (c2 == '[') {  // Linux console F1..F5: ESC [ [ A .. ESC [ [ E
    if (Input.size() < 4) return TMatch::NeedMore;
    uchar c3 = static_cast<uchar>(Input[3]);
    if (c3 < 'A' || c3 > 'E') return TMatch::Invalid;
    PushKey(FunctionCode(c3 - 'A' + 1, 0), 0);
    used = 4;
    return TMatch::Done;
  }
  if (c2 == 'M' && Mouse) {  // legacy mouse: ESC [ M button x y, each offset by 32
    if (Input.size() < 6) return TMatch::NeedMore;
    int cb = static_cast<uchar>(Input[3]) - 32;
    int x = static_cast<uchar>(Input[4]) - 32;
    int y = static_cast<uchar>(Input[5]) - 32;
    used = 6;
    // The length is set before this test, so a report that is refused is still removed whole.
    // Bytes 32, 33, 33 are a left press in the top left cell, passed on as 0, 0.
    if (cb >= 0 && x >= 1 && y >= 1 && !(cb & 64)) {
      int button = cb & 3;
      PushMouse(button, button == 3, (cb & 32) != 0, x - 1, y - 1, true, nowMs);
    }
    return TMatch::Done;
  }
  // ESC [ parameters intermediates final; '<' starts the SGR mouse report.
  bool sgrMouse = c2 == '<' && Mouse;
  std::vector<int> params;
  // -1 means no digit since the last separator, which tells an absent parameter from a typed 0.
  int value = -1;
  std::size_t i = sgrMouse ? 3 : 2;
  for (;; ++i) {
    // The limit keeps a sequence that never ends from holding back all later input.
    if (i >= Input.size()) return i > MaxLength ? TMatch::Invalid : TMatch::NeedMore;
    if (i > MaxLength) return TMatch::Invalid;
    uchar c = static_cast<uchar>(Input[i]);
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capped at each digit, so that the multiplication by ten cannot overflow however many
      // digits come.
      if (value > 100000) value = 100000;
    } else if (c == ';') {
      // An empty parameter counts as 0 and keeps its place: ESC [ ; 5 A gives 0 and 5, hence
      // Ctrl+Up.
      params.push_back(value < 0 ? 0 : value);
      value = -1;
    } else if (c >= 0x20 && c <= 0x3F) {
      if (sgrMouse) return TMatch::Invalid;
    } else if (c >= 0x40 && c <= 0x7E) {
      // The last parameter has no semicolon after it and is added here. With neither digits nor
      // semicolons the list stays empty, as for ESC [ A.
      if (value >= 0 || !params.empty()) params.push_back(value < 0 ? 0 : value);
      used = i + 1;
      if (sgrMouse) {
        if ((c != 'M' && c != 'm') || params.size() != 3) return TMatch::Done;
        int cb = params[0];
        if (!(cb & 64) && params[1] >= 1 && params[2] >= 1)
          PushMouse(cb & 3, c == 'm', (cb & 32) != 0, params[1] - 1, params[2] - 1, false, nowMs);
        return TMatch::Done;
      }
      ushort state = 0;
      ushort code = 0;
      if (c == '~') {
        if (params.empty()) return TMatch::Done;
        // ESC [ 3 ; 5 ~ is key 3 with modifier 5: Del with Ctrl, code 0x9300.
        state = ShiftState(params.size() > 1 ? params[1] : 0);
        if (TildeKey(params[0], state, code)) PushKey(code, state);
      } else if (c == 'Z') {
        PushKey(kbShiftTab, kbLeftShift);
      } else {
        state = ShiftState(params.size() > 1 ? params[1] : 0);
        if (LetterKey(static_cast<char>(c), state, code)) PushKey(code, state);
      }
      // A well-formed sequence that names no known key is used up silently, so its bytes do not
      // show up as typed text.
      return TMatch::Done;
    } else {
      return TMatch::Invalid;
    }
  }
}

TInputDecoder::TMatch TInputDecoder::DecodeSs3(std::size_t& used) {
  // ESC O final, or ESC O modifier final on some terminals.
  int modifier = 0;
  std::size_t i = 2;
  for (;; ++i) {
    if (i >= Input.size()) return TMatch::NeedMore;
    // This also bounds the modifier to seven digits, which fit an int.
    if (i > 8) return TMatch::Invalid;
    uchar c = static_cast<uchar>(Input[i]);
    if (c >= '0' && c <= '9') {
      modifier = modifier * 10 + (c - '0');
      continue;
    }
    if (c == ';') continue;
    used = i + 1;
    ushort state = ShiftState(modifier);
    ushort code = 0;
    if (LetterKey(static_cast<char>(c), state, code)) {
      PushKey(code, state);
    } else if (c == 'M') {
      PushKey(kbEnter, state);
    } else if (c >= 'j' && c <= 'y') {
      // The keypad in application mode sends its characters this way.
      static constexpr char keypad[] = "*+,-./0123456789";
      // The string follows the order of the finals: 'j' is '*', 'p' is '0' and 'y' is '9'.
      PushKey(KeyCodeForChar(static_cast<uchar>(keypad[c - 'j'])), state);
    } else if (c < 0x40 || c > 0x7E) {
      return TMatch::Invalid;
    }
    return TMatch::Done;
  }
}

TInputDecoder::TMatch TInputDecoder::DecodeUtf8(bool final, std::size_t& used) {
  uchar b = static_cast<uchar>(Input[0]);
  std::size_t length;
  char32_t u;
  // 0xC0, 0xC1 and bytes above 0xF4 never start valid UTF-8, and 0x80 to 0xBF only continue it.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    u = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    u = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    u = b & 0x07;
  } else return TMatch::Invalid;
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= Input.size()) return final ? TMatch::Invalid : TMatch::NeedMore;
    uchar c = static_cast<uchar>(Input[i]);
    if ((c & 0xC0) != 0x80) return TMatch::Invalid;
    // Six bits a byte: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
    u = (u << 6) | (c & 0x3F);
  }
  used = length;
  unsigned char cp;
  // A character that CP437 lacks makes no key but still counts as Done; Invalid would turn its
  // bytes into Alt keys.
  if (dos::UnicodeToCp437(u, cp) && cp >= 0x20) PushKey(KeyCodeForChar(cp), 0);
  return TMatch::Done;
}

void TInputDecoder::DecodeByte(uchar b, bool alt) {
  ushort code;
  ushort state = 0;
  switch (b) {
    case 0x0D:
    case 0x0A: code = kbEnter; break;
    case 0x09: code = kbTab; break;
    case 0x08:
    case 0x7F: code = kbBack; break;
    case Esc: code = kbEsc; break;
    case 0x00:
      code = 0x0300;
      state = kbCtrlShift;
      break;
    case 0x1C:
      code = 0x2B1C;
      state = kbCtrlShift;
      break;
    case 0x1D:
      code = 0x1B1D;
      state = kbCtrlShift;
      break;
    case 0x1E:
      code = 0x071E;
      state = kbCtrlShift;
      break;
    case 0x1F:
      code = 0x0C1F;
      state = kbCtrlShift;
      break;
    default:
      if (b < 0x20) {
        // 0x01 gives 'A' and 0x1A gives 'Z'; the control bytes that stand for no letter have their
        // own cases above.
        code = CtrlKey(static_cast<char>('A' + b - 1));
        state = kbCtrlShift;
      } else {
        code = KeyCodeForChar(b);
      }
  }
  if (alt) {
    state |= kbAltShift;
    if (IsLetter(b) || (b >= '0' && b <= '9')) {
      // Alt codes are looked up by the small letter, so Alt+a and Alt+A give the same code.
      uchar lower = (b >= 'A' && b <= 'Z') ? static_cast<uchar>(b + 32) : b;
      code = GetAltCode(static_cast<char>(lower));
    } else if (code & 0xFF00) {
      code &= 0xFF00;  // Alt keys carry the scan code only
    }
  }
  PushKey(code, state);
}

void TInputDecoder::PushMouse(int button, bool release, bool motion, int x, int y, bool legacy,
                              std::uint64_t nowMs) {
  static constexpr uchar masks[] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
  uchar mask = masks[button & 3];
  TEvent ev;
  ev.Mouse.Where = {x, y};
  if (motion) {
    // A drag also marks its button as down, in case the press was never seen. Button 3 has an
    // empty mask and adds nothing.
    ButtonsDown |= mask;
    ev.What = evMouseMove;
    ev.Mouse.EventFlags = meMouseMoved;
    ev.Mouse.Buttons = ButtonsDown;
  } else if (release) {
    // The legacy report does not say which button went up: all of them did.
    uchar released = (legacy || mask == 0) ? ButtonsDown : mask;
    ButtonsDown &= static_cast<uchar>(~released);
    ev.What = evMouseUp;
    // A release reports the buttons that went up, while a press or a move reports all those now
    // down.
    ev.Mouse.Buttons = released;
  } else {
    if (mask == 0) return;
    ButtonsDown |= mask;
    ev.What = evMouseDown;
    ev.Mouse.Buttons = ButtonsDown;
    // Only a press of the left button with no other held can begin or complete a double click; any
    // other press breaks the pair.
    if (ButtonsDown == mbLeftButton) {
      if (HaveLastClick && nowMs - LastClickMs <= static_cast<std::uint64_t>(DoubleClickMs) &&
          LastClickAt == ev.Mouse.Where) {
        ev.Mouse.EventFlags = meDoubleClick;
        HaveLastClick = false;  // a third press starts over
      } else {
        HaveLastClick = true;
        LastClickMs = nowMs;
        LastClickAt = ev.Mouse.Where;
      }
    } else {
      HaveLastClick = false;
    }
  }
  Decoded.push_back(ev);
}
