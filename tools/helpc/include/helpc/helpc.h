#pragma once
// The help compiler: help source text to a help file ("Help.hlp") and to the header
// of the topics' help contexts. The source format is described at the top of
// helpc.cpp, the file layout in formats/help_file.h.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/help_file.h"
#include "tool_output/status.h"

namespace helpc {

constexpr int MaxContext = 65534;
// The columns of the help window's viewer as the window opens (50 wide, the viewer
// two columns in from each side): a line shown as it stands may not be wider, so
// that no topic needs the horizontal scroll bar.
constexpr int ViewerWidth = 46;

// The stored records are the help format's own.
using TParagraph = THelpParagraphRecord;
using TCrossRef = THelpCrossRefRecord;

// A topic as compiled: its stored paragraphs and cross references, and where it
// stands in the source.
struct TTopic : THelpTopicRecord {
  std::string Name;
  int Context = 0;
  int Line = 0;  // source line of its ".topic"
};

using tools::TStatus;

// Texts for the source's fill-ins, by name, in place of those it declares: code page
// 437 without control codes.
using TFills = std::map<std::string, std::string>;

// Parses a help source; cross references are resolved to contexts. A fill-in given
// that the source does not declare is an error.
TStatus ParseHelpSource(std::string_view source, std::vector<TTopic>& topics, const TFills& fills = {});

// The bytes of the help file for the topics.
std::string WriteHelpFile(const std::vector<TTopic>& topics);

// Both steps.
TStatus CompileHelp(std::string_view source, std::string& file, const TFills& fills = {});

// A C++ header naming each topic's help context: `hc` and the topic's name, so that
// the programs take their contexts from the help source, never a copy of its numbers.
// `sourceName` is named in the header's opening comment.
std::string ContextsHeader(const std::vector<TTopic>& topics, std::string_view sourceName);

}  // namespace helpc
