#include "dos/locale_charset.h"

#include <langinfo.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "dos/cp437.h"
#include "dos/printable.h"

namespace dos {

namespace {

// clang-format off
// The nearest ASCII character for each CP437 code: pictures by a look-alike, lines
// by + - | =, blocks and shades by # : ., letters by their base letter; '?' where
// nothing comes near.
constexpr char AsciiForms[257] =
    " oov+**o#o#o+ddo"   // 0x00  ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    "><|!PS-|^v><L-^v"   // 0x10  ► ◄ ↕ ‼ ¶ § ▬ ↨ ↑ ↓ → ← ∟ ↔ ▲ ▼
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?"
    "@ABCDEFGHIJKLMNO"
    "PQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmno"
    "pqrstuvwxyz{|}~^"   // 0x7F ⌂
    "CueaaaaceeeiiiAA"   // 0x80  Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOUcLYPf"   // 0x90  É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounNao?--\?\?!<>"  // 0xA0  á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    ".:#|++++++|++++++"  // 0xB0  ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐, 0xC0 └
    "+++-++++++++=+++"   // 0xC1  ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╨
    "++++++++++#_##-"    // 0xD1  ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "asGpSsutFOOd8oen"   // 0xE0  α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "=+><()/~o..vn2# ";  // 0xF0  ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ nbsp
// clang-format on
static_assert(sizeof AsciiForms == 257);

bool IsUtf8Name(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// Fills the tables in the locale of the character type in force.
void FillFromCurrentLocale(TLocaleCharset& cs) {
  const bool eightBit = MB_CUR_MAX == 1;
  for (int c = 0; c < 256; ++c) {
    const char32_t u = Cp437ToUnicode(static_cast<unsigned char>(c));
    char bytes[MB_LEN_MAX];
    mbstate_t state;
    std::memset(&state, 0, sizeof state);
    const std::size_t n = wcrtomb(bytes, static_cast<wchar_t>(u), &state);
    if (n == static_cast<std::size_t>(-1) || n == 0) continue;
    std::string text(bytes, n);
    if (eightBit && std::any_of(text.begin(), text.end(), [](char b) {
          const auto v = static_cast<unsigned char>(b);
          return v >= 0x80 && v <= 0x9F;
        }))
      continue;
    // One cell wide, as the screen's cells are (East Asian codesets make lines two).
    if (u >= 0x80 && wcwidth(static_cast<wchar_t>(u)) != 1) continue;
    // Only a character that comes back as itself: no shift states, no look-alikes.
    wchar_t back = 0;
    std::memset(&state, 0, sizeof state);
    if (mbrtowc(&back, text.data(), text.size(), &state) != n || static_cast<char32_t>(back) != u) continue;
    cs.Text[c] = std::move(text);
  }
  if (!eightBit) return;
  for (int b = 0x80; b < 0x100; ++b) {
    if (b <= 0x9F) continue;  // C1 controls, never a typed character
    const char byte = static_cast<char>(b);
    wchar_t w = 0;
    mbstate_t state;
    std::memset(&state, 0, sizeof state);
    if (mbrtowc(&w, &byte, 1, &state) != 1) continue;
    cs.High[b - 0x80] = static_cast<char32_t>(w);
    unsigned char cp = 0;
    if (UnicodeToCp437(static_cast<char32_t>(w), cp) && cp >= 0x20) cs.Typed[b - 0x80] = cp;
  }
}

}  // namespace

TLocaleCharset LocaleCharset(const char* name) {
  TLocaleCharset cs;
  const char* shownName = *name != '\0' ? name : CharacterLocaleName();
  // A name that says UTF-8 is UTF-8 whether it is installed or not: nothing to load.
  if (LocaleNameSaysUtf8(shownName)) return cs;
  // The character type alone, and only while the tables are made: the program's own
  // locale stays as it was (the C locale), so that nothing else changes with it.
  // (setlocale rather than newlocale: glibc's newlocale loses memory under LOCPATH.)
  const char* current = setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (setlocale(LC_CTYPE, name) == nullptr) setlocale(LC_CTYPE, "C");
  cs.Codeset = nl_langinfo(CODESET);
  cs.Utf8 = IsUtf8Name(cs.Codeset.c_str());
  if (!cs.Utf8) FillFromCurrentLocale(cs);
  setlocale(LC_CTYPE, saved.c_str());
  return cs;
}

bool AppendInCharset(std::string& out, unsigned char cp437, const TLocaleCharset& charset) {
  if (charset.Utf8) {
    AppendUtf8(out, Cp437ToUnicode(cp437));
    return true;
  }
  if (charset.Text[cp437].empty()) return false;
  out += charset.Text[cp437];
  return true;
}

char AsciiForm(unsigned char cp437) { return AsciiForms[cp437]; }

}  // namespace dos
