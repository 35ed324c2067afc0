#include "dos/printable.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace dos {

namespace {

// Whether the user's locale (the first of LC_ALL, LC_CTYPE and LANG that is set and
// not empty) names UTF-8 as its character set. Read from the names, since a program
// linked statically cannot load the locales themselves.
bool UserLocaleIsUtf8() {
  std::string_view name;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') {
      name = value;
      break;
    }
  }
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view codeset = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string plain;
  for (const char c : codeset)
    if (c != '-') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain == "utf8";
}

// The length of the well-formed UTF-8 sequence at the start of `s` and the character
// it encodes; 0 when the first byte does not begin one.
std::size_t Utf8Sequence(std::string_view s, char32_t& u) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    u = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    u = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    u = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (s.size() < n || b(1) < low || b(1) > high) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    u = (u << 6) | (b(i) & 0x3F);
  }
  return n;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
    out += hex;
  }
}

}  // namespace

std::string PrintableText(std::string_view text, std::size_t limit) {
  const bool utf8 = UserLocaleIsUtf8();
  std::string out;
  while (!text.empty()) {
    if (out.size() >= limit) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[0]);
    std::size_t n = 1;
    if (c >= 0x20 && c < 0x7F) {
      if (c == '"') AppendEscaped(out, text.substr(0, 1));
      else out.push_back(static_cast<char>(c));
    } else if (char32_t u = 0; c >= 0x80 && (n = Utf8Sequence(text, u)) != 0) {
      if (utf8 && u > 0x9F) out.append(text.substr(0, n));
      else AppendEscaped(out, text.substr(0, n));
    } else {
      n = 1;
      AppendEscaped(out, text.substr(0, 1));
    }
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace dos
