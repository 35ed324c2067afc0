#include "locale_charset.h"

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
#include <iterator>
#include <utility>

#include "dos/cp437.h"
#include "dos/printable.h"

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

// Unicode -> the VT100 alternate characters (acsc's codes) that show it, best first.
// Double lines have none of their own there: they take the single ones.
// clang-format off
constexpr std::pair<char32_t, const char*> Acs[] = {
    {U'\u00A3', "}"},  {U'\u00B0', "f"},  {U'\u00B1', "g"},  {U'\u00B7', "~"},
    {U'\u03C0', "{"},  {U'\u2022', "~"},  {U'\u2190', ","},  {U'\u2191', "-"},
    {U'\u2192', "+"},  {U'\u2193', "."},  {U'\u2219', "~"},  {U'\u2260', "|"},
    {U'\u2264', "y"},  {U'\u2265', "z"},
    {U'\u2500', "q"},  {U'\u2502', "x"},  {U'\u250C', "l"},  {U'\u2510', "k"},
    {U'\u2514', "m"},  {U'\u2518', "j"},  {U'\u251C', "t"},  {U'\u2524', "u"},
    {U'\u252C', "w"},  {U'\u2534', "v"},  {U'\u253C', "n"},
    {U'\u2550', "q"},  {U'\u2551', "x"},  {U'\u2552', "l"},  {U'\u2553', "l"},
    {U'\u2554', "l"},  {U'\u2555', "k"},  {U'\u2556', "k"},  {U'\u2557', "k"},
    {U'\u2558', "m"},  {U'\u2559', "m"},  {U'\u255A', "m"},  {U'\u255B', "j"},
    {U'\u255C', "j"},  {U'\u255D', "j"},  {U'\u255E', "t"},  {U'\u255F', "t"},
    {U'\u2560', "t"},  {U'\u2561', "u"},  {U'\u2562', "u"},  {U'\u2563', "u"},
    {U'\u2564', "w"},  {U'\u2565', "w"},  {U'\u2566', "w"},  {U'\u2567', "v"},
    {U'\u2568', "v"},  {U'\u2569', "v"},  {U'\u256A', "n"},  {U'\u256B', "n"},
    {U'\u256C', "n"},
    {U'\u2588', "0"},  {U'\u2591', "ha"}, {U'\u2592', "a"},  {U'\u2593', "a"},
    {U'\u25B2', "-"},  {U'\u25BA', "+"},  {U'\u25BC', "."},  {U'\u25C4', ","},
    {U'\u25C6', "`"},  {U'\u2666', "`"},
};
// clang-format on

bool IsUtf8Name(const char* codeset) {
  return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0;
}

// Fills the tables in the locale of the character type in force.
void FillFromCurrentLocale(TLocaleCharset& cs) {
  const bool eightBit = MB_CUR_MAX == 1;
  for (int c = 0; c < 256; ++c) {
    const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(c));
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
    unsigned char cp = 0;
    if (dos::UnicodeToCp437(static_cast<char32_t>(w), cp) && cp >= 0x20) cs.Typed[b - 0x80] = cp;
  }
}

}  // namespace

TLocaleCharset LocaleCharset(const char* name) {
  TLocaleCharset cs;
  const char* shownName = *name != '\0' ? name : dos::CharacterLocaleName();
  // A name that says UTF-8 is UTF-8 whether it is installed or not: nothing to load.
  if (dos::LocaleNameSaysUtf8(shownName)) return cs;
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

char AsciiForm(unsigned char cp437) { return AsciiForms[cp437]; }

const char* AcsForms(char32_t u) {
  const auto* end = std::end(Acs);
  const auto* it =
      std::lower_bound(std::begin(Acs), end, u, [](const auto& e, char32_t v) { return e.first < v; });
  return it != end && it->first == u ? it->second : "";
}
