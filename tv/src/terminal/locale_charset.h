#pragma once
// What the locale's character set makes of the screen's CP437 characters and of the
// bytes the keyboard sends, as ncursesw programs follow it: its codeset
// (nl_langinfo(CODESET)) decides.
//
// - UTF-8: every CP437 picture goes out as its Unicode character in UTF-8, and typed
//   UTF-8 comes in as characters.
// - Any other codeset: the text goes out in that codeset; what it lacks, the lines
//   and blocks above all, goes through the terminal's alternate character set
//   (acsc) where it has the character, or else as its plain ASCII form (+ - | #, an
//   accented letter as its base letter). In an 8-bit codeset no byte 0x80-0x9F is
//   ever sent (a terminal takes them as C1 controls), and the typed bytes 0x80-0xFF
//   are that codeset's characters, never Alt.
// - The C and POSIX locales have the ASCII codeset (ANSI_X3.4-1968): lines and blocks
//   through acsc, or their ASCII forms; letters by their nearest ASCII forms (é as e,
//   ½ as ?); typed bytes 0x80 and above are no characters there and are dropped.
#include <string>

struct TLocaleCharset {
  bool Utf8 = true;
  std::string Codeset = "UTF-8";
  // Outside UTF-8: each CP437 code's bytes in the codeset, empty when the codeset
  // lacks the character (or has it only among the C1 control bytes).
  std::string Text[256];
  // Outside UTF-8: the CP437 code of each typed byte 0x80-0xFF; 0 when it is none.
  unsigned char Typed[128] = {};
};

// The character set of the locale named `name` ("" is the environment's: LC_ALL,
// LC_CTYPE, LANG). A locale that is not installed counts as the C locale, unless its
// name says UTF-8: then it is UTF-8 still, for that is what its terminal shows.
TLocaleCharset LocaleCharset(const char* name);

// The plain ASCII form of a CP437 character: itself below 0x80 (0 is a blank), the
// nearest ASCII character otherwise.
char AsciiForm(unsigned char cp437);

// The alternate character set's characters (the VT100 codes of terminfo's acsc) for
// a Unicode character, best first; empty when it has none.
const char* AcsForms(char32_t u);
