// A record as plain text: its lines as stored, in the locale's characters, and never
// a control character but the newlines.
#include "rotation/plain_verse.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/cp437.h"
#include "support/test_locales.h"

namespace {

class PlainVerseTest : public TLatin1LocaleTest {};

struct TPlainCase {
  const char* Record;  // CP437
  const char* Utf8;
  const char* Latin1;
  const char* Ascii;  // the C locale
};

TEST_F(PlainVerseTest, EachLocaleGetsTheLinesInItsCharacters) {
  // clang-format off
  const TPlainCase cases[] = {
      {"Verse.\r\n\r\nBook 1:1",  "Verse.\n\nBook 1:1\n", "Verse.\n\nBook 1:1\n", "Verse.\n\nBook 1:1\n"},
      {"Ends in a line end.\r\n", "Ends in a line end.\n", "Ends in a line end.\n", "Ends in a line end.\n"},
      // A lone CR or LF is no line end: the screen shows its picture too.
      {"a\rb",                    "a\xE2\x99\xAA" "b\n",   "a?b\n",                 "a?b\n"},
      {"a\nb",                    "a\xE2\x97\x99" "b\n",   "a?b\n",                 "a?b\n"},
      {"a\n\rb",                  "a\xE2\x97\x99\xE2\x99\xAA" "b\n", "a??b\n",      "a??b\n"},
      {"\x1b[31mred",             "\xE2\x86\x90[31mred\n", "?[31mred\n",           "?[31mred\n"},
      {"\x01\x07\x08\x09\x7f",    "\xE2\x98\xBA\xE2\x80\xA2\xE2\x97\x98\xE2\x97\x8B\xE2\x8C\x82\n",
                                  "?????\n",               "?????\n"},
      // High codes: the letter where the codeset has it, else its nearest form.
      {"G\x82nesis",              "G\xC3\xA9nesis\n",      "G\xE9nesis\n",          "Genesis\n"},
      {"\x9b\xcd\xb1",            "\xC2\xA2\xE2\x95\x90\xE2\x96\x92\n", "\xA2=:\n",   "c=:\n"},
      {"",                        "\n",                    "\n",                    "\n"},
  };
  // clang-format on
  const dos::TLocaleCharset utf8 = dos::LocaleCharset("C.UTF-8");
  const dos::TLocaleCharset latin1 = dos::LocaleCharset(Latin1Locale);
  const dos::TLocaleCharset ascii = dos::LocaleCharset("C");
  ASSERT_FALSE(latin1.Utf8);
  ASSERT_EQ(latin1.Codeset, "ISO-8859-1");
  for (const TPlainCase& c : cases) {
    EXPECT_EQ(PlainVerseText(c.Record, utf8), c.Utf8) << c.Record;
    EXPECT_EQ(PlainVerseText(c.Record, latin1), c.Latin1) << c.Record;
    EXPECT_EQ(PlainVerseText(c.Record, ascii), c.Ascii) << c.Record;
  }
}

TEST_F(PlainVerseTest, NoCodeGivesAControlCharacter) {
  std::string every;
  for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
  for (const char* locale : {"C.UTF-8", Latin1Locale, "C"}) {
    const dos::TLocaleCharset charset = dos::LocaleCharset(locale);
    const std::string text = PlainVerseText(every, charset);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Characters in UTF-8, bytes in the 8-bit codesets.
    for (std::size_t i = 0; i + 1 < text.size();) {
      char32_t u = static_cast<unsigned char>(text[i]);
      if (charset.Utf8) {
        ASSERT_TRUE(dos::DecodeUtf8(text, i, u)) << locale << ": malformed at " << i;
      } else {
        ++i;
      }
      EXPECT_TRUE(u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f))
          << locale << ": U+" << std::hex << static_cast<unsigned>(u);
    }
  }
}

}  // namespace
