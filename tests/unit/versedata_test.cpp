// The verse data builder: record layout and its limits, scrambling, listing, text
// input, reference handling, and the command line tool's exits.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/locale_charset.h"
#include "formats/verse_data.h"
#include "support/test_locales.h"
#include "versedata/versedata.h"

using namespace versedata;

namespace {

// Takes the character first and the count second, the other way round from the string constructor.
// Both convert to each other silently, so swapped arguments would still compile.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

// Text of `lines` words, each `width` long, so that each fills one line.
std::string WordsOfWidth(std::size_t lines, std::size_t width) {
  // The width must be at least 38 for the words to stay on lines of their own: two of 38 and a
  // blank make 77, one more than a line holds.
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    // Blanks go only between words, so the text has neither a leading nor a trailing one.
    if (i) text += ' ';
    // Each word has the next letter, "a" for the first and "g" for the seventh, which makes a lost
    // or swapped line visible in a failure.
    text += Repeat('a' + i, width);
  }
  return text;
}

// The double blank and the line end in the text are taken as single blanks before wrapping, and
// the reference loses the blanks around it. The first line stops at 68 characters because
// "whosoever" would bring it to 78. No CR LF follows the reference.
TEST(VerseLayout, WrapsAtBlanksAndEndsWithEmptyLineAndReference) {
  std::string record;
  TStatus s = LayoutRecord({"For God so loved the world, that he gave his only begotten Son, that "
                            "whosoever believeth in him  should not\nperish, but have everlasting "
                            "life.",
                            " John 3:16 "},
                           record);
  // Stops here on failure, since the record is then not worth comparing.
  ASSERT_TRUE(s.Succeeded) << s.Error;
  EXPECT_EQ(record,
            "For God so loved the world, that he gave his only begotten Son, that\r\n"
            "whosoever believeth in him should not perish, but have everlasting life.\r\n"
            "\r\n"
            "John 3:16");
}

// The limit is tried from both sides: 38 + 1 + 37 characters make 76 and stay together, 38 + 1 +
// 38 make 77 and break at the blank.
TEST(VerseLayout, LineOf76FitsAnd77Breaks) {
  std::string record;
  ASSERT_TRUE(LayoutRecord({Repeat('a', 38) + " " + Repeat('b', 37), "R 1:1"}, record).Succeeded);
  EXPECT_EQ(record, Repeat('a', 38) + " " + Repeat('b', 37) + "\r\n\r\nR 1:1");
  ASSERT_TRUE(LayoutRecord({Repeat('a', 38) + " " + Repeat('b', 38), "R 1:1"}, record).Succeeded);
  EXPECT_EQ(record, Repeat('a', 38) + "\r\n" + Repeat('b', 38) + "\r\n\r\nR 1:1");

  // A word of 77 characters has no blank to break at. It is refused rather than cut.
  TStatus s = LayoutRecord({Repeat('a', 77), "R 1:2"}, record);
  EXPECT_FALSE(s.Succeeded);
  // Only the quoted reference is looked for, so the wording of the message may change, but it must
  // still tell which verse to shorten.
  EXPECT_NE(s.Error.find("\"R 1:2\""), std::string::npos) << s.Error;
}

