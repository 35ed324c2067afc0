// Code page 437 <-> Unicode.
//
// The programs hold text as CP437 bytes; the host speaks UTF-8 (file names, the
// terminal). Every one of the 256 codes has a picture, including the control range
// (1 is ☺, 3 is ♥, 19 is ‼, 0x7F is ⌂), as the PC's character generator draws them.
// Code 0 is shown as a blank; U+0000 still converts back to 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// The Unicode character that the PC shows for a CP437 code.
char32_t Cp437ToUnicode(unsigned char c);

// The CP437 code for a Unicode character; false when CP437 has none. The control
// characters U+0001..U+001F map to themselves, so CR, LF and the like survive.
bool UnicodeToCp437(char32_t u, unsigned char& c);

// UTF-8 of one Unicode character, added to `out`.
void AppendUtf8(std::string& out, char32_t u);

// Decodes one UTF-8 character at s[i] into `u` and moves i past it. A malformed
// sequence (bad lead or continuation byte, cut short, overlong, a surrogate, above
// U+10FFFF) gives false and moves i past its first byte only. i must be < s.size().
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& u);

std::string Cp437ToUtf8(std::string_view cp437);

// Characters without a CP437 code, and malformed UTF-8 bytes, become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// As above, but fails (false) instead of substituting; `out` is then unspecified.
bool Utf8ToCp437Strict(std::string_view utf8, std::string& out);

// DOS upper-casing of a CP437 character: a-z and the accented letters that
// have a capital in CP437 (é -> É, ä -> Ä, ...).
unsigned char Cp437UpCase(unsigned char c);

}  // namespace dos
