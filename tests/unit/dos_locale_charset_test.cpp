// The locale's character set: what each locale makes of the CP437 characters and of
// the bytes 0x80-0xFF, and the ASCII form of every code.
#include "dos/locale_charset.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <utility>

#include "support/test_locales.h"

namespace {

using dos::AsciiForm;
using dos::LocaleCharset;
using dos::TLocaleCharset;

class LocaleCharsetTest : public TLatin1LocaleTest {};

struct TLocaleCase {
  const char* Name;
  bool Utf8;
  const char* Codeset;
};

// ANSI_X3.4-1968 is the C library's name for plain ASCII. The made-up xx_XX names show that UTF-8
// is recognised with or without the hyphen and with a modifier after it.
TEST_F(LocaleCharsetTest, EachLocaleGivesItsCodeset) {
  const TLocaleCase cases[] = {
      {"C.UTF-8", true, "UTF-8"},
      {"C", false, "ANSI_X3.4-1968"},
      {"POSIX", false, "ANSI_X3.4-1968"},
      {Latin1Locale, false, "ISO-8859-1"},
      // Not installed: the name's codeset, UTF-8 or else ASCII.
      {"xx_XX.UTF-8", true, "UTF-8"},
      {"xx_XX.utf8@euro", true, "UTF-8"},
      {"xx_XX.ISO-8859-1", false, "ANSI_X3.4-1968"},
  };
  for (const TLocaleCase& c : cases) {
    const TLocaleCharset cs = LocaleCharset(c.Name);
    EXPECT_EQ(cs.Utf8, c.Utf8) << c.Name;
    EXPECT_EQ(cs.Codeset, c.Codeset) << c.Name;
  }
}

TEST_F(LocaleCharsetTest, TheEnvironmentNamesTheLocale) {
  const char* saved = getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer getenv returned. Whether the variable was set
  // at all is kept apart in saved, since unset and empty are restored differently.
  const std::string before = saved ? saved : "";
  setenv("LC_ALL", Latin1Locale, 1);
  EXPECT_EQ(LocaleCharset("").Codeset, "ISO-8859-1");
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(LocaleCharset("").Codeset, "ANSI_X3.4-1968");
  if (saved) setenv("LC_ALL", before.c_str(), 1);
  else unsetenv("LC_ALL");
}

// Text goes from a CP437 code to the locale's bytes, empty where there are none. Typed goes back,
// indexed by byte less 0x80: code 0x82 gives byte 0xE9, and Typed[0x69] gives 0x82 again.
TEST_F(LocaleCharsetTest, Latin1HasItsLettersAndNoC1Byte) {
  const TLocaleCharset cs = LocaleCharset(Latin1Locale);
  EXPECT_EQ(cs.Text[0x82], "\xe9");  // é
  EXPECT_EQ(cs.Text[0x90], "\xc9");  // É
  EXPECT_EQ(cs.Text[0xF8], "\xb0");  // °
  EXPECT_EQ(cs.Text[0x41], "A");
  EXPECT_EQ(cs.Text[0xCD], "");  // ═
  EXPECT_EQ(cs.Text[0x9F], "");  // ƒ
  for (int c = 0; c < 256; ++c)
    for (char b : cs.Text[c]) {
      // Where char is signed, 0xE9 would read as -23 and the range test below could never match,
      // hence the cast.
      const auto v = static_cast<unsigned char>(b);
      EXPECT_FALSE(v >= 0x80 && v <= 0x9F) << "code " << c;
    }
  EXPECT_EQ(cs.Typed[0xE9 - 0x80], 0x82);
  EXPECT_EQ(cs.Typed[0xC9 - 0x80], 0x90);
  EXPECT_EQ(cs.Typed[0xEF - 0x80], 0x8B);
  EXPECT_EQ(cs.Typed[0xE3 - 0x80], 0);  // ã: none in CP437
  // The byte 0x90 is É as a CP437 code but a control in Latin-1, so it must not be taken for the
  // letter.
  EXPECT_EQ(cs.Typed[0x90 - 0x80], 0);  // a C1 control
  // Each byte's own character, CP437 or not.
  EXPECT_EQ(cs.High[0xE9 - 0x80], U'\u00E9');
  EXPECT_EQ(cs.High[0xE3 - 0x80], U'\u00E3');
  EXPECT_EQ(cs.High[0xA0 - 0x80], U'\u00A0');
  for (int b = 0x80; b <= 0x9F; ++b) EXPECT_EQ(cs.High[b - 0x80], 0) << b;
  // From 0xA0 up, Latin-1 bytes equal their Unicode code points, so the byte itself is the
  // expected value.
  for (int b = 0xA0; b <= 0xFF; ++b) EXPECT_EQ(cs.High[b - 0x80], static_cast<char32_t>(b)) << b;
}

TEST_F(LocaleCharsetTest, AsciiLocaleHasOnlyAscii) {
  const TLocaleCharset cs = LocaleCharset("C");
  for (int c = 0; c < 256; ++c) {
    // Code 0 is shown as a blank.
    const bool printable = c >= 0x20 && c < 0x7F;
    const std::string expected = c == 0 ? " " : printable ? std::string(1, static_cast<char>(c)) : "";
    EXPECT_EQ(cs.Text[c], expected) << c;
  }
  // ASCII has no bytes from 0x80 up, so both tables indexed by those bytes hold only 0, the mark
  // for no character.
  for (unsigned char t : cs.Typed) EXPECT_EQ(t, 0);
  for (char32_t u : cs.High) EXPECT_EQ(u, 0);
}

// The form takes no locale. Accented letters lose their accent and box lines become the nearest
// sign, while a code without a likeness, such as 0xAB, gives '?'.
TEST(AsciiForm, EveryCodeHasAPrintableAsciiForm) {
  for (int c = 0; c < 256; ++c) {
    const char f = AsciiForm(static_cast<unsigned char>(c));
    EXPECT_TRUE(f >= 0x20 && f < 0x7F) << c;
    if (c >= 0x20 && c < 0x7F) {
      EXPECT_EQ(f, c);
    }
  }
  // clang-format off
  const std::pair<unsigned char, char> cases[] = {
      {0x82, 'e'}, {0x90, 'E'}, {0x80, 'C'}, {0xA4, 'n'}, {0xAB, '?'}, {0xC9, '+'},
      {0xCD, '='}, {0xC4, '-'}, {0xBA, '|'}, {0xB3, '|'}, {0xDB, '#'}, {0x10, '>'},
      {0x11, '<'}, {0x1E, '^'}, {0x1F, 'v'}, {0x00, ' '}, {0xFF, ' '}, {0xF8, 'o'},
  };
  // clang-format on
  for (const auto& [code, form] : cases) EXPECT_EQ(AsciiForm(code), form) << static_cast<int>(code);
}

}  // namespace
