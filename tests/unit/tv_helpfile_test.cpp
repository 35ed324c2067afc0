// The help file reader: compiled sources read back, topic layout, and damaged files.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helpc/helpc.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"
#include "tv/helpfile.h"

namespace {

using namespace std::string_literals;

// The leading \r makes the first line empty and the sentence the second. There is no closing \r,
// so a comparison with AllText has to match the text exactly.
const std::string NoHelp = "\r No help available in this context.";

// Numbers as the file stores them, for patching a file.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Low word first, as U16 puts the low byte first: U32(0x7FFFFFF0) gives F0 FF FF 7F.
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// A failed compile is recorded with its message but does not stop the test, since ASSERT_TRUE
// cannot be used in a function that returns a value. The caller then goes on with whatever file
// holds.
std::string Compile(const std::string& source) {
  std::string file;
  helpc::TStatus st = helpc::CompileHelp(source, file);
  EXPECT_TRUE(st.Succeeded) << st.Error;
  return file;
}

// The help file owns the stream it is given, so a test that wants the status asks for it through
// Stream().
std::unique_ptr<THelpFile> Reader(const std::string& bytes) {
  return std::make_unique<THelpFile>(std::make_unique<TMemoryStream>(bytes));
}

// All the topic's text, paragraphs in order.
std::string AllText(const THelpTopic& t) {
  std::string s;
  for (const auto& p : t.Paragraphs()) s += p.Text;
  return s;
}

// Layout depends on the width, so the count and each line are asked for with the same one; a line
// number from one width means nothing at another.
std::vector<std::string> Lines(THelpTopic& t, int width) {
  std::vector<std::string> out;
  for (int i = 0; i < t.NumLines(width); ++i) out.push_back(t.GetLine(i, width));
  return out;
}

// The characters a cross reference covers, as laid out for the width.
std::string ShownRef(THelpTopic& t, int i, int width, int* target = nullptr) {
  // GetCrossRef answers through these: loc.y is a line number that GetLine takes, loc.x a column
  // in that line counted from 0. A reference laid out over a line break would come back cut short,
  // and the comparison in the test would fail.
  TPoint loc;
  uchar length = 0;
  int ref = 0;
  t.GetCrossRef(i, loc, length, ref, width);
  if (target) *target = ref;
  return t.GetLine(loc.y, width).substr(static_cast<std::size_t>(loc.x), length);
}

// The contexts 0, 5 and 3 are out of order and leave gaps on purpose. {text:Topic} shows the text
// and leads to the topic, {Topic} uses one word for both, and topics are named before they are
// defined. A line that starts with a space begins a paragraph that is kept as it stands.
const char* const Source =
    ".topic Start=0\n"
    " Contents\n"
    "\n"
    "Read about {the verse:Verse} or about {Colours} first, then come back\n"
    "to this {start:Start} page.\n"
    ".topic Verse=5\n"
    " The verse\n"
    "It is shown at each start. See {Colours}.\n"
    ".topic Colours=3\n"
    "Colours come from Color.pal. Back to {the verse:Verse}.\n";

class HelpFileTest : public ::testing::Test {
 protected:
  // Runs before each test, also before those of HelpFileDamageTest, which inherits it.
  void SetUp() override { RegisterHelpFile(); }
};

TEST_F(HelpFileTest, CompiledTopicsReadBackWithTheirCrossReferences) {
  auto hf = Reader(Compile(Source));
  EXPECT_EQ(hf->Stream().Status, stOk);
  // One entry for each context from 0 to the highest, 5, so the gaps 1, 2 and 4 have entries too.
  EXPECT_EQ(hf->Index().Size(), 6);

  auto start = hf->GetTopic(0);
  ASSERT_EQ(start->Paragraphs().size(), 2u);
  EXPECT_FALSE(start->Paragraphs()[0].Wrap);
  // The second \r is the blank source line, which belongs to the paragraph before it.
  EXPECT_EQ(start->Paragraphs()[0].Text, " Contents\r\r");
  EXPECT_TRUE(start->Paragraphs()[1].Wrap);
  // At 200 columns nothing has to be broken, so the two source lines of the wrapped paragraph show
  // as one line, joined by a space.
  EXPECT_EQ(Lines(*start, 200),
            (std::vector<std::string>{" Contents", "",
                                      "Read about the verse or about Colours first, then come back to this "
                                      "start page."}));
  ASSERT_EQ(start->GetNumCrossRefs(), 3);
  const struct {
    std::string Text;
    int Target;
  } refs[] = {{"the verse", 5}, {"Colours", 3}, {"start", 0}};
  // From one long line down to lines of about two words: the place of a reference moves with each
  // width, but the characters it covers and its target must not.
  for (int width : {200, 30, 12}) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("width " + std::to_string(width) + " ref " + std::to_string(i));
      int target = -1;
      EXPECT_EQ(ShownRef(*start, i, width, &target), refs[i].Text);
      EXPECT_EQ(target, refs[i].Target);
    }
  }

  auto verse = hf->GetTopic(5);
  EXPECT_EQ(AllText(*verse), " The verse\rIt is shown at each start. See Colours.\r");
  ASSERT_EQ(verse->GetNumCrossRefs(), 1);
  EXPECT_EQ(ShownRef(*verse, 0, 40), "Colours");

  auto colours = hf->GetTopic(3);
  ASSERT_EQ(colours->GetNumCrossRefs(), 1);
  int target = 0;
  EXPECT_EQ(ShownRef(*colours, 0, 60, &target), "the verse");
  EXPECT_EQ(target, 5);

  // 1, 2 and 4 are gaps within the index, 6 is the first context past its end and 65535 the
  // largest a ushort holds.
  for (ushort missing : {1, 2, 4, 6, 65535}) {
    SCOPED_TRACE(missing);
    auto t = hf->GetTopic(missing);
    EXPECT_EQ(AllText(*t), NoHelp);
    EXPECT_EQ(t->GetNumCrossRefs(), 0);
  }
  EXPECT_EQ(hf->Stream().Status, stOk);
}

