#include "tv/helpfile.h"

#include <algorithm>
#include <climits>

namespace {

// Bytes left between the stream's position and its end; -1 when the stream is in
// error. Every count read from the file is checked against this before anything is
// allocated for it, so a hostile count cannot make us allocate more than the file.
long Remaining(TStream& s) {
  const long pos = s.GetPos();
  const long size = s.GetSize();
  if (pos < 0 || size < 0 || pos > size) return -1;
  return size - pos;
}

}  // namespace

void RegisterHelpFile() {
  RegisterType(HelpTopicType, &THelpTopic::Build);
  RegisterType(HelpIndexType, &THelpIndex::Build);
}

// ---- THelpTopic ----

std::unique_ptr<TStreamable> THelpTopic::Build(TStream& s) {
  auto topic = std::make_unique<THelpTopic>();
  const int paragraphs = s.ReadWord();
  for (int i = 0; i < paragraphs && s.Status == stOk; ++i) {
    const std::size_t size = s.ReadWord();
    const bool wrap = s.ReadByte() != 0;
    const long left = Remaining(s);
    if (left < 0 || static_cast<long>(size) > left || topic->TotalSize > INT_MAX - 65536) {
      s.Error(stReadError, 0);
      break;
    }
    std::string text(size, '\0');
    s.Read(text.data(), size);
    topic->AddParagraph(std::move(text), wrap);
  }
  const int refs = s.ReadWord();
  if (s.Status == stOk) {
    const long left = Remaining(s);
    if (left < 0 || static_cast<long>(refs) * static_cast<long>(HelpCrossRefSize) > left)
      s.Error(stReadError, 0);
  }
  for (int i = 0; i < refs && s.Status == stOk; ++i) {
    const int ref = s.ReadWord();
    const int offset = s.ReadWord();
    const uchar length = s.ReadByte();
    if (s.Status == stOk) topic->AddCrossRef(ref, offset, length);
  }
  if (s.Status != stOk) return nullptr;
  return topic;
}

void THelpTopic::AddParagraph(std::string text, bool wrap) {
  TotalSize += static_cast<int>(text.size());
  AllText += text;
  Paras.push_back({std::move(text), wrap});
  LaidOutWidth = -1;
}

void THelpTopic::AddCrossRef(int ref, int offset, uchar length) {
  if (offset < 1 || length == 0 || offset - 1 + length > TotalSize) return;
  CrossRefs.push_back({ref, offset, length});
}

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
  --it;
  loc.y = static_cast<int>(it - Lines.begin());
  loc.x = at - it->Offset;
}

// ---- THelpIndex ----

std::unique_ptr<TStreamable> THelpIndex::Build(TStream& s) {
  auto index = std::make_unique<THelpIndex>();
  const int count = s.ReadWord();
  const long left = Remaining(s);
  const long need = static_cast<long>(count) * static_cast<long>(HelpIndexEntrySize);
  if (s.Status != stOk || left < 0 || need > left) {
    s.Error(stReadError, 0);
    return nullptr;
  }
  index->Index.resize(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) index->Index[static_cast<std::size_t>(i)] = s.ReadLong();
  if (s.Status != stOk) return nullptr;
  return index;
}

long THelpIndex::Position(int context) const {
  if (context < 0 || context >= Size()) return 0;
  return Index[static_cast<std::size_t>(context)];
}

void THelpIndex::Add(int context, long position) {
  if (context < 0 || context > 0xFFFF) return;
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
  constexpr long headerSize = static_cast<long>(HelpHeaderSize);
  static_assert(HelpMagicAt == 0 && HelpFileSizeAt == 4 && HelpIndexPositionAt == 8 && HelpHeaderSize == 12,
                "the header is read field by field, in order");
  if (size >= headerSize) {
    const std::uint32_t magic = s.ReadLong();
    s.ReadLong();  // the file's size: not needed for reading
    const long indexPos = static_cast<long>(s.ReadLong());
    if (s.Status == stOk && magic == HelpFileMagic && indexPos >= headerSize && indexPos < size) {
      s.Seek(indexPos);
      std::unique_ptr<TStreamable> obj = s.Get();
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
  s.Reset();
  s.Seek(pos);
  std::unique_ptr<TStreamable> obj = s.Get();
  const bool ok = s.Status == stOk && obj && obj->TypeNumber() == HelpTopicType;
  s.Reset();
  if (!ok) return InvalidTopic();
  return std::unique_ptr<THelpTopic>(static_cast<THelpTopic*>(obj.release()));
}
