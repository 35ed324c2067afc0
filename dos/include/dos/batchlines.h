// The lines of a start-up batch file, read the way the command interpreter reads
// them: CR LF, CR or LF ends a line, the first character 26 ends the text, and a
// line has no length limit. A UTF-8 byte order mark in front (a host editor's) is
// not part of the first line. Setup's search for its start line and the batch
// runner read a file through this one function, so that a line that runs at start
// is a line that setup finds, and the other way round.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace dos {

// Where the lines begin in `content`: 0, or 3 after a byte order mark.
std::size_t BatchTextStart(std::string_view content);
// Where the lines end: at the first character 26, or at the end of `content`.
std::size_t BatchTextEnd(std::string_view content);

// The lines, as views into `content`, without their line ends.
std::vector<std::string_view> SplitBatchLines(std::string_view content);

}  // namespace dos