TEST_F(HelpFileTest, TheProgramsHelpSourceReadsBackFromADosFile) {
  // The same source goes two ways: compiled and read back through THelpFile, and parsed into
  // topics that serve as the expected values.
  const std::string source = ReadFile(std::string(SORELT_SOURCE_DIR) + "/data/help.txt");
  const std::string bytes = Compile(source);
  std::vector<helpc::TTopic> topics;
  ASSERT_TRUE(helpc::ParseHelpSource(source, topics).Succeeded);
  // Without this an empty source would pass, as the loop below would have nothing to compare.
  ASSERT_GE(topics.size(), 2u);

  dos_test::TTempDrives drives("C");
  drives.MakeDir('C', "SORELT30");
  drives.WriteFile('C', "SORELT30/Help.hlp", bytes);
  // The name is in capitals while the file was written as Help.hlp, so the open also relies on DOS
  // names matching in either case.
  auto s = std::make_unique<TDosStream>("C:\\SORELT30\\HELP.HLP", stOpenRead);
  // Kept because s is empty after the move; it is valid as long as hf, the new owner, lives.
  TStream* raw = s.get();
  THelpFile hf(std::move(s));
  ASSERT_EQ(raw->Status, stOk);
  for (const auto& src : topics) {
    SCOPED_TRACE(src.Name);
    auto t = hf.GetTopic(static_cast<ushort>(src.Context));
    ASSERT_EQ(t->Paragraphs().size(), src.Paragraphs.size());
    ASSERT_EQ(t->GetNumCrossRefs(), static_cast<int>(src.Refs.size()));
    for (std::size_t i = 0; i < src.Refs.size(); ++i) {
      int target = -1;
      const std::string shown = ShownRef(*t, static_cast<int>(i), 46, &target);
      EXPECT_EQ(target, src.Refs[i].Target);
      // Offsets count from 1 over the text of all the topic's paragraphs together, hence the 1
      // taken off for substr.
      EXPECT_EQ(shown, AllText(*t).substr(src.Refs[i].Offset - 1u, src.Refs[i].Length));
    }
  }
  EXPECT_EQ(drives.ReadFile('C', "SORELT30/Help.hlp"), bytes);  // only read
}

