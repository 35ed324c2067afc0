#pragma once
// Key=value settings files read and written by the run-time's text-file rules: the
// key of a line is its text before the first "=", and a written file holds one line,
// key, "= ", value. Nothing here shows a box: the verse program tells a failure
// in its own way, the sorelt30 command on standard error.
#include <string>
#include <string_view>

#include "dos/textfile.h"

// deOk (found tells whether the key was there), the error of opening the file, or
// the error of a read that failed in the middle, with the file's name in faultName
// (empty otherwise). value is set only when the key was found.
int LookUpIniValue(std::string_view fileName, std::string_view key, std::string& value, bool& found,
                   std::string& faultName);
// Replaces the whole file by the one line; deOk once the file holds it, or the error
// that kept it from it. The old file stays as it was until the new one is complete.
int StoreIniValue(std::string_view fileName, std::string_view key, std::string_view value);
// StoreIniValue up to its commit: the line written to the file's new copy in `file`
// (written over in place, in a folder that takes no new file, only held), which
// file.Close() puts in force. deOk, or the error that kept it from the copy.
int StageIniValue(dos::TTextFile& file, std::string_view fileName, std::string_view key,
                  std::string_view value);
