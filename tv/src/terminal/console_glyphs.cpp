#include "console_glyphs.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Sorted by the first code. Lat15's set is a subset of Uni2's, so every stand-in is
// one Lat15 has, and so is every code not listed here that CP437 gives.
constexpr std::pair<char32_t, char32_t> StandIns[] = {
    {U'\u0393', U'\u250C'},  // Γ: ┌
    {U'\u0398', U'O'},       // Θ
    {U'\u03A3', U'E'},       // Σ
    {U'\u03A6', U'\u00D8'},  // Φ: Ø
    {U'\u03A9', U'O'},       // Ω
    {U'\u03B1', U'a'},       // α
    {U'\u03B4', U'\u00F0'},  // δ: ð
    {U'\u03B5', U'e'},       // ε
    {U'\u03C3', U'o'},       // σ
    {U'\u03C4', U't'},       // τ
    {U'\u03C6', U'\u00F8'},  // φ: ø
    {U'\u2194', U'\u2500'},  // ↔: ─
    {U'\u2195', U'\u2193'},  // ↕ (a zoomed window's icon): ↓
    {U'\u21A8', U'\u2021'},  // ↨: ‡
    {U'\u2219', U'\u00B7'},  // ∙: ·
    {U'\u221A', U'v'},       // √
    {U'\u221F', U'\u2514'},  // ∟: └
    {U'\u2302', U'\u2229'},  // ⌂: ∩
    {U'\u2310', U'\u00AC'},  // ⌐: ¬
    {U'\u2320', U'\u256D'},  // ⌠: ╭
    {U'\u2321', U'\u256F'},  // ⌡: ╯
    {U'\u2580', U'\u00AF'},  // ▀ (a button's shadow below it): ¯
    {U'\u2584', U'\u25A0'},  // ▄ (a button's shadow at its right): ■, a low block there
    {U'\u258C', U'\u2588'},  // ▌: █
    {U'\u2590', U'\u2588'},  // ▐: █
    {U'\u2593', U'\u2592'},  // ▓ (banner, scroll bars): ▒
    {U'\u25AC', U'\u25A0'},  // ▬: ■
    {U'\u25BA', U'\u25B6'},  // ► (menus, input lines, scroll bars): ▶
    {U'\u25C4', U'\u25C0'},  // ◄: ◀
    {U'\u25CB', U'o'},       // ○
    {U'\u25D8', U'\u2588'},  // ◘: █
    {U'\u25D9', U'\u2588'},  // ◙: █
    {U'\u263A', U'\u25CF'},  // ☺ (the Info menu's title): ●
    {U'\u263B', U'\u25CF'},  // ☻: ●
    {U'\u263C', U'\u00A4'},  // ☼: ¤
    {U'\u2640', U'\u2020'},  // ♀: †
    {U'\u2642', U'\u00F3'},  // ♂: ó
    {U'\u2660', U'\u2666'},  // ♠: ♦
    {U'\u2663', U'\u25CF'},  // ♣: ●
    {U'\u2665', U'\u2666'},  // ♥: ♦
    {U'\u266A', U'd'},       // ♪
    {U'\u266B', U'\u00F0'},  // ♫: ð
};

}  // namespace

char32_t LinuxConsoleGlyph(char32_t u) {
  const auto* end = std::end(StandIns);
  const auto* it =
      std::lower_bound(std::begin(StandIns), end, u, [](const auto& e, char32_t v) { return e.first < v; });
  return it != end && it->first == u ? it->second : u;
}