// A record has two limits, rows and bytes, and a text may keep one and break the other. Seven
// lines of 60 characters are far below 499 bytes but make 9 rows with the empty line and the
// reference.
TEST(VerseLayout, RowAndByteLimits) {
  struct TCase {
    std::string Text, Reference;
    // Whether LayoutRecord should accept the verse.
    bool Ok;
    // The beginning of the expected error; empty where the verse is accepted.
    std::string Message;
  };
  // Six lines of text, the empty line and the reference make the 8 rows; 6 x 76
  // characters with their CR LFs and the empty line take 470 bytes, so a reference of
  // 29 characters gives 499 bytes.
  const std::string ref29 = "Reference of 29 characters 1:";
  // One character more than ref29, which takes the same text from 499 bytes to 500.
  const std::string ref30 = ref29 + "1";
  // The "$" is refused because it ends each record in the data file; one inside the text would
  // split the verse in two. A text of blanks counts as empty. The error for a missing reference
  // has no name to quote.
  const TCase cases[] = {
      {WordsOfWidth(6, 70), "Six 1:1", true, ""},
      {WordsOfWidth(7, 60), "Seven 1:1", false, "\"Seven 1:1\": record too long: 9 rows (at most 8)"},
      {WordsOfWidth(6, 76), ref29, true, ""},
      {WordsOfWidth(6, 76), ref30, false, "\"" + ref30 + "\": record too long: 500 bytes (at most 499)"},
      {"Pay $5 now", "Coin 1:1", false, "\"Coin 1:1\": the text holds a \"$\""},
      {"   ", "Empty 1:1", false, "\"Empty 1:1\": no text"},
      {"Text", "", false, "verse without a reference"},
  };
  for (const TCase& c : cases) {
    std::string record;
    TStatus s = LayoutRecord({c.Text, c.Reference}, record);
    EXPECT_EQ(s.Succeeded, c.Ok) << c.Reference << ": " << s.Error;
    if (c.Ok) {
      // LayoutRecord and CheckRecord apply the limits separately, so whatever the first accepts
      // must pass the second too.
      EXPECT_TRUE(CheckRecord(record).Succeeded);
      EXPECT_LE(record.size(), MaxRecordBytes);
    } else {
      // Compares only as much as the table gives, which leaves room for advice after the message.
      EXPECT_EQ(s.Error.substr(0, c.Message.size()), c.Message);
    }
  }
  // Guards the sums above: if the wording of ref29 changed its length, the two byte cases would no
  // longer lie on either side of the limit.
  ASSERT_EQ(ref29.size(), 29u);
}

// Positions in the messages count from 1: in "one\rtwo" the CR is byte 4. A CR or LF is accepted
// only as part of the pair.
TEST(VerseLayout, CheckRecordRejectsWhatTheWindowCannotShow) {
  // The record with the zero byte is built with its length, since a string made from the bare
  // literal would end before the zero and hold just "a".
  const std::pair<std::string, std::string> bad[] = {
      {"one\rtwo", "CR without LF at byte 4"},
      {"one\ntwo", "LF without CR at byte 4"},
      {std::string("a\0b", 3), "control character 0 at byte 2"},
      {"tab\there", "control character 9 at byte 4"},
      {"ok\r\n" + Repeat('x', 77), "line 2 is longer than 76 characters"},
      {"", "empty record"},
  };
  for (const auto& [record, message] : bad) {
    TStatus s = CheckRecord(record);
    // The message serves as the label, because the records hold control characters that would
    // disturb the output.
    EXPECT_FALSE(s.Succeeded) << message;
    EXPECT_EQ(s.Error, message);
  }
  // The second line has exactly 76 characters, one fewer than the line refused above.
  EXPECT_TRUE(CheckRecord("caf\x82 \x9B\r\n" + Repeat('x', 76)).Succeeded);  // CP437 letters
}

