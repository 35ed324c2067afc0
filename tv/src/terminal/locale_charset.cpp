/*
 * Maps a Unicode character to its alternate character set codes by binary search in a constant
 * table, with no state kept between calls.
 */
#include "locale_charset.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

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

}  // namespace

// The result is never null and points to a string literal, so the caller neither frees it nor
// copies it to keep it.
const char* AcsForms(char32_t u) {
  const auto* end = std::end(Acs);
  // The search needs Acs in strictly ascending code point order; an entry added out of place could
  // make itself or others unfindable.
  const auto* it =
      std::lower_bound(std::begin(Acs), end, u, [](const auto& e, char32_t v) { return e.first < v; });
  // The search stops at the first entry not below u, which may be another character: U+2600 lands
  // on U+2666 and gives "", while U+2591 matches and gives "ha". Past U+2666 it is end, so that
  // test must come before the dereference.
  return it != end && it->first == u ? it->second : "";
}