TEST_F(HelpFileTest, ParagraphsAreLaidOutForTheWidth) {
  THelpTopic t;
  t.AddParagraph(" kept as it stands, longer than the width\r\r", false);
  t.AddParagraph("one two three fourfivesixseven eight\r", true);
  t.AddParagraph("a b\rc\r", true);
  // "one two three" needs 13 columns, so at 10 it breaks before "three". The 16-letter word starts
  // a line of its own and is cut after 10 letters; its rest, "xseven", would need 12 columns with
  // "eight". A \r inside a wrapped paragraph ends the line there.
  EXPECT_EQ(Lines(t, 10),
            (std::vector<std::string>{" kept as it stands, longer than the width", "", "one two", "three",
                                      "fourfivesi", "xseven", "eight", "a b", "c"}));
  // Now "one two three" fits exactly, and the rest of the long word, "ven", leaves room for
  // "eight" on its line.
  EXPECT_EQ(Lines(t, 13),
            (std::vector<std::string>{" kept as it stands, longer than the width", "", "one two three",
                                      "fourfivesixse", "ven eight", "a b", "c"}));
  // Each line's offset points at its first character in the whole text.
  const std::string all = AllText(t);
  // Offsets here count from 0, unlike those of cross references, and go on across paragraphs. The
  // spaces and \r dropped at line ends still count, which a plain sum of line lengths would miss.
  for (int i = 0; i < t.NumLines(10); ++i) {
    const std::string line = t.GetLine(i, 10);
    EXPECT_EQ(all.substr(static_cast<std::size_t>(t.LineOffset(i, 10)), line.size()), line);
  }
}

TEST_F(HelpFileTest, CrossReferencesOutsideTheTextAreDropped) {
  // The text goes in before the references, as they are checked against it. With offsets from 1, a
  // reference is kept if offset and length are at least 1 and offset + length - 1 is at most 7: 5
  // and 4 give 8 and are dropped, 7 and 1 give 7 and stay.
  THelpTopic t;
  t.AddParagraph("abcdef\r", false);  // 7 bytes
  t.AddCrossRef(1, 0, 2);             // offset 0
  t.AddCrossRef(2, 8, 1);             // starts past the end
  t.AddCrossRef(3, 5, 4);             // runs past the end
  t.AddCrossRef(4, 3, 0);             // empty
  t.AddCrossRef(5, 7, 1);             // the last byte: kept
  t.AddCrossRef(6, 1, 3);             // kept
  ASSERT_EQ(t.GetNumCrossRefs(), 2);
  // Those kept stay in the order they were added, so index 1 below is reference 6.
  EXPECT_EQ(t.CrossRefList()[0].Ref, 5);
  EXPECT_EQ(ShownRef(t, 1, 20), "abc");
}

// A help file of one topic for context 1, for damaging: one wrapped paragraph
// "Hello\r" and one cross reference.
struct THelpBytes {
  std::string Bytes;
  // Byte offsets from the start of the file. The topic directly follows the 12-byte header, so its
  // position is 12.
  std::uint32_t TopicAt = 0;
  std::uint32_t IndexAt = 0;
};

THelpBytes Good() {
  THelpFileWriter writer;
  THelpBytes f;
  f.TopicAt = writer.AddTopic({{{true, "Hello\r"}}, {{0, 1, 2}}});
  // The topic has to be added first, as its position goes into the index. Context 0 gets position
  // 0, which stands for no topic.
  f.Bytes = writer.Finish({0, f.TopicAt});
  f.IndexAt = DecodeHelpHeader(f.Bytes, static_cast<long>(f.Bytes.size())).value();
  return f;
}

struct TDamage {
  const char* Name;
  // A function, so that each file is built when its test runs and not while the table is being
  // initialised.
  std::function<std::string()> Bytes;
  bool Readable;  // context 1 still shows "Hello"
};

// Overwrites in place: with no bytes inserted, everything behind the patch keeps its position and
// only the one field is damaged.
std::string Patch(std::string s, std::size_t at, const std::string& with) {
  s.replace(at, with.size(), with);
  return s;
}