// EncodeFile works on bytes and does not ask whether a record could be shown: the second record
// holds a control character. Its FF is the highest byte there is, so it comes back only if
// encoding and decoding wrap round in the same way.
TEST(VerseFile, EncodesEveryByteAndRoundTrips) {
  const std::vector<std::string> records = {"In the beginning\r\n\r\nGenesis 1:1",
                                            std::string("\xFF\x01 x", 4), "z"};
  std::string file;
  ASSERT_TRUE(EncodeFile(records, file).Succeeded);
  // The 3 are the terminators, one for each record. The file has no header and no padding.
  ASSERT_EQ(file.size(), records[0].size() + records[1].size() + records[2].size() + 3);
  EXPECT_EQ(static_cast<std::uint8_t>(file[0]), EncodeByte('I'));
  // Pins the scrambling itself, a plain addition. Checking EncodeByte alone would still pass if
  // both directions changed together and older files became unreadable.
  EXPECT_EQ(static_cast<std::uint8_t>(file[0]), 'I' + ScrambleOffset);
  // The byte right after the first record is its terminator, scrambled like the text.
  EXPECT_EQ(static_cast<std::uint8_t>(file[records[0].size()]), EncodeByte('$'));
  EXPECT_EQ(static_cast<std::uint8_t>(file.back()), EncodeByte('$'));
  EXPECT_EQ(file.find('$'), std::string::npos);  // nothing is stored in the clear here

  // Decoding byte by byte as the program does gives the records and their terminators.
  std::string plain;
  // DecodeByte changes its argument in place, so each byte is copied to an unsigned variable first
  // and then added to the plain text.
  for (char c : file) {
    auto b = static_cast<std::uint8_t>(c);
    DecodeByte(b);
    plain += static_cast<char>(b);
  }
  EXPECT_EQ(plain, records[0] + "$" + records[1] + "$" + records[2] + "$");

  std::vector<std::string> back;
  // DecodeFile uses the terminators to split the records and leaves them out of the result.
  ASSERT_TRUE(DecodeFile(file, back).Succeeded);
  EXPECT_EQ(back, records);
}

// The terminators count towards the limit. With 32,700 bytes used, a last record of 67 bytes and
// its terminator reach 32,768, and one of 66 bytes reaches 32,767, which is still allowed.
TEST(VerseFile, SizeLimitIs32767Bytes) {
  // 327 records of 99 bytes plus terminators make 32,700 bytes.
  std::vector<std::string> records(327, Repeat('x', 99));
  records.push_back(Repeat('y', 57) + "\r\nLast 1:1");  // 67 bytes: the file would be 32,768
  std::string file;
  TStatus s = EncodeFile(records, file);
  EXPECT_FALSE(s.Succeeded);
  // The verse is named by the last line of its record, the reference, and the count tells how many
  // verses from the start can be kept.
  EXPECT_EQ(s.Error,
            "data file too large: 32768 bytes (at most 32767); the limit is passed at "
            "\"Last 1:1\": 327 of the 328 verses fit");
  records.back() = Repeat('y', 56) + "\r\nLast 1:1";  // 66 bytes: exactly 32,767
  s = EncodeFile(records, file);
  EXPECT_TRUE(s.Succeeded) << s.Error;
  // The limit is inclusive: a file of exactly MaxFileBytes is written.
  EXPECT_EQ(file.size(), MaxFileBytes);
}

// A record ends only at its terminator, so bytes left over at the end are reported instead of
// being returned as a last record.
TEST(VerseFile, DecodeRejectsBytesAfterTheLastTerminator) {
  std::string file;
  ASSERT_TRUE(EncodeFile({"abc"}, file).Succeeded);
  // The stray byte is scrambled like the others; what is wrong with it is only its place after the
  // last terminator.
  file += static_cast<char>(EncodeByte('q'));
  std::vector<std::string> records;
  TStatus s = DecodeFile(file, records);
  EXPECT_FALSE(s.Succeeded);
  EXPECT_EQ(s.Error, "1 bytes after the last record have no terminator");
}

