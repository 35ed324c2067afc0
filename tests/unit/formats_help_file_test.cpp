// The help format's codec: the writer's layout byte for byte, the decoders reading
// back what it writes, and refusing what does not fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/help_file.h"

namespace {

using namespace std::string_literals;

// Low byte first, as the format stores its numbers.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }

// The references are target, offset and length, and the codec only carries them. Target 5 is
// written although the index built below has just three entries.
const THelpTopicRecord Contents{{{false, " Contents\r\r"}, {true, "See the verse.\r"}},
                                {{5, 9, 9}, {0, 1, 3}}};
const THelpTopicRecord Verse{{{true, "Shown at each start.\r"}}, {}};

// A source that knows nothing of what is left.
class TUnknownSize : public THelpBytesSource {
 public:
  using THelpBytesSource::THelpBytesSource;
  // A negative count stands for "unknown".
  long Remaining() override { return -1; }
};

// The sizes are compared first, so the loops can index both records by the same i.
bool SameTopic(const THelpTopicRecord& a, const THelpTopicRecord& b) {
  if (a.Paragraphs.size() != b.Paragraphs.size() || a.Refs.size() != b.Refs.size()) return false;
  for (std::size_t i = 0; i < a.Paragraphs.size(); ++i) {
    if (a.Paragraphs[i].Wrap != b.Paragraphs[i].Wrap || a.Paragraphs[i].Text != b.Paragraphs[i].Text)
      return false;
  }
  for (std::size_t i = 0; i < a.Refs.size(); ++i) {
    if (a.Refs[i].Target != b.Refs[i].Target || a.Refs[i].Offset != b.Refs[i].Offset ||
        a.Refs[i].Length != b.Refs[i].Length)
      return false;
  }
  return true;
}

TEST(HelpFormat, TheWriterLaysOutHeaderTopicsAndIndex) {
  THelpFileWriter writer;
  const std::uint32_t contentsAt = writer.AddTopic(Contents);
  const std::uint32_t verseAt = writer.AddTopic(Verse);
  // The list is indexed by help context. The 0 says that context 1 has no topic.
  const std::string file = writer.Finish({contentsAt, 0, verseAt});

  // A topic is its type, the paragraph count, then size, wrap flag and text for each paragraph,
  // then the reference count and five bytes per reference. "\x00" needs the s suffix, because a
  // plain literal would end at the NUL and add nothing.
  const std::string contents = U16(10000) + U16(2) + U16(11) + "\x00"s + " Contents\r\r" + U16(15) + "\x01"s +
                               "See the verse.\r" + U16(2) + U16(5) + U16(9) + "\x09"s + U16(0) + U16(1) +
                               "\x03"s;
  const std::string verse = U16(10000) + U16(1) + U16(21) + "\x01"s + "Shown at each start.\r" + U16(0);
  // The header takes 12 bytes: the magic, the size field and the index position, four each.
  EXPECT_EQ(contentsAt, 12u);
  EXPECT_EQ(verseAt, 12u + contents.size());
  const std::uint32_t indexAt = verseAt + static_cast<std::uint32_t>(verse.size());
  const std::string index = U16(10001) + U16(3) + U32(contentsAt) + U32(0) + U32(verseAt);
  const std::string body = contents + verse + index;
  // The size field counts what follows it: the four bytes of the index position and the body. Here
  // the body has 94 bytes, so it holds 98 in a file of 106.
  EXPECT_EQ(file, "FBHF"s + U32(static_cast<std::uint32_t>(body.size() + 4)) + U32(indexAt) + body);
}

TEST(HelpFormat, TheDecodersReadBackWhatTheWriterWrote) {
  THelpFileWriter writer;
  const std::uint32_t contentsAt = writer.AddTopic(Contents);
  const std::uint32_t verseAt = writer.AddTopic(Verse);
  // The positions are not in ascending order here; the index must return them as given.
  const std::string file = writer.Finish({0, verseAt, contentsAt});

  const std::optional<std::uint32_t> indexAt = DecodeHelpHeader(file, static_cast<long>(file.size()));
  ASSERT_TRUE(indexAt);
  // The decoder starts behind the two type bytes, which the caller has to check itself.
  THelpBytesSource index(std::string_view(file).substr(*indexAt + 2));
  std::vector<std::uint32_t> positions;
  ASSERT_TRUE(DecodeHelpIndex(index, positions));
  EXPECT_EQ(positions, (std::vector<std::uint32_t>{0, verseAt, contentsAt}));
  EXPECT_EQ(index.Remaining(), 0);

  for (const auto& [at, expected] : {std::pair{contentsAt, &Contents}, std::pair{verseAt, &Verse}}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(file.substr(at, 2), U16(HelpTopicType));
    // The source runs on to the end of the file, so the decoder must find the end of the topic
    // from its counts alone.
    THelpBytesSource in(std::string_view(file).substr(at + 2));
    THelpTopicRecord topic;
    ASSERT_TRUE(DecodeHelpTopic(in, topic));
    EXPECT_TRUE(SameTopic(topic, *expected));
  }
}

// Every cut short of the whole object fails, and so does a source that cannot say
// what it has left.
TEST(HelpFormat, ObjectsCutShortAreRefused) {
  THelpFileWriter writer;
  const std::uint32_t at = writer.AddTopic(Contents);
  const std::string file = writer.Finish({at});
  const auto indexAt =
      static_cast<std::size_t>(DecodeHelpHeader(file, static_cast<long>(file.size())).value());
  // With a single topic, everything between its type and the index is that topic's fields.
  const std::string topicFields = file.substr(at + 2, indexAt - at - 2);
  const std::string indexFields = file.substr(indexAt + 2);
  // Stops one short of the full length, since the whole object would decode.
  for (std::size_t n = 0; n < topicFields.size(); ++n) {
    THelpBytesSource in(std::string_view(topicFields).substr(0, n));
    THelpTopicRecord topic;
    EXPECT_FALSE(DecodeHelpTopic(in, topic)) << n << " bytes";
  }
  for (std::size_t n = 0; n < indexFields.size(); ++n) {
    THelpBytesSource in(std::string_view(indexFields).substr(0, n));
    std::vector<std::uint32_t> positions;
    EXPECT_FALSE(DecodeHelpIndex(in, positions)) << n << " bytes";
  }
  // All bytes are present this time; the decoders refuse because the source cannot confirm it.
  TUnknownSize topicIn(topicFields);
  THelpTopicRecord topic;
  EXPECT_FALSE(DecodeHelpTopic(topicIn, topic));
  TUnknownSize indexIn(indexFields);
  std::vector<std::uint32_t> positions;
  EXPECT_FALSE(DecodeHelpIndex(indexIn, positions));
}

// The counts come from the file, so the decoders must check them against the bytes that remain.
// The first row claims 65535 bytes of text where only "short" and a count follow; the last claims
// three positions and holds two.
TEST(HelpFormat, CountsLargerThanTheBytesLeftAreRefused) {
  const struct {
    const char* Name;
    std::string Fields;
    bool Topic;  // else the index
  } cases[] = {
      {"paragraph size", U16(1) + U16(65535) + "\x01"s + "short" + U16(0), true},
      {"paragraph count", U16(65535) + U16(1) + "\x01"s + "x", true},
      {"cross reference count", U16(1) + U16(1) + "\x01"s + "x" + U16(2) + U16(0) + U16(1) + "\x01"s, true},
      {"index count", U16(3) + U32(12) + U32(0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    THelpBytesSource in(c.Fields);
    if (c.Topic) {
      THelpTopicRecord topic;
      EXPECT_FALSE(DecodeHelpTopic(in, topic));
    } else {
      std::vector<std::uint32_t> positions;
      EXPECT_FALSE(DecodeHelpIndex(in, positions));
    }
  }
}

// The index may start at 12, right after the header, up to the last byte before the file's end. So
// 11 fails, and 40 is good in a file of 108 bytes but not in one of 40. The position 0xFFFFFFFF
// must not turn into a small or negative number on the way.
TEST(HelpFormat, TheHeaderNamesAnIndexInsideTheFile) {
  const std::string good = "FBHF"s + U32(100) + U32(40);
  const struct {
    const char* Name;
    std::string Header;
    // Passed separately, because the decoder is given only the header's bytes and not the whole
    // file.
    long FileSize;
    std::optional<std::uint32_t> IndexAt;
  } cases[] = {
      {"good", good, 108, 40},
      {"index at the header's end", "FBHF"s + U32(0) + U32(12), 20, 12},
      {"index inside the header", "FBHF"s + U32(0) + U32(11), 20, std::nullopt},
      {"index at the file's end", good, 40, std::nullopt},
      {"index past the end", "FBHF"s + U32(0) + U32(0xFFFFFFFF), 108, std::nullopt},
      {"wrong magic", "FBHG"s + U32(100) + U32(40), 108, std::nullopt},
      {"header cut short", good.substr(0, 11), 108, std::nullopt},
      {"file shorter than a header", good, 11, std::nullopt},
      {"size field ignored", "FBHF"s + U32(0xFFFFFFFF) + U32(40), 108, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DecodeHelpHeader(c.Header, c.FileSize), c.IndexAt);
  }
}

}  // namespace