// Offsets used below. Header: magic at 0, size at 4, index position at 8. Topic: type at 12,
// paragraph count at 14, then the paragraph's size at 16, its wrap flag at 18 and six bytes of
// text from 19, the reference count at 25, and the reference's target at 27 and offset at 29.
// Index, from IndexAt: type at 0, count at 2, then four bytes for each context.
const TDamage Damages[] = {
    {"intact", [] { return Good().Bytes; }, true},
    {"empty", [] { return ""s; }, false},
    {"three bytes", [] { return "FBH"s; }, false},
    {"header only", [] { return Good().Bytes.substr(0, 12); }, false},
    {"wrong magic", [] { return Patch(Good().Bytes, 0, "XBHF"); }, false},
    {"text file", [] { return "This is not a help file at all.\r\n"s; }, false},
    {"truncated in the index",
     [] {
       auto b = Good().Bytes;
       return b.substr(0, b.size() - 2);
     },
     false},
    {"truncated in the topic", [] { return Good().Bytes.substr(0, 20); }, false},
    {"index position past the end", [] { return Patch(Good().Bytes, 8, U32(0x7FFFFFF0)); }, false},
    {"index position 0", [] { return Patch(Good().Bytes, 8, U32(0)); }, false},
    {"index position at the topic", [] { return Patch(Good().Bytes, 8, U32(12)); }, false},
    {"index count huge",
     [] {
       auto f = Good();
       return Patch(f.Bytes, f.IndexAt + 2, U16(65535));
     },
     false},
    {"index of an unknown type",
     [] {
       auto f = Good();
       return Patch(f.Bytes, f.IndexAt, U16(10002));
     },
     false},
    {"topic position past the end",
     [] {
       // Type 2, count 2 and context 0's position 4 make 8, where context 1's position starts.
       auto f = Good();
       return Patch(f.Bytes, f.IndexAt + 8, U32(0xFFFFFFFF));
     },
     false},
    {"topic position inside the topic",
     [] {
       auto f = Good();
       return Patch(f.Bytes, f.IndexAt + 8, U32(15));
     },
     false},
    {"topic position at the index",
     [] {
       // A readable object is there, but it is an index and not a topic.
       auto f = Good();
       return Patch(f.Bytes, f.IndexAt + 8, U32(f.IndexAt));
     },
     false},
    {"topic of an unknown type", [] { return Patch(Good().Bytes, 12, U16(9999)); }, false},
    {"paragraph count huge", [] { return Patch(Good().Bytes, 14, U16(65535)); }, false},
    {"paragraph size huge", [] { return Patch(Good().Bytes, 16, U16(65535)); }, false},
    {"cross reference count huge", [] { return Patch(Good().Bytes, 12 + 2 + 2 + 3 + 6, U16(65535)); }, false},
    {"cross reference past the text",
     [] { return Patch(Good().Bytes, 12 + 2 + 2 + 3 + 6 + 2 + 2, U16(60000)); }, true},
    {"size field wrong", [] { return Patch(Good().Bytes, 4, U32(0xFFFFFFFF)); }, true},
    {"trailing garbage", [] { return Good().Bytes + std::string(100, '\xFF'); }, true},
};

// The second base adds only GetParam; TestWithParam would bring in ::testing::Test a second time.
class HelpFileDamageTest : public HelpFileTest, public ::testing::WithParamInterface<TDamage> {};

TEST_P(HelpFileDamageTest, WhatCannotBeReadShowsTheNoHelpTopic) {
  const std::string bytes = GetParam().Bytes();
  auto hf = Reader(bytes);
  // The stream stays usable: the help window opens on such a file.
  EXPECT_EQ(hf->Stream().Status, stOk);
  for (int round = 0; round < 2; ++round) {  // a failed read leaves later ones unharmed
    auto t = hf->GetTopic(1);
    if (GetParam().Readable) {
      EXPECT_EQ(AllText(*t), "Hello\r");
    } else {
      EXPECT_EQ(AllText(*t), NoHelp);
    }
    // Context 0 has no topic even in the intact file, so this holds for every case.
    EXPECT_EQ(AllText(*hf->GetTopic(0)), NoHelp);
    EXPECT_EQ(hf->Stream().Status, stOk);
  }
}

// Test names may hold only letters, digits and underscores, so "index position 0" becomes
// index_position_0.
INSTANTIATE_TEST_SUITE_P(Files, HelpFileDamageTest, ::testing::ValuesIn(Damages), [](const auto& test) {
  std::string n = test.param.Name;
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

// Unlike a damaged file, one that cannot be opened keeps its error status, yet a topic can still
// be asked for.
TEST_F(HelpFileTest, AMissingFileLeavesTheStreamInItsOpenError) {
  dos_test::TTempDrives drives("C");
  auto s = std::make_unique<TDosStream>("C:\\NOWHERE\\HELP.HLP", stOpenRead);
  TStream* raw = s.get();
  THelpFile hf(std::move(s));
  EXPECT_EQ(raw->Status, stInitError);
  EXPECT_EQ(AllText(*hf.GetTopic(0)), NoHelp);
}

}  // namespace
