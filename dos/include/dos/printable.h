// Outside text (a variable's value, a file's name or line) as it may be written in a
// message to the user's terminal: nothing in it can move the cursor, clear the
// screen or change colours.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// The text with every byte that a terminal could obey, or that would make the
// message ambiguous, written as \xHH (upper-case hex, one a byte): the C0 controls,
// DEL, the double quote, the C1 controls U+0080-U+009F (UTF-8 encoded or as raw
// bytes 0x80-0x9F) and every byte that is not part of well-formed UTF-8. Other
// characters beyond ASCII stand as they are where the user's locale (LC_ALL,
// LC_CTYPE, LANG, by name) is UTF-8; in any other locale they are escaped too, since a
// terminal in an 8-bit character set would take a byte 0x80-0x9F of their UTF-8
// form for a C1 control. Once the result holds `limit` bytes, the rest of the text
// is shown as "...".
std::string PrintableText(std::string_view text, std::size_t limit = std::string_view::npos);

// Outside text that stands in a listing rather than in a message (a module's
// description): as PrintableText, every byte a terminal could obey written as \xHH
// (the C0 controls, DEL, the C1 controls in either form, and every byte that is not
// part of well-formed UTF-8), but every other character stands as it is, the double
// quote too, whatever the locale: the caller puts the text in the locale's
// character set.
std::string EscapedControls(std::string_view text);

// The locale name the environment gives for the character type, as setlocale(LC_ALL,
// "") takes it: the first of LC_ALL, LC_CTYPE and LANG that is set and not empty, or
// "C".
const char* CharacterLocaleName();

// Whether a locale name says UTF-8 as its character set ("en_US.UTF-8",
// "de_DE.utf8@euro"), the codeset compared as the C library normalises it (case and
// '-' aside). A program linked statically may not load the locale itself.
bool LocaleNameSaysUtf8(std::string_view name);

}  // namespace dos
