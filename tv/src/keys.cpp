/*
 * Maps characters to 16-bit key codes and back, with the keyboard scan code in the high byte and
 * the character, if there is one, in the low byte. The letter table serves both directions: three
 * functions index it by letter, while GetAltChar searches it by scan code to undo GetAltCode.
 * Input with no matching key gives 0, except in KeyCodeForChar, which still returns the character
 * itself.
 */
#include <cctype>
#include "tv/event.h"

namespace {
// Scan codes of the letters A to Z on a PC keyboard.
constexpr uchar LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                  0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                  0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// clang-format off
uchar PunctScan(uchar c) {
  switch (c) {
    case '1': case '!': return 0x02;
    case '2': case '@': return 0x03;
    case '3': case '#': return 0x04;
    case '4': case '$': return 0x05;
    case '5': case '%': return 0x06;
    case '6': case '^': return 0x07;
    case '7': case '&': return 0x08;
    case '8': case '*': return 0x09;
    case '9': case '(': return 0x0A;
    case '0': case ')': return 0x0B;
    case '-': case '_': return 0x0C;
    case '=': case '+': return 0x0D;
    case '[': case '{': return 0x1A;
    case ']': case '}': return 0x1B;
    case ';': case ':': return 0x27;
    case '\'': case '"': return 0x28;
    case '`': case '~': return 0x29;
    case '\\': case '|': return 0x2B;
    case ',': case '<': return 0x33;
    case '.': case '>': return 0x34;
    case '/': case '?': return 0x35;
    case ' ': return 0x39;
    default: return 0;
  }
}
// clang-format on
}  // namespace

ushort CtrlKey(char letter) {
  int u = std::toupper(static_cast<unsigned char>(letter));
  if (u < 'A' || u > 'Z') return 0;
  // 'c' has index 2, so scan code 0x2E and control character 3 make 0x2E03.
  return static_cast<ushort>((LetterScan[u - 'A'] << 8) | (u - 'A' + 1));
}

ushort GetAltCode(char c) {
  int u = std::toupper(static_cast<unsigned char>(c));
  if (u >= 'A' && u <= 'Z') return static_cast<ushort>(LetterScan[u - 'A'] << 8);
  // The digits run on from 0x78: '1' gives 0x7800 and '9' gives 0x8000.
  if (u >= '1' && u <= '9') return static_cast<ushort>((0x78 + (u - '1')) << 8);
  if (u == '0') return kbAlt0;
  return 0;
}

char GetAltChar(ushort keyCode) {
  // An Alt code carries no character in its low byte, so a code that has one is refused.
  if ((keyCode & 0xFF) != 0) return 0;
  uchar scan = static_cast<uchar>(keyCode >> 8);
  for (int i = 0; i < 26; ++i)
    if (LetterScan[i] == scan) return static_cast<char>('A' + i);
  if (scan >= 0x78 && scan <= 0x80) return static_cast<char>('1' + (scan - 0x78));
  if (scan == 0x81) return '0';
  return 0;
}

ushort KeyCodeForChar(uchar c) {
  uchar scan = 0;
  // The bound of 0x80 keeps letters of a wider locale from indexing past the table.
  if (std::isalpha(c) && c < 0x80) scan = LetterScan[std::toupper(c) - 'A'];
  else if (c < 0x80) scan = PunctScan(c);
  return static_cast<ushort>((scan << 8) | c);
}
