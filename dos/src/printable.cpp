/*
 * Turns arbitrary bytes into text fit for display, writing what cannot be shown as is in the form
 * \xNN, byte by byte. Both public functions run the same loop, which takes one character at a time
 * off the front of the text. They differ in the length limit, in the treatment of the double quote
 * and in whether characters beyond ASCII stay; PrintableText decides the last from the locale
 * variables at each call.
 */
#include "dos/printable.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "dos/cp437.h"

namespace dos {

namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char hex[8];
    // Without the cast a byte from 0x80 up would be sign-extended where char is signed, and print
    // as FFFFFFxx.
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    out += hex;
  }
}

// The text with the bytes of controls and malformed UTF-8 escaped; the double quote
// too when `quote`, and every character beyond ASCII unless `keepOthers`.
std::string Escaped(std::string_view text, std::size_t limit, bool quote, bool keepOthers) {
  std::string out;
  while (!text.empty()) {
    // Checked between characters, so an escape is never cut and the result can pass the limit by
    // part of one, plus the dots. Text that ends just at the limit gets no dots: with 4, "abcd"
    // stays and "abcde" becomes "abcd...".
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t n = 0;  // DecodeUtf8 moves it past what it read: one byte when malformed
    char32_t u = 0;
    if (c >= 0x20 && c < 0x7F) {
      n = 1;
      if (quote && c == '"') AppendEscaped(out, text.substr(0, 1));
      else out.push_back(static_cast<char>(c));
    } else if (c >= 0x80 && DecodeUtf8(text, n, u)) {
      // U+0080 to U+009F are control characters too, so they are escaped even when others stay:
      // U+0085 becomes \xC2\x85.
      if (keepOthers && u > 0x9F) out.append(text.substr(0, n));
      else AppendEscaped(out, text.substr(0, n));
    } else {
      // For a control byte or 0x7F nothing has set n yet; left at 0, the loop would not advance.
      n = 1;
      AppendEscaped(out, text.substr(0, 1));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace

const char* CharacterLocaleName() {
  // The order is the precedence POSIX gives these variables; one set to an empty string counts as
  // unset.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

bool LocaleNameSaysUtf8(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  // "de_DE.UTF-8@euro" gives "UTF-8". Without an '@' the count comes out huge and substr cuts it
  // to the rest of the name.
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string plain;
  for (const char c : codeset)
    if (c != '-') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain == "utf8";
}

std::string PrintableText(std::string_view text, std::size_t limit) {
  return Escaped(text, limit, true, LocaleNameSaysUtf8(CharacterLocaleName()));
}

std::string EscapedControls(std::string_view text) {
  return Escaped(text, std::string_view::npos, false, true);
}

}  // namespace dos
