/*
 * Reads topics from a help file and breaks their text into lines for a given width. THelpFile
 * checks the header and loads the index once, then reads a topic from the stream on each request,
 * by way of the Build functions that RegisterHelpFile ties to the type numbers, so registration
 * has to come first. A topic keeps its text joined in one string and its lines as offsets into
 * that string, laid out again when the width changes. What cannot be read is answered with a
 * built-in topic saying there is no help.
 */
#include "tv/helpfile.h"

#include <algorithm>
#include <optional>

namespace {

// The format's decoders read an object's fields from the stream. A failed read puts
// the stream in error, and from then on nothing more is read.
class TStreamRecordSource : public THelpRecordSource {
 public:
  explicit TStreamRecordSource(TStream& s) : Stream(s) {}
  bool Read(void* buf, std::size_t count) override {
    if (Stream.Status != stOk) return false;
    Stream.Read(buf, count);
    return Stream.Status == stOk;
  }
  // -1 when the stream is in error.
  long Remaining() override {
    const long pos = Stream.GetPos();
    const long size = Stream.GetSize();
    if (pos < 0 || size < 0 || pos > size) return -1;
    return size - pos;
  }

 private:
  TStream& Stream;
};

}  // namespace

void RegisterHelpFile() {
  RegisterType(HelpTopicType, &THelpTopic::Build);
  RegisterType(HelpIndexType, &THelpIndex::Build);
}

// ---- THelpTopic ----

std::unique_ptr<TStreamable> THelpTopic::Build(TStream& s) {
  TStreamRecordSource in(s);
  THelpTopicRecord record;
  if (!DecodeHelpTopic(in, record)) {
    s.Error(stReadError, 0);
    return nullptr;
  }
  auto topic = std::make_unique<THelpTopic>();
  // Paragraphs go in before references, because AddCrossRef checks each against the text added so
  // far; the other way round every reference would be dropped.
  for (THelpParagraphRecord& p : record.Paragraphs) topic->AddParagraph(std::move(p.Text), p.Wrap);
  for (const THelpCrossRefRecord& r : record.Refs) topic->AddCrossRef(r.Target, r.Offset, r.Length);
  return topic;
}

void THelpTopic::AddParagraph(std::string text, bool wrap) {
  TotalSize += static_cast<int>(text.size());
  AllText += text;
  Paras.push_back({std::move(text), wrap});
  // Layout raises widths to at least 1, so -1 matches none and the next call lays the lines out
  // again.
  LaidOutWidth = -1;
}

void THelpTopic::AddCrossRef(int ref, int offset, uchar length) {
  // Offsets count from 1. In a text of 10 characters, offset 8 with length 3 ends on the last one
  // and is kept, while length 4 is dropped.
  if (offset < 1 || length == 0 || offset - 1 + length > TotalSize) return;
  CrossRefs.push_back({ref, offset, length});
}

// Cuts each paragraph at its carriage returns and then, if it wraps, at the width. The lines come
// out in rising order of offset, which the search in GetCrossRef relies on. A line number has a
// meaning only together with its width.
void THelpTopic::Layout(int width) {
  width = std::max(width, 1);
  if (width == LaidOutWidth) return;
  LaidOutWidth = width;
  Lines.clear();
  int base = 0;
  for (const TParagraph& para : Paras) {
    const std::string& t = para.Text;
    const int size = static_cast<int>(t.size());
    int p = 0;
    while (p < size) {
      int e = p;
      while (e < size && t[static_cast<std::size_t>(e)] != '\r') ++e;
      // Break after the last blank that leaves at most width characters shown, or at
      // the width when there is none.
      bool wrapped = false;
      while (para.Wrap && e - p > width) {
        wrapped = true;
        // With width 5 and "abcd efgh", b steps back from 5 to the blank at 4, giving "abcd", and
        // the next line starts at 5. The blank itself is not shown.
        int b = p + width;
        while (b > p && t[static_cast<std::size_t>(b)] != ' ') --b;
        if (b > p) {
          Lines.push_back({base + p, b - p});
          p = b + 1;
        } else {
          Lines.push_back({base + p, width});
          p += width;
        }
      }
      // A break on the segment's last blank leaves nothing to show after it.
      if (!(wrapped && p == e)) Lines.push_back({base + p, e - p});
      // Steps over the carriage return. One that ends the paragraph adds no empty line, as p then
      // equals size.
      p = e + 1;
    }
    base += size;
  }
}

int THelpTopic::NumLines(int width) {
  Layout(width);
  return static_cast<int>(Lines.size());
}

std::string THelpTopic::GetLine(int line, int width) {
  Layout(width);
  if (line < 0 || line >= static_cast<int>(Lines.size())) return {};
  const TLine& l = Lines[static_cast<std::size_t>(line)];
  return AllText.substr(static_cast<std::size_t>(l.Offset), static_cast<std::size_t>(l.Length));
}

