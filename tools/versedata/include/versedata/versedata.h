#pragma once
// Building, checking and reading the verse data file "Sorelt30.dat".
//
// A record is laid out for the verse window of an 80 x 25 screen, whose text area
// shows 8 rows of 77 characters: the verse text broken at blanks into lines of at most
// 76 characters (a line of 77 would be followed by an empty row), an empty line, then
// the reference, lines joined by CR LF. Every byte of the file is scrambled; each
// record ends with the scrambled "$".
//
// All functions report failures through their result; nothing throws.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dos/locale_charset.h"
#include "tool_output/status.h"
#include "versedata/module_text.h"

namespace versedata {

constexpr std::size_t MaxLineWidth = 76;
constexpr std::size_t MaxRows = 8;
constexpr std::size_t MaxRecordBytes = 499;
constexpr std::size_t MaxFileBytes = 32767;
// The most that a text of verses (--from-text) or a reference list may hold: many
// times the listing of the largest data file in any locale, blanks and all.
constexpr std::size_t MaxTextBytes = std::size_t{1} << 20;

// A verse before layout: its text (any run of blanks or line breaks counts as one
// blank) and its reference, e.g. "John 3:16".
struct TVerse {
  std::string Text;
  std::string Reference;
};

using tools::TStatus;

// How much of a text that a message quotes it shows: its start, then "...".
constexpr std::size_t ShownLength = 40;

// Outside text (a module's name, a reference as written) as a message quotes it: in
// double quotes, escaped where a terminal would obey it (dos::PrintableText), and
// only its start when it is long. A path is quoted whole.
std::string ShownText(std::string_view text);
std::string ShownPath(std::string_view path);

// A record's text (CP437) as a message quotes it: in double quotes, its characters as
// the verse window shows them, escaped where a terminal would obey them
// (dos::PrintableText), and only its start when it is long.
std::string ShownRecordText(std::string_view cp437);

// Greedy word wrap at blanks into lines of at most `width` characters. Fails when a
// single word is longer than the width.
TStatus WrapText(std::string_view text, std::size_t width, std::vector<std::string>& lines);

// Lays out one record (unscrambled, without terminator). Error messages name the
// reference.
TStatus LayoutRecord(const TVerse& verse, std::string& record);

// Checks a laid-out record against the window's limits: only CP437 characters that
// show as text (no control characters other than CR LF pairs, no 0), no "$", lines
// of at most 76 characters, at most 8 rows, at most 499 bytes.
TStatus CheckRecord(std::string_view record);

// Scrambles the records, each followed by its terminator. Fails when the file would
// exceed 32,767 bytes, naming the verse where it would and how many of the first
// verses fit.
TStatus EncodeFile(const std::vector<std::string>& records, std::string& file);

// Unscrambles a data file and splits it into its records. Fails on bytes after the
// last terminator.
TStatus DecodeFile(std::string_view file, std::vector<std::string>& records);

// Plain text of records: each record's lines without its empty lines, records
// separated by one empty line. For records made by LayoutRecord this is the input
// form of ParseVerseText, so listing a file and building from the listing gives the
// same file back.
std::string FormatListing(const std::vector<std::string>& records);

// Verses from plain text: blocks of non-empty lines separated by empty lines; the last
// line of a block is the reference, the lines before it the text.
TStatus ParseVerseText(std::string_view text, std::vector<TVerse>& verses);

// Text in the locale's character set, and how many of its characters the codeset
// lacked.
struct TLocaleText {
  std::string Text;
  std::size_t Replacements = 0;
};

// A listing (CP437, lines ending in LF) as the locale's terminal shows it: UTF-8
// where the codeset is UTF-8; else each character in the codeset, or where it lacks
// one its nearest ASCII form, counted. Every code but LF goes as its picture (the
// control codes too), so nothing a damaged data file holds reaches the terminal as a
// control.
TLocaleText ListingInLocale(std::string_view cp437, const dos::TLocaleCharset& charset);

// A text of a module's conf (its name, language or description) as a listing shows
// it: read as Latin-1 or UTF-8, as the conf is stored; every control character, and
// every byte that is no character, written as \xHH as messages write outside text
// (dos::EscapedControls); then in the locale's character set: as it is in UTF-8, else
// the codeset's own character, or where it lacks one the nearest form, counted.
TLocaleText ConfTextInLocale(std::string_view text, bool latin1, const dos::TLocaleCharset& charset);

// Text that --from-text reads, as CP437: UTF-8 when it is well-formed UTF-8 (in any
// locale; a byte order mark at the start is left out); else, in a locale with an
// 8-bit codeset that has a character for each of its bytes, in that codeset (what
// ListingInLocale writes there); in a locale whose codeset takes more than one byte
// for a character and is not UTF-8 (GB18030), what ListingInLocale writes there;
// else CP437 bytes as they are, as a data file holds them. A character that code page 437 lacks becomes its
// nearest one (ToCp437), and is counted.
TCp437Text TextAsCp437(std::string_view text, const dos::TLocaleCharset& charset);

// A reference from the reference list: "Book C:V" or "Book C:V-W".
struct TReference {
  std::string Text;  // as written, blanks normalised
  std::string Book;  // e.g. "1 John"
  int Chapter = 0;
  int FirstVerse = 0;
  int LastVerse = 0;
};

TStatus ParseReference(std::string_view line, TReference& ref);

// The reference list: one reference a line; empty lines and lines starting with "#"
// are skipped, and so is a UTF-8 byte order mark at its start. Duplicates are an
// error.
TStatus ParseReferenceList(std::string_view text, std::vector<TReference>& refs);

// The argument for the `bible` command: the book without blanks, then C:V or C:V-W.
std::string BibleQuery(const TReference& ref);

// Text of the reference from the output of `bible -f QUERY`, which prints one line per
// verse, "Abbr C:V text" with the book abbreviated (e.g. "Psa23:1 The LORD ..."). The
// command silently moves a reference that does not exist to a nearby one, so every
// line is checked against the wanted chapter and verse.
TStatus ParseBibleOutput(const TReference& ref, std::string_view output, std::string& text);

// Reads or writes a whole file; false with a message on failure. A failed write
// leaves the file that was there as it was. A file (or a device that never ends)
// with more than `most` bytes is refused once that many are read; `what` names what
// it is then said to be more than.
TStatus ReadFile(const std::string& path, std::string& contents, std::size_t most = MaxTextBytes,
                 std::string_view what = "a text of verses or references");
TStatus WriteFile(const std::string& path, std::string_view contents);

}  // namespace versedata
