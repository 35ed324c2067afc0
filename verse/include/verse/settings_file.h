#pragma once
// Key=value settings files and the two boxes that report a file the program cannot
// open or that holds something wrong.
#include <string>
#include <string_view>

// The work of the two below without their boxes: LookUpIniValue, StoreIniValue.
#include "rotation/settings_store.h"

// True when a line whose text before its first "=" equals key was found; value then
// holds the text after that "=". False when the file cannot be opened (after the
// not-found box) or holds no such line; value is then left as it was.
bool ReadIniValue(std::string_view fileName, std::string_view key, std::string& value);

// Replaces the whole file by the one line key, "= ", value. The old file stays as it
// was until the new one is complete; when the file cannot be written the error box
// names it.
void WriteIniValue(std::string_view fileName, std::string_view key, std::string_view value);

// "File NAME Not Found." and "Error Found In File NAME.", centred in an error box.
void FileNotFoundMessage(std::string_view fileName);
void FileErrorMessage(std::string_view fileName);
