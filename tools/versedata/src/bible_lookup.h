#pragma once
// Looks a reference up in the King James Version with Debian's `bible` command.
#include <string>

#include "versedata/versedata.h"

namespace versedata {

Status LookUpVerse(const std::string& bible_program, const Reference& ref, std::string& text);

}  // namespace versedata
