/*
 * Converts text between CP437 bytes and Unicode or UTF-8, and upper-cases CP437 letters. Table
 * maps a byte to its character; ReverseTable derives the sorted inverse from it on first use,
 * which UnicodeToCp437 searches. Both UTF-8 to CP437 conversions run through Convert, which
 * decodes a character with DecodeUtf8 and then looks it up. The tables never change once built, so
 * the functions share no other state.
 */
#include "dos/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dos {

namespace {

// clang-format off
constexpr std::array<char32_t, 256> Table = {
    // 0x00: shown as a blank, as on the PC screen.
    U' ',    U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'\u2302',
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

using TCodePair = std::pair<char32_t, unsigned char>;

// Unicode -> CP437 for the codes >= 0x80 of the table above and its pictures of
// the control range, plus a few look-alikes that other code pages use for them.
const std::array<TCodePair, 255 - 95 + 4>& ReverseTable() {
  static const auto table = [] {
    // Codes 1 to 255 less the 95 from 0x20 to 0x7E leave 160 entries, and the 4 look-alikes make
    // 164, which fills the array exactly. Another look-alike needs a larger size here and in the
    // return type, or t[n++] writes past the end.
    std::array<TCodePair, 255 - 95 + 4> t{};
    std::size_t n = 0;
    for (int c = 1; c < 256; ++c) {
      // These codes equal their Unicode values, and UnicodeToCp437 answers them without the table.
      // 0x7F stays in, for its picture is U+2302.
      if (c >= 0x20 && c < 0x7F) continue;
      t[n++] = {Table[c], static_cast<unsigned char>(c)};
    }
    // The look-alikes work one way only: beta becomes 0xE1, which Table turns back into sharp s.
    t[n++] = {U'\u03B2', 0xE1};  // beta for sharp s
    t[n++] = {U'\u2126', 0xEA};  // ohm sign for omega
    t[n++] = {U'\u2205', 0xED};  // empty set for phi
    t[n++] = {U'\u2208', 0xEE};  // element of for epsilon
    std::sort(t.begin(), t.begin() + n);
    return t;
  }();
  return table;
}

// Strict, it stops at the first character without a CP437 code, and `out` then holds what came
// before it. Otherwise a well-formed character that CP437 lacks gives one '?', while malformed
// input gives one for each byte DecodeUtf8 steps over: E2 82 at the end of the text gives two.
bool Convert(std::string_view utf8, std::string& out, bool strict) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t u;
    unsigned char c;
    if (DecodeUtf8(utf8, i, u) && UnicodeToCp437(u, c)) {
      out += static_cast<char>(c);
    } else {
      if (strict) return false;
      out += '?';
    }
  }
  return true;
}

}  // namespace

// Appends one to four bytes, six bits in each byte after the first: U+00E9 gives 0xC0 | 3 and 0x80
// | 0x29, that is C3 A9. Surrogates and values above U+10FFFF are not checked for here, so the
// caller must pass a valid character.
void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// Reads the character at `i`, which must be inside the text. On success `i` moves past the whole
// character; on failure it moves by exactly one byte, so a caller's loop always advances and can
// pick up again at the next lead byte. `u` means nothing after a failure.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& u) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra;
  char32_t min;
  if (b0 < 0x80) {
    u = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    u = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    u = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    u = b0 & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return false;
  }
  // The last continuation byte must lie inside the text, or the loop below would read past its
  // end.
  if (i + extra >= s.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    // E2 94 80 builds up as 0x02, then 0x94, then 0x2500.
    u = (u << 6) | (b & 0x3F);
  }
  // `min` refuses a character written longer than it needs: C0 AF would decode to 0x2F, below
  // 0x80. Surrogates and values past U+10FFFF are not characters either.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += extra + 1;
  return true;
}

char32_t Cp437ToUnicode(unsigned char c) { return Table[c]; }

bool UnicodeToCp437(char32_t u, unsigned char& c) {
  // Control characters pass as their own codes: U+0007 gives byte 7, though Cp437ToUnicode(7)
  // gives the bullet U+2022.
  if (u < 0x80) {
    c = static_cast<unsigned char>(u);
    return true;
  }
  const auto& t = ReverseTable();
  // Only the character is compared, so the 0 paired with `u` has no effect on the search.
  auto it = std::lower_bound(t.begin(), t.end(), TCodePair{u, 0},
                             [](const TCodePair& a, const TCodePair& b) { return a.first < b.first; });
  if (it != t.end() && it->first == u && it->second != 0) {
    c = it->second;
    return true;
  }
  return false;
}

// Codes below 32 become pictures, not controls: a byte 0x0A comes out as U+25D9, so line ends must
// be dealt with before the call. Byte 0 becomes a blank and does not convert back to 0.
std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (char ch : cp437) AppendUtf8(out, Table[static_cast<unsigned char>(ch)]);
  return out;
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  Convert(utf8, out, false);
  return out;
}

bool Utf8ToCp437Strict(std::string_view utf8, std::string& out) { return Convert(utf8, out, true); }

// A letter whose capital CP437 lacks, such as à (0x85), keeps its code, so it matches only itself
// in comparisons that ignore case.
unsigned char Cp437UpCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x87: return 0x80;  // ç
    case 0x81: return 0x9A;  // ü
    case 0x82: return 0x90;  // é
    case 0x84: return 0x8E;  // ä
    case 0x86: return 0x8F;  // å
    case 0x91: return 0x92;  // æ
    case 0x94: return 0x99;  // ö
    case 0xA4: return 0xA5;  // ñ
    default: return c;
  }
}

}  // namespace dos
