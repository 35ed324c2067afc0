// Outside text made printable, on arbitrary bytes: whatever the locale, the result
// holds no control a terminal would obey (C0, DEL, C1 in either form), no quote and
// no malformed UTF-8, and outside a UTF-8 locale it is ASCII. The first byte picks
// the locale and the limit. Escaped for a listing, the same holds but for the quote,
// in any locale.
#include "fuzz_target.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/printable.h"

namespace {

bool IsShown(std::string_view out, bool utf8, bool quote = false) {
  for (std::size_t i = 0; i < out.size();) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F || (c == '"' && !quote)) return false;
      ++i;
      continue;
    }
    if (!utf8) return false;
    const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + n > out.size()) return false;
    char32_t u = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (std::size_t k = 1; k < n; ++k) {
      const auto b = static_cast<unsigned char>(out[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      u = (u << 6) | (b & 0x3F);
    }
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (u < least || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) || u <= 0x9F) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 1) != 0;
  setenv("LC_ALL", utf8 ? "C.UTF-8" : "C", 1);
  const std::size_t limit = (data[0] & 2) != 0 ? data[0] >> 2 : std::string_view::npos;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string out = dos::PrintableText(text, limit);
  std::string_view shown = out;
  if (limit != std::string_view::npos && shown.size() >= 3 && shown.substr(shown.size() - 3) == "...")
    shown.remove_suffix(3);
  if (!IsShown(shown, utf8)) __builtin_trap();
  // Nothing is lost: without a limit, plain printable ASCII comes through as it is.
  if (limit == std::string_view::npos && IsShown(text, false) && out != text) __builtin_trap();
  const std::string listed = dos::EscapedControls(text);
  if (!IsShown(listed, true, true)) __builtin_trap();
  if (IsShown(text, false, true) && listed != text) __builtin_trap();
  return 0;
}