// The way back works because a listing keeps all the words in order: ParseVerseText joins the
// lines again and LayoutRecord breaks them at the same places.
TEST(VerseText, ListingReadsBackAsTheSameRecords) {
  std::vector<std::string> records(2);
  ASSERT_TRUE(LayoutRecord({"The LORD is my shepherd; I shall not want. He maketh me to lie down "
                            "in green pastures: he leadeth me beside the still waters.",
                            "Psalms 23:1-2"},
                           records[0])
                  .Succeeded);
  ASSERT_TRUE(LayoutRecord({"Jesus wept.", "John 11:35"}, records[1]).Succeeded);
  const std::string listing = FormatListing(records);
  // The empty line before the reference is left out here, because in a listing an empty line
  // separates two verses. CR LF becomes LF.
  EXPECT_EQ(listing,
            "The LORD is my shepherd; I shall not want. He maketh me to lie down in green\n"
            "pastures: he leadeth me beside the still waters.\n"
            "Psalms 23:1-2\n"
            "\n"
            "Jesus wept.\n"
            "John 11:35\n");

  std::vector<TVerse> verses;
  ASSERT_TRUE(ParseVerseText(listing, verses).Succeeded);
  ASSERT_EQ(verses.size(), 2u);
  for (std::size_t i = 0; i < verses.size(); ++i) {
    std::string again;
    ASSERT_TRUE(LayoutRecord(verses[i], again).Succeeded);
    // Compared as whole records, so a change in wrapping or line ends on either side shows up.
    EXPECT_EQ(again, records[i]);
  }
}

// In a codeset of more than one byte a character that is not UTF-8 (GB18030), what
// a listing writes reads back as the characters it was written from.
TEST(VerseText, AListingInAMultibyteCodesetReadsBack) {
  // Filled by the helper, so that a failure to build the locale says why.
  std::string error;
  const std::string folder = Gb18030LocaleFolder(&error);
  ASSERT_FALSE(folder.empty()) << error;
  const char* saved = std::getenv("LOCPATH");
  // Copied before the variable is changed, since the pointer from getenv may no longer be valid
  // after setenv.
  const std::string savedPath = saved != nullptr ? saved : "";
  // The C library looks for locales in the folder named by LOCPATH, so it must be set before
  // LocaleCharset asks for this one.
  setenv("LOCPATH", folder.c_str(), 1);
  const dos::TLocaleCharset cs = dos::LocaleCharset(Gb18030Locale);
  // Put back before the next ASSERT, which may leave the test and would otherwise pass the changed
  // folder on to later tests. An unset variable is unset again, not set to an empty string.
  if (saved != nullptr) setenv("LOCPATH", savedPath.c_str(), 1);
  else unsetenv("LOCPATH");
  ASSERT_FALSE(cs.Utf8);
  ASSERT_EQ(cs.Codeset, "GB18030");
  // ñ, ä, Ä, ö and ç, each with its own four-byte form in GB18030, whose last byte is
  // a digit as the "0" and "9" after them are.
  const std::string listing =
      FormatListing({"Espa\xA4"
                     "0a \x84qu\x8E \x94\x87"
                     "9?\r\n\r\nJuan 1:1"});
  const TLocaleText shown = ListingInLocale(listing, cs);
  // Each character must have a form in the codeset; a replaced one could not come back as itself.
  ASSERT_EQ(shown.Replacements, 0u);
  // Shows that a conversion took place. If the text had passed through unchanged, the way back
  // would prove nothing.
  ASSERT_NE(shown.Text, listing);
  const TCp437Text back = TextAsCp437(shown.Text, cs);
  // A reader that took the last byte of a four-byte form for a digit of the text would lose its
  // place at the "0" and "9".
  EXPECT_EQ(back.Text, listing);
  EXPECT_EQ(back.Replacements, 0u);
}

// LF and CR LF both end a line, any run of empty lines counts as one separator, empty lines at the
// start are skipped, and the last block needs no line end. Within a block the last line is the
// reference and the lines before it are joined with blanks.
TEST(VerseText, BlocksSeparatedByEmptyLines) {
  std::vector<TVerse> verses;
  TStatus s = ParseVerseText(
      "\r\nFirst line\r\nsecond line\r\nMy Own 1:1\r\n\r\n\r\n"
      "Another\nOther 2:2",
      verses);
  ASSERT_TRUE(s.Succeeded) << s.Error;
  ASSERT_EQ(verses.size(), 2u);
  EXPECT_EQ(verses[0].Text, "First line second line");
  EXPECT_EQ(verses[0].Reference, "My Own 1:1");
  EXPECT_EQ(verses[1].Text, "Another");
  EXPECT_EQ(verses[1].Reference, "Other 2:2");

  // A block of one line could be either a text or a reference, so it is refused. The message gives
  // the line of the file, counting the empty one: 4.
  s = ParseVerseText("Text\nRef 1:1\n\nLonely line\n", verses);
  EXPECT_FALSE(s.Succeeded);
  EXPECT_EQ(s.Error,
            "line 4: \"Lonely line\": a verse needs its text and then its reference on the "
            "last line");
}

