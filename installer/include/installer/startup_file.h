#pragma once
// Adding the verse program's start line to the start-up batch file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "a" to "z" become "A" to "Z"; every other character stays.
void UpperCaseString(std::string& s);

// Asks whether `line` may be added; true for Add. Not shown (false) when memory is low.
bool ConfirmAdd(std::string_view line);
// Tells that the file stays as it is: cmOK for Continue, cmCancel for Go back. Not
// shown when memory is low, and then taken as Continue, so that the two dialogs
// never alternate without the user.
std::uint16_t ConfirmNotAdded(std::string_view line);

// True when one of the start-up file's lines, read as the batch runner reads them
// (dos/batchlines.h), equals `line` exactly, case and blanks included.
bool FindStartLine(std::string_view content, std::string_view line);

// Where the start line goes into a start-up file that does not hold it.
struct TStartLinePlace {
  std::size_t At = 0;         // where the new bytes begin; what stood there is cut
  bool LineEndFirst = false;  // a CR LF goes before the line: the last line has no end
  bool KeepRest = false;      // the bytes from `At` onward follow the line
};
// At the end, or at a character 26 in the last 128 bytes, which the line replaces.
// An earlier 26 would end the file before the line for whoever reads it, so the
// line goes in front of it and everything from it on is kept.
TStartLinePlace PlaceStartLine(std::string_view content);
// The start-up file's bytes with the line (and its CR LF) placed.
std::string AddStartLine(std::string_view content, std::string_view line);

// Offers the start line and, with the user's consent, adds it (upper-cased) at the
// end of "AutoExec.bat" in the root of `drive`, unless the file holds it already;
// creates the file when it is missing and the user agrees.
void UpdateStartupFile(std::string_view startLine, char drive);
