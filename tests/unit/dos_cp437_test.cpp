/*
 * Checks the conversion between code page 437 and Unicode in both directions, and the upper-casing
 * of its letters. Going to Unicode, the low codes become the pictures a PC shows for them; coming
 * back, control characters are also accepted and keep their codes. A character with no code
 * becomes a question mark, or makes the strict variant fail.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dos/cp437.h"

namespace {

TEST(DosCp437, EveryCodeOtherThanZeroSurvivesTheTripThroughUtf8) {
  // Code 0 is left out because it shows as a blank, the same as code 32.
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) {
    const std::string byte(1, static_cast<char>(c));
    EXPECT_EQ(dos::Utf8ToCp437(dos::Cp437ToUtf8(byte)), byte) << "code " << c;
    seen.insert(dos::Cp437ToUnicode(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(seen.size(), 255u) << "two codes share a picture";
}

TEST(DosCp437, CodesShowTheirPcPictures) {
  const struct {
    unsigned char Code;
    char32_t Unicode;
  } cases[] = {
      {0, U' '},         {1, U'\u263A'},    {3, U'\u2665'},    {13, U'\u266A'},   {19, U'\u203C'},
      {26, U'\u2192'},   {'A', U'A'},       {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x82, U'\u00E9'},
      {0xB0, U'\u2591'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xF7, U'\u2248'},
      {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::Cp437ToUnicode(c.Code), c.Unicode) << "code " << int(c.Code);
  EXPECT_EQ(dos::Cp437ToUtf8("\x03 \xC9\xCD\xBB"), "\u2665 \u2554\u2550\u2557");
}

TEST(DosCp437, Utf8ControlCharactersAndNulKeepTheirCodes) {
  // The length is given because the text holds a NUL, where a plain literal would end.
  EXPECT_EQ(dos::Utf8ToCp437(std::string("a\r\n\0b", 5)), std::string("a\r\n\0b", 5));
}

TEST(DosCp437, CharactersWithoutACodeBecomeQuestionMarksOrFailStrictly) {
  std::string out;
  EXPECT_EQ(dos::Utf8ToCp437("caf\u00E9 \u20AC"), "caf\x82 ?");
  EXPECT_FALSE(dos::Utf8ToCp437Strict("\u20AC", out));
  EXPECT_FALSE(dos::Utf8ToCp437Strict("\xC3", out));  // cut-off sequence
  EXPECT_EQ(dos::Utf8ToCp437("\xC3"), "?");
  EXPECT_TRUE(dos::Utf8ToCp437Strict("\u00DCber", out));
  // Written in two pieces because "b" and "e" are hex digits and would be read as part of the
  // escape.
  EXPECT_EQ(out,
            "\x9A"
            "ber");
}

TEST(DosCp437, UpCaseCoversAsciiAndTheAccentedPairs) {
  const struct {
    unsigned char In, Out;
  } cases[] = {{'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'1', '1'},   {0x82, 0x90},
               {0x81, 0x9A}, {0x84, 0x8E}, {0xA4, 0xA5}, {0xA0, 0xA0}, {0x90, 0x90}};
  for (const auto& c : cases) EXPECT_EQ(dos::Cp437UpCase(c.In), c.Out) << "code " << int(c.In);
}

}  // namespace
