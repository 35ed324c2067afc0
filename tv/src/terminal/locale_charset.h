#pragma once
// The locale's character set as the terminal back end uses it. The DOS services read
// it (dos/locale_charset.h; the host tools write by it too). Outside UTF-8 the back
// end sends what the codeset lacks through the terminal's alternate character set
// (acsc) where it has the character, before the ASCII form; typed bytes 0x80-0xFF are
// the codeset's characters, never Alt, and in the C locale they are dropped.
#include "dos/locale_charset.h"

using dos::AsciiForm;
using dos::LocaleCharset;
using dos::TLocaleCharset;

// The alternate character set's characters (the VT100 codes of terminfo's acsc) for
// a Unicode character, best first; empty when it has none.
const char* AcsForms(char32_t u);
