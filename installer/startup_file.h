#pragma once
// Adding the verse program's start line to the start-up batch file.
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {
class TTextFile;
}

// "a" to "z" become "A" to "Z"; every other character stays.
void UpperCaseString(std::string& s);

// Asks whether `line` may be added; true for Add. Not shown (false) when memory is low.
bool ConfirmAdd(std::string_view line);
// Tells that the file stays as it is: cmOK for Continue, cmCancel for Go back. Not
// shown when memory is low, and then taken as Continue, so that the two dialogs
// never alternate without the user.
std::uint16_t ConfirmNotAdded(std::string_view line);

// Reads the open file line by line from where it stands and stops at the first line
// equal to `line` (exactly, case and blanks included): true then. `error` receives
// the DOS error of a failed read, which ends the search, and 0 otherwise.
bool FindStartLine(dos::TTextFile& file, std::string_view line, int& error);

// Offers the start line and, with the user's consent, adds it (upper-cased) at the
// end of "AutoExec.bat" in the root of `drive`, unless the file holds it already;
// creates the file when it is missing and the user agrees.
void UpdateStartupFile(std::string_view startLine, char drive);
