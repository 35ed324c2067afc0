#pragma once
// Looks a reference up in the King James Version with Debian's `bible` command.
#include <string>

#include "versedata/versedata.h"

namespace versedata {

TStatus LookUpVerse(const std::string& bibleProgram, const TReference& ref, std::string& text);

}  // namespace versedata
