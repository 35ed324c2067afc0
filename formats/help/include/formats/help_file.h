#pragma once
// The help file "Help.hlp": topics, one per help context, and an index from contexts
// to the topics' positions. The help compiler writes it, the help viewer reads it;
// both lay out the records through this file's writer and decoders only.
// All numbers are little-endian.
//
//   offset 0   u32 HelpFileMagic
//   offset 4   u32 file size less 8
//   offset 8   u32 position of the index
//   offset 12  the stored objects: the topics, then the index.
//
// Every position (the one at offset 8 and those in the index) points at the u16 type
// number of a stored object, its first byte; its fields follow.
//   Topic (HelpTopicType): u16 paragraph count; each paragraph u16 size S, u8 wrap
//          flag (1 wrapped, 0 not), S bytes (13 ends a line); u16 cross reference
//          count; each cross reference u16 target context, u16 offset (1-based over
//          the bytes of all the topic's paragraphs in order), u8 length.
//   Index (HelpIndexType): u16 count N; N u32 positions, 0 for a context without a
//          topic.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint32_t HelpFileMagic = 0x46484246;
constexpr std::uint16_t HelpTopicType = 10000;
constexpr std::uint16_t HelpIndexType = 10001;

// The header's fields and its size: the first object starts after it.
constexpr std::size_t HelpMagicAt = 0;
constexpr std::size_t HelpFileSizeAt = 4;
constexpr std::size_t HelpIndexPositionAt = 8;
constexpr std::size_t HelpHeaderSize = 12;
// The size field counts the file's bytes after the magic and the size field.
constexpr std::uint32_t HelpFileSizeUncounted = 8;

// The fixed-size parts of the objects: a cross reference (target, offset, length)
// and an entry of the index.
constexpr std::size_t HelpCrossRefSize = 2 + 2 + 1;
constexpr std::size_t HelpIndexEntrySize = 4;

struct THelpParagraphRecord {
  bool Wrap = false;  // filled to the viewer's width at blanks
  std::string Text;   // lines end with CR (13)
};

struct THelpCrossRefRecord {
  std::uint16_t Target = 0;  // context of the target topic
  std::uint16_t Offset = 0;  // 1-based, over the text of all the topic's paragraphs
  std::uint8_t Length = 0;
};

// A topic's fields as stored.
struct THelpTopicRecord {
  std::vector<THelpParagraphRecord> Paragraphs;
  std::vector<THelpCrossRefRecord> Refs;
};

// ---- Writing ----

// Builds a help file's bytes: the header, then topics in the order added, then the
// index. Sizes that do not fit their fields (more than 65535 paragraphs, a paragraph
// longer than 65535 bytes) are the caller's to refuse.
class THelpFileWriter {
 public:
  THelpFileWriter();
  // Appends a topic object; returns its position, the value for the index.
  std::uint32_t AddTopic(const THelpTopicRecord& topic);
  // Appends the index, positions[c] the position of context c's topic (0 for none),
  // fills in the header and returns the file's bytes. The writer is empty after it.
  std::string Finish(const std::vector<std::uint32_t>& positions);

 private:
  std::string Bytes;
};

// ---- Reading ----

// Where the decoders take the bytes from: the stored fields of one object, after its
// type number. A read that cannot be served fails, and the decoder gives up.
class THelpRecordSource {
 public:
  virtual ~THelpRecordSource() = default;
  // Fills `buf` with the next `count` bytes; false when they are not there.
  virtual bool Read(void* buf, std::size_t count) = 0;
  // Bytes left before the end; negative when that is not known. Every count read from
  // the file is checked against it before anything is allocated for it, so a hostile
  // count cannot make a reader allocate more than the file holds.
  virtual long Remaining() = 0;
};

// The index position the header names, when `header` (the file's first
// HelpHeaderSize bytes, or more) is a help file's header and the position lies after
// the header and before `fileSize`.
std::optional<std::uint32_t> DecodeHelpHeader(std::string_view header, long fileSize);

// A topic's fields; false when they do not fit in the source.
bool DecodeHelpTopic(THelpRecordSource& in, THelpTopicRecord& topic);

// The index's fields, the positions by context; false when they do not fit in the
// source.
bool DecodeHelpIndex(THelpRecordSource& in, std::vector<std::uint32_t>& positions);

// A source over bytes in memory.
class THelpBytesSource : public THelpRecordSource {
 public:
  explicit THelpBytesSource(std::string_view bytes) : Bytes(bytes) {}
  bool Read(void* buf, std::size_t count) override;
  long Remaining() override { return static_cast<long>(Bytes.size() - Pos); }

 private:
  std::string_view Bytes;
  std::size_t Pos = 0;
};
