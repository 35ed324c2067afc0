#pragma once
// The help compiler: help source text to a help file ("Help.hlp"). The source format
// is described at the top of helpc.cpp, the file layout in formats/help_file.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpc {

constexpr int kMaxContext = 65534;
// The columns of the help window's viewer as the window opens (50 wide, the viewer
// two columns in from each side): a line shown as it stands may not be wider, so
// that no topic needs the horizontal scroll bar.
constexpr int kViewerWidth = 46;

struct Paragraph {
  bool wrap = false;
  std::string text;  // lines end with CR (13)
};

struct CrossRef {
  std::uint16_t target = 0;  // context of the target topic
  std::uint16_t offset = 0;  // 1-based, over the text of all the topic's paragraphs
  std::uint8_t length = 0;
};

struct Topic {
  std::string name;
  int context = 0;
  int line = 0;  // source line of its ".topic"
  std::vector<Paragraph> paragraphs;
  std::vector<CrossRef> refs;
};

struct Status {
  bool ok = true;
  std::string error;  // "line N: ..." for faults in the source
  static Status Ok() { return {}; }
  static Status Fail(std::string message) { return {false, std::move(message)}; }
};

// Parses a help source; cross references are resolved to contexts.
Status ParseHelpSource(std::string_view source, std::vector<Topic>& topics);

// The bytes of the help file for the topics.
std::string WriteHelpFile(const std::vector<Topic>& topics);

// Both steps.
Status CompileHelp(std::string_view source, std::string& file);

}  // namespace helpc