TEST(References, ParseAndQuery) {
  struct TCase {
    // Query is the form handed to the bible command: the book without its blanks, then chapter and
    // verses.
    std::string Line, Book, Query;
    // A reference to a single verse has the same number in First and Last.
    int Chapter, First, Last;
  };
  // The book may begin with a number and hold blanks, so neither the first number nor the first
  // blank marks where the chapter starts: in "1 John 4:8" the chapter is 4.
  const TCase good[] = {
      {"John 3:16", "John", "John3:16", 3, 16, 16},
      {"  Psalms   23:1-3 ", "Psalms", "Psalms23:1-3", 23, 1, 3},
      {"1 John 4:8", "1 John", "1John4:8", 4, 8, 8},
      {"Song of Solomon 2:4", "Song of Solomon", "SongofSolomon2:4", 2, 4, 4},
  };
  for (const TCase& c : good) {
    TReference ref;
    TStatus s = ParseReference(c.Line, ref);
    ASSERT_TRUE(s.Succeeded) << c.Line << ": " << s.Error;
    EXPECT_EQ(ref.Book, c.Book);
    EXPECT_EQ(ref.Chapter, c.Chapter);
    EXPECT_EQ(ref.FirstVerse, c.First);
    EXPECT_EQ(ref.LastVerse, c.Last);
    // A single verse must not be written as a range: "John3:16", not "John3:16-16".
    EXPECT_EQ(BibleQuery(ref), c.Query);
  }
  // Refused are a missing chapter or verse, verse 0, a range that runs backwards, and characters
  // that belong to no reference, both after the verse and inside the book.
  for (const char* bad :
       {"John", "John 3", "John 3:0", "John 3:5-2", "John 3:16;", "Jo;hn 3:1", "John 3:", "John :3"}) {
    TReference ref;
    EXPECT_FALSE(ParseReference(bad, ref).Succeeded) << bad;
  }
}

TEST(References, ListSkipsCommentsAndRejectsDuplicates) {
  std::vector<TReference> refs;
  // Comment lines and empty lines give no reference, and the CR of a line end does not become part
  // of one.
  ASSERT_TRUE(ParseReferenceList("# verses\n\nJohn 3:16\r\nGenesis 1:1\n", refs).Succeeded);
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[1].Text, "Genesis 1:1");

  // Duplicates are found after the blanks are evened out: the third line has two blanks, yet it
  // matches the first and is quoted with one.
  TStatus s = ParseReferenceList("John 3:16\nGenesis 1:1\nJohn  3:16\n", refs);
  EXPECT_FALSE(s.Succeeded);
  EXPECT_EQ(s.Error, "line 3: \"John 3:16\" is listed twice");
  s = ParseReferenceList("John 3:16\nJohn3:16\n", refs);
  EXPECT_FALSE(s.Succeeded);
  // Only the line number is compared, as what matters here is that the second line is the one
  // refused.
  EXPECT_EQ(s.Error.substr(0, 8), "line 2: ");
}

