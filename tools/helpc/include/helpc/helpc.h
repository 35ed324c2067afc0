#pragma once
// The help compiler: help source text to a help file ("Help.hlp"). The source format
// is described at the top of helpc.cpp, the file layout in formats/help_file.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tool_output/status.h"

namespace helpc {

constexpr int MaxContext = 65534;
// The columns of the help window's viewer as the window opens (50 wide, the viewer
// two columns in from each side): a line shown as it stands may not be wider, so
// that no topic needs the horizontal scroll bar.
constexpr int ViewerWidth = 46;

struct TParagraph {
  bool Wrap = false;
  std::string Text;  // lines end with CR (13)
};

struct TCrossRef {
  std::uint16_t Target = 0;  // context of the target topic
  std::uint16_t Offset = 0;  // 1-based, over the text of all the topic's paragraphs
  std::uint8_t Length = 0;
};

struct TTopic {
  std::string Name;
  int Context = 0;
  int Line = 0;  // source line of its ".topic"
  std::vector<TParagraph> Paragraphs;
  std::vector<TCrossRef> Refs;
};

using tools::TStatus;

// Parses a help source; cross references are resolved to contexts.
TStatus ParseHelpSource(std::string_view source, std::vector<TTopic>& topics);

// The bytes of the help file for the topics.
std::string WriteHelpFile(const std::vector<TTopic>& topics);

// Both steps.
TStatus CompileHelp(std::string_view source, std::string& file);

}  // namespace helpc