// The view points into AllText, so it is good only until a paragraph is added or the topic goes
// away.
std::string_view THelpTopic::LineText(int line, int width) {
  Layout(width);
  if (line < 0 || line >= static_cast<int>(Lines.size())) return {};
  const TLine& l = Lines[static_cast<std::size_t>(line)];
  return std::string_view(AllText).substr(static_cast<std::size_t>(l.Offset),
                                          static_cast<std::size_t>(l.Length));
}

int THelpTopic::LineOffset(int line, int width) {
  Layout(width);
  if (line < 0 || line >= static_cast<int>(Lines.size())) return TotalSize;
  return Lines[static_cast<std::size_t>(line)].Offset;
}

void THelpTopic::GetCrossRef(int i, TPoint& loc, uchar& length, int& ref, int width) {
  loc = {0, 0};
  length = 0;
  ref = 0;
  if (i < 0 || i >= GetNumCrossRefs()) return;
  const TCrossRef& c = CrossRefs[static_cast<std::size_t>(i)];
  length = c.Length;
  ref = c.Ref;
  Layout(width);
  const int at = c.Offset - 1;
  // The last line that starts at or before the reference.
  auto it = std::upper_bound(Lines.begin(), Lines.end(), at,
                             [](int off, const TLine& l) { return off < l.Offset; });
  if (it == Lines.begin()) return;
  // A reference that starts on a blank or carriage return taken by a break belongs to the line
  // before, one column past its text.
  --it;
  loc.y = static_cast<int>(it - Lines.begin());
  loc.x = at - it->Offset;
}

// ---- THelpIndex ----

std::unique_ptr<TStreamable> THelpIndex::Build(TStream& s) {
  TStreamRecordSource in(s);
  std::vector<std::uint32_t> positions;
  if (!DecodeHelpIndex(in, positions)) {
    s.Error(stReadError, 0);
    return nullptr;
  }
  auto index = std::make_unique<THelpIndex>();
  index->Index.assign(positions.begin(), positions.end());
  return index;
}

// A position of 0 means no topic, for contexts out of range and for the gaps Add fills alike.
long THelpIndex::Position(int context) const {
  if (context < 0 || context >= Size()) return 0;
  return Index[static_cast<std::size_t>(context)];
}

void THelpIndex::Add(int context, long position) {
  if (context < 0 || context > 0xFFFF) return;
  // Adding context 5 to an empty index makes six entries, the first five of them 0.
  if (context >= Size()) Index.resize(static_cast<std::size_t>(context) + 1, 0);
  Index[static_cast<std::size_t>(context)] = position;
}

// ---- THelpFile ----

THelpFile::THelpFile(std::unique_ptr<TStream> stream)
    : FileStream(std::move(stream)), TopicIndex(std::make_unique<THelpIndex>()) {
  TStream& s = *FileStream;
  if (s.Status != stOk) return;  // not opened: the caller sees the stream's status
  s.Seek(0);
  const long size = s.GetSize();
  if (size >= static_cast<long>(HelpHeaderSize)) {
    std::string header(HelpHeaderSize, '\0');
    s.Read(header.data(), header.size());
    const std::optional<std::uint32_t> indexAt = DecodeHelpHeader(header, size);
    if (s.Status == stOk && indexAt) {
      s.Seek(static_cast<long>(*indexAt));
      std::unique_ptr<TStreamable> obj = s.Get();
      // The type is checked before the cast, because Get may return another registered type. On a
      // mismatch the empty index made above stays, and lookups give 0.
      if (s.Status == stOk && obj && obj->TypeNumber() == HelpIndexType) {
        TopicIndex.reset(static_cast<THelpIndex*>(obj.release()));
      }
    }
  }
  // A file that is not a readable help file is one without topics, not a stream
  // that failed to open.
  s.Reset();
}

THelpFile::~THelpFile() = default;

std::unique_ptr<THelpTopic> THelpFile::InvalidTopic() {
  auto topic = std::make_unique<THelpTopic>();
  topic->AddParagraph("\r No help available in this context.", false);
  return topic;
}

std::unique_ptr<THelpTopic> THelpFile::GetTopic(ushort context) {
  TStream& s = *FileStream;
  const long pos = TopicIndex->Position(context);
  if (pos <= 0 || s.Status == stInitError) return InvalidTopic();
  // An error left from earlier use would stop this read, and one from this read must not reach the
  // next topic, hence a Reset on both sides.
  s.Reset();
  s.Seek(pos);
  std::unique_ptr<TStreamable> obj = s.Get();
  const bool ok = s.Status == stOk && obj && obj->TypeNumber() == HelpTopicType;
  s.Reset();
  if (!ok) return InvalidTopic();
  return std::unique_ptr<THelpTopic>(static_cast<THelpTopic*>(obj.release()));
}
