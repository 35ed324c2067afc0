#pragma once
// What the locale's character set makes of the CP437 characters, and of the bytes
// that come in: its codeset (nl_langinfo(CODESET)) decides, as it does for ncursesw
// programs. The terminal back end sends the screen's cells by it and reads the
// keyboard's bytes by it; the host tools write their listings by it.
//
// - UTF-8: every CP437 picture goes out as its Unicode character in UTF-8, and UTF-8
//   comes in as characters.
// - Any other codeset: the text goes out in that codeset; what it lacks, the lines
//   and blocks above all, goes as its plain ASCII form (+ - | #, an accented letter
//   as its base letter) unless the user of the table has a better way (a terminal's
//   alternate character set). In an 8-bit codeset no byte 0x80-0x9F is ever sent (a
//   terminal takes them as C1 controls), and the bytes 0x80-0xFF that come in are
//   that codeset's characters.
// - The C and POSIX locales have the ASCII codeset (ANSI_X3.4-1968): letters by their
//   nearest ASCII forms (é as e, ½ as ?); bytes 0x80 and above are no characters there.
#include <string>

namespace dos {

struct TLocaleCharset {
  bool Utf8 = true;
  std::string Codeset = "UTF-8";
  // Outside UTF-8: each CP437 code's bytes in the codeset, empty when the codeset
  // lacks the character (or has it only among the C1 control bytes).
  std::string Text[256];
  // Outside UTF-8: the character of each byte 0x80-0xFF in the codeset; 0 when it is
  // none, and for the C1 controls 0x80-0x9F.
  char32_t High[128] = {};
  // Outside UTF-8: the CP437 code of each byte 0x80-0xFF (a typed one); 0 when it is
  // none.
  unsigned char Typed[128] = {};
};

// The character set of the locale named `name` ("" is the environment's: LC_ALL,
// LC_CTYPE, LANG). A locale that is not installed counts as the C locale, unless its
// name says UTF-8: then it is UTF-8 still, for that is what its terminal shows.
TLocaleCharset LocaleCharset(const char* name);

// Adds the bytes of a CP437 character in the charset to `out` (in UTF-8 its Unicode
// character): true, or false and nothing added where the codeset lacks it. The
// callers choose their stand-in for what it lacks.
bool AppendInCharset(std::string& out, unsigned char cp437, const TLocaleCharset& charset);

// The plain ASCII form of a CP437 character: itself below 0x80 (0 is a blank), the
// nearest ASCII character otherwise.
char AsciiForm(unsigned char cp437);

}  // namespace dos
