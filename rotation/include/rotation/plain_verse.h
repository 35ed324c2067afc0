#pragma once
// A record as plain text, for a reader without the verse program's screen (a pipe, a
// screen reader, a shell under the verse program's last screen).
#include <string>
#include <string_view>

#include "dos/locale_charset.h"

// The record's lines as stored, each ended by a newline: CR LF is the line end; every
// other character, a lone CR or LF and DEL too, goes as its code page 437 picture in
// the charset, a control's picture that the charset lacks as "?", a letter or line
// it lacks as its nearest ASCII form. Never a control character but the newlines.
std::string PlainVerseText(std::string_view record, const dos::TLocaleCharset& charset);

// Writes the record so on standard output, in the environment's locale, and flushes
// it: 0 once all of it is out, else the host's error number.
int PrintVerse(std::string_view record);