// A list saved by an editor that starts UTF-8 with a byte order mark reads as one
// without it; a mark anywhere else is no part of a book's name.
TEST(References, AByteOrderMarkBeforeTheListIsLeftOut) {
  std::vector<TReference> refs;
  TStatus s = ParseReferenceList("\xEF\xBB\xBFJohn 3:16\r\nGenesis 1:1\r\n", refs);
  ASSERT_TRUE(s.Succeeded) << s.Error;
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0].Text, "John 3:16");
  EXPECT_EQ(refs[0].Book, "John");
  // With the mark still in place the "#" would not be the first character, and the comment would
  // be read as a reference.
  ASSERT_TRUE(ParseReferenceList("\xEF\xBB\xBF# verses\nJohn 3:16\n", refs).Succeeded);
  EXPECT_EQ(refs.size(), 1u);
  // Only the very start of the list is treated this way; before the second line the mark makes the
  // reference invalid.
  EXPECT_FALSE(ParseReferenceList("John 3:16\n\xEF\xBB\xBFGenesis 1:1\n", refs).Succeeded);
}

// The command answers something even for a verse it does not have, so each line's label is
// compared with what was asked before the text is accepted. The labels are then taken off and the
// verses joined with a blank.
TEST(References, BibleOutputIsCheckedAgainstTheReference) {
  TReference psalm;
  ASSERT_TRUE(ParseReference("Psalms 23:1-3", psalm).Succeeded);
  std::string text;
  TStatus s = ParseBibleOutput(psalm,
                               "Psa23:1 The LORD is my shepherd; I shall not want.\n"
                               "Psa23:2 He maketh me to lie down in green pastures.\n"
                               "Psa23:3 He restoreth my soul.\n",
                               text);
  ASSERT_TRUE(s.Succeeded) << s.Error;
  EXPECT_EQ(text,
            "The LORD is my shepherd; I shall not want. He maketh me to lie down in green "
            "pastures. He restoreth my soul.");

  TReference cor;
  ASSERT_TRUE(ParseReference("1 Corinthians 13:4", cor).Succeeded);
  // The command shortens the names of books: "1Cor" has to be recognised as "1 Corinthians".
  EXPECT_TRUE(ParseBibleOutput(cor, "1Cor13:4 Charity suffereth long.\n", text).Succeeded);
  EXPECT_EQ(text, "Charity suffereth long.");

  struct TBad {
    // Message is the beginning of the error; the rest is not compared.
    std::string Reference, Output, Message;
  };
  // In the Hezekiah case chapter and verse agree, and only the book gives the wrong answer away:
  // "Heb" does not begin "Hezekiah". A range with a verse missing is refused as a whole, even
  // though the verses that came are right.
  const TBad bad[] = {
      // The command moves a verse that does not exist to the last one of the chapter.
      {"Psalms 119:999", "Psa119:176 I have gone astray like a lost sheep.\n",
       "\"Psalms 119:999\": reference not found (bible gave Psa119:176 instead)"},
      // ...and a book it cannot make out to one it can.
      {"Hezekiah 1:1", "Heb1:1 God, who at sundry times\n", "\"Hezekiah 1:1\": reference not found"},
      {"Foo 3:16", "Bad Book: 'foo3:16'", "\"Foo 3:16\": reference not found"},
      {"Psalms 23:1-3", "Psa23:1 The LORD is my shepherd.\nPsa23:2 He maketh me.\n",
       "\"Psalms 23:1-3\": reference not found"},
      {"John 3:16", "", "\"John 3:16\": reference not found"},
      {"John 3:16", "John3:16 For God so loved the w\xC3\xB6rld\n",
       "\"John 3:16\": the text is not plain ASCII"},
  };
  for (const TBad& b : bad) {
    TReference ref;
    ASSERT_TRUE(ParseReference(b.Reference, ref).Succeeded);
    s = ParseBibleOutput(ref, b.Output, text);
    EXPECT_FALSE(s.Succeeded) << b.Reference;
    EXPECT_EQ(s.Error.substr(0, b.Message.size()), b.Message);
  }
}

