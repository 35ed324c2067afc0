#pragma once
// The help file reader: a help file's topics and its index from contexts to the
// topics' positions (the layout: formats/help_file.h). The reader never writes the
// file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/help_file.h"
#include "tv/objects.h"
#include "tv/stream.h"

// Makes the topic and index types known to the stream system; until then reading
// either fails.
void RegisterHelpFile();

struct TParagraph {
  std::string Text;
  bool Wrap = false;  // filled to the viewer's width at blanks
};

struct TCrossRef {
  int Ref = 0;     // the target's help context
  int Offset = 0;  // 1-based, over the text of all paragraphs in order
  uchar Length = 0;
};

class THelpTopic : public TStreamable {
 public:
  THelpTopic() = default;
  ushort TypeNumber() const override { return HelpTopicType; }
  // Reads the fields after the type number; nullptr (stream in error) when they do
  // not fit in the stream.
  static std::unique_ptr<TStreamable> Build(TStream& s);

  void AddParagraph(std::string text, bool wrap);
  // A cross reference outside the text (offset 0, or running past its end, or of
  // length 0) is dropped.
  void AddCrossRef(int ref, int offset, uchar length);

  // The topic laid out for a width: lines are 0-based. Unwrapped lines stand as
  // they are (longer than the width too); wrapped paragraphs break after the last
  // blank that fits, or at the width when there is none.
  int NumLines(int width);
  std::string GetLine(int line, int width);
  // The same line as a view of the topic's text, valid until the topic changes.
  std::string_view LineText(int line, int width);
  // The 0-based offset into the topic's text of the line's first character.
  int LineOffset(int line, int width);

  int GetNumCrossRefs() const { return static_cast<int>(CrossRefs.size()); }
  // Cross reference i (0-based): where it starts (x column, y line, 0-based), its
  // length and its target context.
  void GetCrossRef(int i, TPoint& loc, uchar& length, int& ref, int width);

  const std::vector<TParagraph>& Paragraphs() const { return Paras; }
  const std::vector<TCrossRef>& CrossRefList() const { return CrossRefs; }
  int TextSize() const { return TotalSize; }

 private:
  struct TLine {
    int Offset = 0;  // into the whole text
    int Length = 0;  // shown characters
  };
  void Layout(int width);

  std::vector<TParagraph> Paras;
  std::vector<TCrossRef> CrossRefs;
  int TotalSize = 0;
  std::string AllText;  // the paragraphs' text in order
  // Layout cache.
  int LaidOutWidth = -1;
  std::vector<TLine> Lines;
};

class THelpIndex : public TStreamable {
 public:
  THelpIndex() = default;
  ushort TypeNumber() const override { return HelpIndexType; }
  static std::unique_ptr<TStreamable> Build(TStream& s);

  // The position of the context's topic, 0 when it has none.
  long Position(int context) const;
  int Size() const { return static_cast<int>(Index.size()); }
  void Add(int context, long position);

 private:
  std::vector<long> Index;
};

class THelpFile {
 public:
  // Reads the header and the index at once. A file not in the format (too short,
  // wrong magic, unreadable index) has an empty index and its stream stays usable.
  explicit THelpFile(std::unique_ptr<TStream> stream);
  ~THelpFile();

  TStream& Stream() { return *FileStream; }
  const THelpIndex& Index() const { return *TopicIndex; }

  // The topic of the context; a context without a topic, or a topic that cannot be
  // read, gives the no-help topic.
  std::unique_ptr<THelpTopic> GetTopic(ushort context);
  // The topic shown where there is no help: one paragraph, character 13 then
  // " No help available in this context.".
  static std::unique_ptr<THelpTopic> InvalidTopic();

 private:
  std::unique_ptr<TStream> FileStream;
  std::unique_ptr<THelpIndex> TopicIndex;
};
