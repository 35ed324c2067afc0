// The data files as built into the distribution folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/verse_data.h"
#include "support/palette_bytes.h"
#include "versedata/versedata.h"

namespace {

// A failed read is reported but does not end the test, as a function that returns a value cannot
// use ASSERT. Callers check the size before they index into the result.
std::string ReadDist(const std::string& name) {
  std::string s;
  versedata::TStatus st = versedata::ReadFile(std::string(SORELT_DIST_DIR) + "/" + name, s);
  EXPECT_TRUE(st.Succeeded) << st.Error;
  return s;
}

// Low byte first: the bytes 10 27 (hex) give 0x2710, which is 10000. The casts keep bytes above
// 127 from turning negative, and at() throws past the end instead of reading there.
unsigned U16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s.at(at)) | static_cast<unsigned char>(s.at(at + 1)) << 8;
}
std::uint32_t U32(const std::string& s, std::size_t at) { return U16(s, at) | U16(s, at + 2) << 16; }

TEST(DistFiles, SettingsFileStartsAtTheFirstRecord) {
  EXPECT_EQ(ReadDist("Sorelt30.ini"), "verse line = 0000000000\r\n");
}

TEST(DistFiles, PaletteFileHoldsTheStandardColourPalette) {
  const std::string pal = ReadDist("Color.Pal");
  // This has to stop the test on failure, because the lines below index into the data without a
  // check.
  ASSERT_EQ(pal.size(), 161u);
  EXPECT_EQ(pal.substr(0, PaletteFileHeaderSize), PaletteHeaderBytes);
  // The byte after the header is the number of entries, and the entries are counted from 1.
  EXPECT_EQ(static_cast<unsigned char>(pal[PaletteFileHeaderSize]), 135);
  // Entries 1 to 3, 63 (no colour), 128 and 135 of the colour palette.
  EXPECT_EQ(pal.substr(PaletteEntryAt(1), 3), "\x71\x70\x78");
  EXPECT_EQ(pal[PaletteEntryAt(63)], '\0');
  EXPECT_EQ(static_cast<unsigned char>(pal[PaletteEntryAt(128)]), 0x37);
  EXPECT_EQ(static_cast<unsigned char>(pal[PaletteEntryAt(135)]), 0x25);
}

TEST(DistFiles, EveryVerseRecordDecodesWithinTheWindowLimits) {
  const std::string dat = ReadDist("Sorelt30.dat");
  ASSERT_FALSE(dat.empty());
  EXPECT_LE(dat.size(), versedata::MaxFileBytes);
  // Walk the file as the program does: from each record's start, the terminator must
  // be among the first 500 decoded bytes.
  std::size_t start = 0, count = 0;
  while (start < dat.size()) {
    std::string record;
    std::size_t i = start;
    // The terminator may be at start + 499 at the latest; at start + 500 the loop has ended and
    // the record counts as unterminated.
    for (; i < dat.size() && i < start + 500; ++i) {
      auto b = static_cast<std::uint8_t>(dat[i]);
      DecodeByte(b);
      // The comparison is made on the decoded byte, and the terminator does not become part of the
      // record.
      if (b == '$') break;
      record += static_cast<char>(b);
    }
    // Without a terminator there is no next record start to go on from, so the walk ends here.
    ASSERT_TRUE(i < dat.size() && i < start + 500) << "record at " << start << " has no terminator";
    versedata::TStatus s = versedata::CheckRecord(record);
    EXPECT_TRUE(s.Succeeded) << "record at " << start << ": " << s.Error;
    EXPECT_NE(record.find("\r\n\r\n"), std::string::npos) << "no reference line at " << start;
    start = i + 1;
    ++count;
  }
  // A file cut off exactly between two records would pass the walk above; the count catches it.
  EXPECT_GE(count, 120u);
  EXPECT_LE(count, 160u);
}

TEST(DistFiles, HelpFileHasTheProgramsTopics) {
  const std::string hlp = ReadDist("Help.hlp");
  ASSERT_GE(hlp.size(), 16u);
  EXPECT_EQ(U32(hlp, 0), 0x46484246u);
  // The stored size leaves out the first 8 bytes, which are the signature and the size itself.
  EXPECT_EQ(U32(hlp, 4), hlp.size() - 8);
  const std::uint32_t index = U32(hlp, 8);
  ASSERT_EQ(U16(hlp, index), 10001u);
  const unsigned n = U16(hlp, index + 2);
  ASSERT_GE(n, 3u);
  // The index is a 2-byte type, a 2-byte count and n positions of 4 bytes, and it must end exactly
  // where the file does. With 3 entries it takes 16 bytes.
  ASSERT_EQ(index + 4 + 4 * n, hlp.size());
  for (unsigned c = 0; c < 3; ++c) {
    const std::uint32_t at = U32(hlp, index + 4 + 4 * c);
    ASSERT_GT(at, 0u) << "context " << c;
    ASSERT_EQ(U16(hlp, at), 10000u) << "context " << c;
    // Every cross reference lies inside its topic's text and leads to a topic.
    std::size_t p = at + 2;
    const unsigned paragraphs = U16(hlp, p);
    p += 2;
    std::string text;
    for (unsigned i = 0; i < paragraphs; ++i) {
      // A paragraph has a 3-byte head, the text size in two bytes and one byte that is skipped
      // here, and then its text. The texts are joined because reference offsets count through the
      // whole topic.
      const unsigned size = U16(hlp, p);
      text += hlp.substr(p + 3, size);
      p += 3 + size;
    }
    const unsigned refs = U16(hlp, p);
    EXPECT_GT(refs, 0u) << "context " << c;
    for (unsigned r = 0; r < refs; ++r) {
      // A reference takes 5 bytes: target, offset and a one-byte length.
      const std::size_t q = p + 2 + 5 * r;
      const unsigned target = U16(hlp, q), offset = U16(hlp, q + 2);
      const unsigned length = static_cast<unsigned char>(hlp.at(q + 4));
      ASSERT_LT(target, n);
      EXPECT_GT(U32(hlp, index + 4 + 4 * target), 0u);
      // Offsets count from 1, so offset 1 with length 5 covers the first five characters. This
      // check comes first because offset 0 would make the unsigned subtraction below wrap.
      ASSERT_GE(offset, 1u);
      EXPECT_LE(offset - 1 + length, text.size());
    }
  }
}

}  // namespace