// The command line tool, on files in a scratch directory.
class VerseDataTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of the test's own: two runs of the suite at once (two build folders,
    // two users) must not share one.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "versedata_XXXXXX").string();
    // mkdtemp writes the name it chose over the X's, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists. TearDown also runs after a failed SetUp and then has an
    // empty path, which names nothing to remove.
    Dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    // A failed ASSERT in a helper leaves only the helper, not the test that called it; the test is
    // still marked as failed.
    ASSERT_TRUE(WriteFile(Path(name), text).Succeeded);
  }
  int Run(const std::string& args) const {
    // The shell splits the arguments at blanks and sends both outputs to files in the scratch
    // folder. Each run overwrites them, so they have to be read before the next one.
    const std::string cmd = std::string(SORELT_BINARY_DIR) + "/tools/sorelt-versedata " + args + " >" +
                            Path("stdout") + " 2>" + Path("stderr");
    const int rc = std::system(cmd.c_str());
    // A tool that was killed by a signal gives -1, which cannot be mistaken for its own exits 0
    // and 1.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // Returns the bytes without the status of ReadFile; the callers judge by comparing the text.
  std::string Read(const std::string& name) const {
    std::string s;
    ReadFile(Path(name), s);
    return s;
  }

  // Everything a test writes lies under this folder, so that TearDown can remove it in one step.
  std::filesystem::path Dir;
};

// Both texts are short enough for one line each and are already in the form of a listing, so the
// output must equal the input exactly.
TEST_F(VerseDataTool, FromTextThenListGivesTheTextBack) {
  const std::string text = "Jesus wept.\nJohn 11:35\n\nRejoice evermore.\n1 Thessalonians 5:16\n";
  Write("in.txt", text);
  ASSERT_EQ(Run("--from-text " + Path("in.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  const std::string dat = Read("out.dat");
  // The bytes in the file are scrambled, so only the size is compared: the records with their CR
  // LFs, the empty line and one terminator each.
  EXPECT_EQ(dat.size(), std::string("Jesus wept.\r\n\r\nJohn 11:35$").size() +
                            std::string("Rejoice evermore.\r\n\r\n1 Thessalonians 5:16$").size());
  ASSERT_EQ(Run("--list " + Path("out.dat")), 0) << Read("stderr");
  EXPECT_EQ(Read("stdout"), text);
}

// In both building cases the first verse is good and the second fails. A tool that wrote each
// verse as it went would leave a file with the first one in it.
TEST_F(VerseDataTool, FailuresNameTheReferenceAndWriteNothing) {
  // A stand-in for the `bible` command that answers every query with one verse.
  Write("bible", "#!/bin/sh\necho 'Psa119:176 I have gone astray like a lost sheep.'\n");
  // The tool runs this script as a program, so it needs the right to execute.
  std::filesystem::permissions(Path("bible"), std::filesystem::perms::owner_all);
  // The script's fixed answer is right for the first reference and wrong for the second.
  Write("refs.txt", "Psalms 119:176\nPsalms 119:999\n");
  // Seven lines of 50 characters, the empty line and the reference make 9 rows, one too many.
  Write("long.txt", "Short.\nShort 1:1\n\n" + WordsOfWidth(7, 50) + "\nLong 7:7\n");

  struct TCase {
    std::string Args, Message;
  };
  // The last case only reads, and its message is compared up to the name of the file, which
  // differs with each scratch folder.
  const TCase cases[] = {
      {"--bible " + Path("bible") + " " + Path("refs.txt") + " " + Path("out.dat"),
       "sorelt-versedata: \"Psalms 119:999\": reference not found"},
      {"--from-text " + Path("long.txt") + " " + Path("out.dat"),
       "sorelt-versedata: \"Long 7:7\": record too long: 9 rows (at most 8)"},
      {"--list " + Path("missing.dat"), "sorelt-versedata: cannot open"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Run(c.Args), 1) << c.Args;
    EXPECT_EQ(Read("stderr").substr(0, c.Message.size()), c.Message);
    // Checked after every case, as the cases share the name out.dat and none of them may create
    // it.
    EXPECT_FALSE(std::filesystem::exists(Path("out.dat")));
  }
}

}  // namespace
