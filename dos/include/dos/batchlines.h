// The lines of a start-up batch file, read the way the command interpreter reads
// them: CR LF, CR or LF ends a line, the first character 26 ends the text, and a
// line has no length limit. A UTF-8 byte order mark in front (a host editor's) is
// not part of the first line. Setup's search for its start line and the batch
// runner read a file through this one function, so that a line that runs at start
// is a line that setup finds, and the other way round.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Where the lines begin in `content`: 0, or 3 after a byte order mark.
std::size_t BatchTextStart(std::string_view content);
// Where the lines end: at the first character 26, or at the end of `content`.
std::size_t BatchTextEnd(std::string_view content);

// The lines, as views into `content`, without their line ends.
std::vector<std::string_view> SplitBatchLines(std::string_view content);

// One line as the batch runner takes it, after leading blanks and tabs:
//   "@" first        the line is not echoed (several "@" and blanks may follow)
//   empty, ":label"  skipped, never echoed
//   REM ...          does nothing
//   ECHO ON / OFF    turns echoing on or off (any case, blanks around allowed)
//   ECHO             prints "ECHO is on" or "ECHO is off"
//   ECHO text        prints the text; "ECHO." prints an empty line
//   PROGRAM words    runs the program with the words as its arguments
// Words are separated by blanks and tabs; every other character is taken as it
// stands: no redirection, no pipe, no variable and no quoting.
struct TBatchLine {
  enum TKind { blSkip, blRem, blEchoOn, blEchoOff, blEchoState, blEcho, blRun };
  TKind Kind = blSkip;
  bool Quiet = false;             // "@" first: not echoed
  std::string Shown;              // the line as echoed: without leading blanks and "@"
  std::string Text;               // blEcho: the text; blRun: the program
  std::vector<std::string> Args;  // blRun
};

TBatchLine ParseBatchLine(std::string_view line);

// Reads the lines of a batch file as SplitBatchLines splits them (CR LF, CR or LF
// ends a line, character 26 ends the file, no length limit). A DOS error number.
int ReadBatchFile(const std::string& dosPath, std::vector<std::string>& lines);

}  // namespace dos
