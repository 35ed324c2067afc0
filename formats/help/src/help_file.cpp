// The help file's records, written and read. The writer lays the objects out as the
// header file describes; the decoders read the same fields in the same order and
// refuse, rather than allocate, any count the bytes left cannot hold.
#include "formats/help_file.h"

#include <climits>
#include <cstring>

namespace {

// Appends the low 16 bits, low byte first: 10000 (0x2710) becomes 0x10, 0x27. Higher bits are
// dropped without notice.
void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Overwrites four existing bytes, for header fields whose values are known only at the end. The
// caller guarantees that at + 4 does not pass the end of out.
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t Get32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended and set
  // all the higher bits.
  for (std::size_t i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

bool Read8(THelpRecordSource& in, std::uint8_t& v) { return in.Read(&v, 1); }

bool Read16(THelpRecordSource& in, std::uint16_t& v) {
  unsigned char b[2];
  if (!in.Read(b, sizeof b)) return false;
  v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool Read32(THelpRecordSource& in, std::uint32_t& v) {
  unsigned char b[4];
  if (!in.Read(b, sizeof b)) return false;
  v = Get32(std::string_view(reinterpret_cast<const char*>(b), sizeof b), 0);
  return true;
}

// True when `count` items of `size` bytes each fit in what the source has left.
bool Fits(THelpRecordSource& in, std::size_t count, std::size_t size) {
  const long left = in.Remaining();
  // An unknown remainder counts as no room, even for zero items. Three cross references of 5 bytes
  // need 15 bytes left.
  return left >= 0 && static_cast<long>(count) * static_cast<long>(size) <= left;
}

}  // namespace

// ---- THelpFileWriter ----

THelpFileWriter::THelpFileWriter() {
  static_assert(HelpMagicAt == 0 && HelpFileSizeAt == 4 && HelpIndexPositionAt == 8 && HelpHeaderSize == 12,
                "the header is written field by field, in order");
  Put32(Bytes, HelpFileMagic);
  Put32(Bytes, 0);  // the size, set by Finish
  Put32(Bytes, 0);  // the index position, likewise
}

std::uint32_t THelpFileWriter::AddTopic(const THelpTopicRecord& topic) {
  // Taken before the type number is written, so it points at the object's first byte. The first
  // topic gets 12, which leaves 0 free to mean no topic.
  const auto position = static_cast<std::uint32_t>(Bytes.size());
  Put16(Bytes, HelpTopicType);
  Put16(Bytes, static_cast<unsigned>(topic.Paragraphs.size()));
  for (const THelpParagraphRecord& p : topic.Paragraphs) {
    Put16(Bytes, static_cast<unsigned>(p.Text.size()));
    Bytes += static_cast<char>(p.Wrap ? 1 : 0);
    Bytes += p.Text;
  }
  Put16(Bytes, static_cast<unsigned>(topic.Refs.size()));
  for (const THelpCrossRefRecord& r : topic.Refs) {
    Put16(Bytes, r.Target);
    Put16(Bytes, r.Offset);
    Bytes += static_cast<char>(r.Length);
  }
  return position;
}

std::string THelpFileWriter::Finish(const std::vector<std::uint32_t>& positions) {
  // The index begins where the last topic ends, so this comes before its type number is appended.
  Set32(Bytes, HelpIndexPositionAt, static_cast<std::uint32_t>(Bytes.size()));
  Put16(Bytes, HelpIndexType);
  Put16(Bytes, static_cast<unsigned>(positions.size()));
  for (std::uint32_t p : positions) Put32(Bytes, p);
  // Must follow the last append. With no topics and no positions the file has 12 + 4 = 16 bytes,
  // and the field holds 8.
  Set32(Bytes, HelpFileSizeAt, static_cast<std::uint32_t>(Bytes.size() - HelpFileSizeUncounted));
  std::string file;
  // The swap takes the header away too, and only the constructor writes one, so another file needs
  // a new writer.
  file.swap(Bytes);
  return file;
}

// ---- Reading ----

std::optional<std::uint32_t> DecodeHelpHeader(std::string_view header, long fileSize) {
  if (header.size() < HelpHeaderSize || fileSize < static_cast<long>(HelpHeaderSize)) return std::nullopt;
  if (Get32(header, HelpMagicAt) != HelpFileMagic) return std::nullopt;
  // The size field is not needed for reading: the file's own size bounds everything.
  const std::uint32_t indexAt = Get32(header, HelpIndexPositionAt);
  // Only the range is checked here, not the type number found at that position.
  if (indexAt < HelpHeaderSize || static_cast<long>(indexAt) >= fileSize) return std::nullopt;
  return indexAt;
}

bool DecodeHelpTopic(THelpRecordSource& in, THelpTopicRecord& topic) {
  // Records of an earlier call are dropped; after a failure the topic may hold the paragraphs read
  // so far.
  topic = {};
  std::uint16_t paragraphs = 0;
  if (!Read16(in, paragraphs)) return false;
  // Tested before each paragraph is added: one adds at most 65535, so a sum that passed the test
  // cannot exceed INT_MAX.
  long totalSize = 0;
  for (unsigned i = 0; i < paragraphs; ++i) {
    std::uint16_t size = 0;
    std::uint8_t wrap = 0;
    if (!Read16(in, size) || !Read8(in, wrap)) return false;
    // A topic's text is counted in an int by the reader.
    if (!Fits(in, size, 1) || totalSize > INT_MAX - 65536) return false;
    THelpParagraphRecord p{wrap != 0, std::string(size, '\0')};
    if (!in.Read(p.Text.data(), size)) return false;
    totalSize += size;
    topic.Paragraphs.push_back(std::move(p));
  }
  std::uint16_t refs = 0;
  if (!Read16(in, refs) || !Fits(in, refs, HelpCrossRefSize)) return false;
  topic.Refs.reserve(refs);
  for (unsigned i = 0; i < refs; ++i) {
    // The values are passed on as stored; nothing here compares the offset and length with the
    // text, or the target with the index.
    THelpCrossRefRecord r;
    if (!Read16(in, r.Target) || !Read16(in, r.Offset) || !Read8(in, r.Length)) return false;
    topic.Refs.push_back(r);
  }
  return true;
}

bool DecodeHelpIndex(THelpRecordSource& in, std::vector<std::uint32_t>& positions) {
  positions.clear();
  std::uint16_t count = 0;
  if (!Read16(in, count) || !Fits(in, count, HelpIndexEntrySize)) return false;
  // Entries that a failed read does not reach stay 0.
  positions.resize(count, 0);
  for (std::uint32_t& p : positions) {
    if (!Read32(in, p)) return false;
  }
  return true;
}

bool THelpBytesSource::Read(void* buf, std::size_t count) {
  // An empty paragraph asks for no bytes, which must succeed even at the end.
  if (count == 0) return true;
  // Pos never passes the end, so the subtraction cannot wrap, whereas Pos + count could.
  if (count > Bytes.size() - Pos) {
    // A short read uses up the source, so later reads of one byte or more fail as well.
    Pos = Bytes.size();
    return false;
  }
  std::memcpy(buf, Bytes.data() + Pos, count);
  Pos += count;
  return true;
}
