/*
 * Turns Bible verses into the records of an encoded data file and back, and converts their text
 * between code page 437 and the locale's character set. ParseVerseText yields verses, LayoutRecord
 * wraps and checks one as a record, and EncodeFile joins records with terminators; DecodeFile and
 * FormatListing go the other way, to text that ParseVerseText can read again. References are
 * parsed into a query for the bible program, whose output is checked verse by verse before its
 * text is taken. The functions share no state: results go to output arguments, which are cleared
 * first in most cases, and failures come back as a TStatus with a message.
 */
#include "versedata/versedata.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <set>

#include "dos/cp437.h"
#include "dos/printable.h"
#include "formats/verse_data.h"
#include "tool_output/output_file.h"
#include "versedata/module_text.h"

namespace versedata {
namespace {

// Tests four ASCII characters whatever the locale, so bytes from 0x80 on, which are characters in
// code page 437, count as text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Quoted(std::string_view s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '"';
  q += s;
  q += '"';
  return q;
}

// Splits at LF and drops one CR before it, so "a\r\nb\n" gives "a" and "b". Empty text gives one
// empty line, not none.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  // A final LF ends the last line and does not start another; the loop has pushed an empty line
  // after it, which goes here.
  if (!text.empty() && text.back() == '\n') lines.pop_back();
  return lines;
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

// Trims and turns every run of blanks into one blank.
std::string Collapse(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (IsBlank(c)) {
      // Blanks at the start are dropped because out is still empty, and a run adds one blank at
      // most, so a single pop_back is enough at the end.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Parses a run of decimal digits as a positive number; false for anything else.
bool ParseNumber(std::string_view s, int& value) {
  // Four digits at most keep the value within 9999, so the sum below cannot overflow. "007" gives
  // 7, while "0" fails at the end as not positive.
  if (s.empty() || s.size() > 4) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value > 0;
}

// Whether `abbr` can be read as an abbreviation of `name`: its letters appear in
// `name` in the same order, case ignored.
bool IsAbbreviationOf(std::string_view abbr, std::string_view name) {
  // Takes the first match for each letter, and j moves past it so that no letter of name serves
  // twice: "Gn" fits "Genesis", but "Geee" fails for want of a third e. An empty abbreviation is
  // refused.
  std::size_t j = 0;
  for (char c : abbr) {
    const int want = std::tolower(static_cast<unsigned char>(c));
    while (j < name.size() && std::tolower(static_cast<unsigned char>(name[j])) != want) ++j;
    if (j == name.size()) return false;
    ++j;
  }
  return !abbr.empty();
}

// Plain ASCII and empty text pass too. DecodeUtf8 moves i past the character it read, which is
// what ends the loop.
bool IsUtf8(std::string_view text) {
  char32_t u = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (!dos::DecodeUtf8(text, i, u)) return false;
  }
  return true;
}

// Whether the locale's codeset is 8-bit and has a character for every byte of `text`.
bool IsInCodeset(std::string_view text, const dos::TLocaleCharset& charset) {
  if (charset.Utf8) return false;
  for (const char b : text) {
    const auto c = static_cast<unsigned char>(b);
    // A zero in High marks a byte for which the codeset has no character; one such byte rules out
    // the whole text.
    if (c >= 0x80 && charset.High[c - 0x80] == 0) return false;
  }
  return true;
}

// In a codeset of more than one byte a character that is not UTF-8 (GB18030, EUC-JP):
// `text` as what ListingInLocale writes there, ASCII and the codeset's forms of the
// CP437 characters, each form as the Unicode character it stands for; false when it
// is not such a text.
bool ReadAsMultibyteListing(std::string_view text, const dos::TLocaleCharset& charset,
                            std::u32string& characters) {
  // Codesets whose forms are all single bytes are left to IsInCodeset.
  if (charset.Utf8 || std::none_of(std::begin(charset.Text), std::end(charset.Text),
                                   [](const std::string& form) { return form.size() > 1; }))
    return false;
  characters.clear();
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      characters += static_cast<char32_t>(b);
      ++i;
      continue;
    }
    // Takes the longest form that matches here, so a form that begins like a longer one does not
    // cut it short. Empty forms can never match, since a form must be longer than 0, and among
    // equal forms the lowest code wins.
    std::size_t longest = 0;
    char32_t u = 0;
    for (int c = 0x80; c < 0x100; ++c) {
      const std::string& form = charset.Text[c];
      if (form.size() > longest && text.substr(i, form.size()) == form) {
        longest = form.size();
        u = dos::Cp437ToUnicode(static_cast<unsigned char>(c));
      }
    }
    // Bytes that begin no known form mean that the text is not such a listing, so the whole of it
    // is refused and the characters gathered so far are of no use.
    if (longest == 0) return false;
    characters += u;
    i += longest;
  }
  return true;
}

}  // namespace

std::string ShownText(std::string_view text) { return Quoted(dos::PrintableText(text, ShownLength)); }
std::string ShownPath(std::string_view path) { return Quoted(dos::PrintableText(path)); }
// Records are in code page 437, so they are converted to UTF-8 before they are made printable.
std::string ShownRecordText(std::string_view cp437) { return ShownText(dos::Cp437ToUtf8(cp437)); }

// Fills each line with as many words as fit. Line breaks in the text count as blanks, so the old
// line division is lost. Text without words succeeds with no lines; after a failure, lines may
// hold those finished before the long word.
TStatus WrapText(std::string_view text, std::size_t width, std::vector<std::string>& lines) {
  lines.clear();
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // No word was found, which happens when the text ends in blanks.
    if (start == i) break;
    std::string_view word = text.substr(start, i - start);
    if (word.size() > width) {
      return TStatus::Fail("word " + ShownRecordText(word) + " is longer than " + std::to_string(width) +
                           " characters");
    }
    if (line.empty()) {
      // The word is known to fit an empty line, as longer ones were refused above.
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
    } else {
      lines.push_back(std::move(line));
      // The move left line in an unspecified state, so it must be assigned anew. The word is a
      // view into text and is not touched by the move.
      line = word;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return TStatus::Ok();
}

// Accepts rows separated by CR LF, with no other control characters. Byte and line numbers in the
// messages count from 1, and character faults are reported before the limits on rows and total
// size.
TStatus CheckRecord(std::string_view record) {
  if (record.empty()) return TStatus::Fail("empty record");
  std::size_t rows = 1, column = 0;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const auto c = static_cast<unsigned char>(record[i]);
    if (c == '\r') {
      if (i + 1 >= record.size() || record[i + 1] != '\n') {
        return TStatus::Fail("CR without LF at byte " + std::to_string(i + 1));
      }
      // Steps over the LF of the pair, so the test for LF below meets only those without a CR.
      ++i;
      ++rows;
      column = 0;
      continue;
    }
    if (c == '\n') return TStatus::Fail("LF without CR at byte " + std::to_string(i + 1));
    // DecodeFile ends a record at each terminator, so one inside the text would split the record
    // in two.
    if (c == static_cast<unsigned char>(VerseRecordTerminator)) {
      return TStatus::Fail("the text holds a \"$\" at byte " + std::to_string(i + 1));
    }
    if (c < 32 || c == 127) {
      return TStatus::Fail("control character " + std::to_string(c) + " at byte " + std::to_string(i + 1));
    }
    // Counts before comparing, so a line of exactly MaxLineWidth passes. A byte is one column, as
    // in code page 437.
    if (++column > MaxLineWidth) {
      return TStatus::Fail("line " + std::to_string(rows) + " is longer than " +
                           std::to_string(MaxLineWidth) + " characters");
    }
  }
  if (rows > MaxRows) {
    return TStatus::Fail("record too long: " + std::to_string(rows) + " rows (at most " +
                         std::to_string(MaxRows) + ")");
  }
  if (record.size() > MaxRecordBytes) {
    return TStatus::Fail("record too long: " + std::to_string(record.size()) + " bytes (at most " +
                         std::to_string(MaxRecordBytes) + ")");
  }
  return TStatus::Ok();
}

// Builds the wrapped text, an empty row and the reference, with no line end after it:
// "A\r\n\r\nJohn 3:16" has three rows. The text can thus take at most MaxRows - 2 lines.
TStatus LayoutRecord(const TVerse& verse, std::string& record) {
  const std::string reference = Trim(verse.Reference);
  const std::string who = reference.empty() ? std::string("(no reference)") : ShownRecordText(reference);
  if (reference.empty()) return TStatus::Fail("verse without a reference");
  // Trim leaves breaks inside the reference, and CheckRecord would accept a CR LF there as one
  // more row.
  if (reference.find_first_of("\r\n") != std::string::npos) {
    return TStatus::Fail(who + ": the reference must be one line");
  }
  std::vector<std::string> lines;
  if (TStatus s = WrapText(verse.Text, MaxLineWidth, lines); !s.Succeeded) {
    return TStatus::Fail(who + ": " + s.Error);
  }
  if (lines.empty()) return TStatus::Fail(who + ": no text");
  record.clear();
  for (const std::string& line : lines) record += line + "\r\n";
  record += "\r\n" + reference;
  // Also catches what wrapping does not look at: a reference that is too wide, too many rows, and
  // characters that a record may not hold.
  if (TStatus s = CheckRecord(record); !s.Succeeded) return TStatus::Fail(who + ": " + s.Error);
  return TStatus::Ok();
}

// Stores the records in order, each followed by the terminator. After a failure, file may hold the
// records encoded before the one at fault.
TStatus EncodeFile(const std::vector<std::string>& records, std::string& file) {
  file.clear();
  for (const std::string& record : records) {
    if (record.find(VerseRecordTerminator) != std::string::npos) {
      return TStatus::Fail("a record holds a \"$\"");
    }
    if (record.find('\0') != std::string::npos) {
      return TStatus::Fail("a record holds a character 0, which cannot be stored");
    }
    // The 1 is the terminator: with 90 bytes in file, a record of 9 needs room for 100.
    if (file.size() + record.size() + 1 > MaxFileBytes) {
      // Adds up all the records, including those not yet reached, so that the message tells how
      // far over the limit the whole set is.
      const std::size_t total = [&] {
        std::size_t n = 0;
        for (const std::string& r : records) n += r.size() + 1;
        return n;
      }();
      // LayoutRecord puts the reference after the last LF, so this names the verse; a record
      // without an LF is shown whole.
      const std::size_t cut = record.rfind('\n');
      const std::string last = cut == std::string::npos ? record : record.substr(cut + 1);
      // The distance from the first element is the index of this record, and so the number of
      // records before it. This needs the loop variable to be a reference, not a copy.
      const std::size_t fit = static_cast<std::size_t>(&record - records.data());
      return TStatus::Fail("data file too large: " + std::to_string(total) + " bytes (at most " +
                           std::to_string(MaxFileBytes) + "); the limit is passed at " +
                           ShownRecordText(last) + ": " + std::to_string(fit) + " of the " +
                           std::to_string(records.size()) + " verses fit");
    }
    for (char c : record) file += static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c)));
    // The terminator is encoded like the text, which is why DecodeFile decodes a byte before
    // comparing it.
    file += static_cast<char>(EncodeByte(static_cast<std::uint8_t>(VerseRecordTerminator)));
  }
  return TStatus::Ok();
}

// An empty file gives no records and succeeds, and two terminators in a row give an empty record.
// When bytes are left over at the end, the records before them stay in records.
TStatus DecodeFile(std::string_view file, std::vector<std::string>& records) {
  records.clear();
  std::string current;
  for (char stored : file) {
    const std::uint8_t b = DecodeStoredByte(static_cast<std::uint8_t>(stored));
    if (b == static_cast<std::uint8_t>(VerseRecordTerminator)) {
      records.push_back(std::move(current));
      // A string that was moved from has no certain contents, so it is cleared before the next
      // record.
      current.clear();
    } else {
      current += static_cast<char>(b);
    }
  }
  if (!current.empty()) {
    return TStatus::Fail(std::to_string(current.size()) + " bytes after the last record have no terminator");
  }
  return TStatus::Ok();
}

// Leaves out the empty row inside a record and puts one empty line between records. ParseVerseText
// ends a verse at an empty line, so a row kept inside would part the text from its reference.
std::string FormatListing(const std::vector<std::string>& records) {
  std::string out;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (r > 0) out += '\n';
    for (const std::string& line : SplitLines(records[r])) {
      if (!line.empty()) out += line + '\n';
    }
  }
  return out;
}

// Empty lines divide the text into blocks, and the last line of a block is the reference: "A",
// "B", "John 1:1" gives the text "A B". Verses before a faulty block stay in verses.
TStatus ParseVerseText(std::string_view text, std::vector<TVerse>& verses) {
  verses.clear();
  std::vector<std::string> block;
  std::size_t blockLine = 0, lineNo = 0;
  auto flush = [&]() -> TStatus {
    // Makes several empty lines in a row, or empty lines at the start, harmless.
    if (block.empty()) return TStatus::Ok();
    if (block.size() < 2) {
      return TStatus::Fail("line " + std::to_string(blockLine) + ": " + ShownRecordText(block[0]) +
                           ": a verse needs its text and then its reference on the last line");
    }
    TVerse v;
    v.Reference = Trim(block.back());
    for (std::size_t i = 0; i + 1 < block.size(); ++i) {
      if (i > 0) v.Text += ' ';
      v.Text += block[i];
    }
    verses.push_back(std::move(v));
    block.clear();
    return TStatus::Ok();
  };
  for (const std::string& line : SplitLines(text)) {
    ++lineNo;
    if (Trim(line).empty()) {
      if (TStatus s = flush(); !s.Succeeded) return s;
      continue;
    }
    // Keeps the first line of the block for the error message, as the fault shows only at its end.
    if (block.empty()) blockLine = lineNo;
    block.push_back(line);
  }
  // The last block need not be followed by an empty line.
  return flush();
}

TLocaleText ListingInLocale(std::string_view cp437, const dos::TLocaleCharset& charset) {
  TLocaleText shown;
  for (const char b : cp437) {
    const auto c = static_cast<unsigned char>(b);
    // Code 10 is a line end here and is not offered to the charset as a character.
    if (c == '\n') {
      shown.Text += '\n';
    } else if (!dos::AppendInCharset(shown.Text, c, charset)) {
      shown.Text += dos::AsciiForm(c);
      // Counts characters written in their ASCII form, so that a caller can tell how much was
      // changed.
      ++shown.Replacements;
    }
  }
  return shown;
}

TLocaleText ConfTextInLocale(std::string_view text, bool latin1, const dos::TLocaleCharset& charset) {
  // Read as SWORD reads a Latin-1 conf; a control code among it is escaped below.
  std::string utf8;
  if (latin1) {
    utf8 = Latin1ToUtf8(text);
    // text now views utf8, which is declared outside this block so that it lives as long as the
    // view.
    text = utf8;
  }
  TLocaleText shown;
  shown.Text = dos::EscapedControls(text);
  if (charset.Utf8) return shown;
  const std::string escaped = std::move(shown.Text);
  shown.Text.clear();
  for (std::size_t i = 0; i < escaped.size();) {
    const std::size_t start = i;
    char32_t u = 0;
    dos::DecodeUtf8(escaped, i, u);
    if (u < 0x80) {
      shown.Text += static_cast<char>(u);
      continue;
    }
    // The position in High gives the byte: index 0x69 stands for 0xE9. Entries of zero cannot
    // match, since u is at least 0x80 here.
    const auto* own = std::find(std::begin(charset.High), std::end(charset.High), u);
    if (own != std::end(charset.High)) {
      shown.Text += static_cast<char>(0x80 + (own - std::begin(charset.High)));
      continue;
    }
    // What the codeset lacks goes by way of code page 437, as a listing's text does.
    const TCp437Text cp437 = ToCp437(escaped.substr(start, i - start));
    const TLocaleText nearest = ListingInLocale(cp437.Text, charset);
    shown.Text += nearest.Text;
    // Either step can replace something, so both counts are added.
    shown.Replacements += cp437.Replacements + nearest.Replacements;
  }
  return shown;
}

// Tries UTF-8 first, then the multibyte forms, then the 8-bit codeset. The order matters, as bytes
// that form valid UTF-8 may also all have characters in an 8-bit codeset.
TCp437Text TextAsCp437(std::string_view text, const dos::TLocaleCharset& charset) {
  const bool utf8 = IsUtf8(text);
  std::u32string multibyte;
  const bool listing = !utf8 && ReadAsMultibyteListing(text, charset, multibyte);
  // Text that fits none of the three readings is taken to be in code page 437 already and is
  // returned unchanged.
  if (!utf8 && !listing && !IsInCodeset(text, charset)) return {std::string(text), 0};
  TCp437Text result;
  auto add = [&result](char32_t u) {
    unsigned char c = 0;
    // The codes that a listing writes come back as themselves; what CP437 lacks, and
    // the pictures of its control codes, go the way of a module's text.
    if (u < 0x80 || (dos::UnicodeToCp437(u, c) && c >= 0x20 && c != 0x7F)) {
      result.Text += u < 0x80 ? static_cast<char>(u) : static_cast<char>(c);
      return;
    }
    std::string one;
    dos::AppendUtf8(one, u);
    const TCp437Text nearest = ToCp437(one);
    result.Text += nearest.Text;
    result.Replacements += nearest.Replacements;
  };
  if (listing) {
    for (const char32_t u : multibyte) add(u);
    return result;
  }
  // Drops the byte order mark, which would otherwise be converted as a character of the text.
  if (utf8 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  for (std::size_t i = 0; i < text.size();) {
    if (!utf8) {
      const auto b = static_cast<unsigned char>(text[i++]);
      // High has a character for this byte, because IsInCodeset has looked at all of them.
      add(b < 0x80 ? b : charset.High[b - 0x80]);
      continue;
    }
    char32_t u = 0;
    dos::DecodeUtf8(text, i, u);
    add(u);
  }
  return result;
}

// Splits at the last blank, so book names may hold blanks: "1  John 4:7-8" gives the book "1
// John", chapter 4 and verses 7 to 8. After a failure past the first check, ref may be partly
// filled.
TStatus ParseReference(std::string_view line, TReference& ref) {
  const std::string normal = Collapse(line);
  const std::string who = ShownText(normal);
  const std::size_t space = normal.rfind(' ');
  if (space == std::string::npos) {
    return TStatus::Fail(who + ": a reference is \"Book C:V\" or \"Book C:V-W\"");
  }
  ref = TReference{};
  ref.Text = normal;
  ref.Book = normal.substr(0, space);
  for (char c : ref.Book) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ') {
      return TStatus::Fail(who + ": unexpected character in the book name");
    }
  }
  const std::string place = normal.substr(space + 1);
  const std::size_t colon = place.find(':');
  if (colon == std::string::npos || !ParseNumber(place.substr(0, colon), ref.Chapter)) {
    return TStatus::Fail(who + ": expected chapter:verse after the book name");
  }
  const std::string verses = place.substr(colon + 1);
  const std::size_t dash = verses.find('-');
  // Without a dash, substr takes the rest of the string. A second colon fails here as not a digit.
  if (!ParseNumber(verses.substr(0, dash), ref.FirstVerse)) {
    return TStatus::Fail(who + ": bad verse number");
  }
  // A single verse is a range of one. "5-5" is accepted too, but "5-3" is not, and "1-2-3" fails
  // because "2-3" is not a number.
  ref.LastVerse = ref.FirstVerse;
  if (dash != std::string::npos &&
      (!ParseNumber(verses.substr(dash + 1), ref.LastVerse) || ref.LastVerse < ref.FirstVerse)) {
    return TStatus::Fail(who + ": bad verse range");
  }
  return TStatus::Ok();
}

TStatus ParseReferenceList(std::string_view text, std::vector<TReference>& refs) {
  refs.clear();
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::set<std::string> seen;
  std::size_t lineNo = 0;
  for (const std::string& line : SplitLines(text)) {
    // Comments and empty lines are counted too, so the number matches the line in the text.
    ++lineNo;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    TReference ref;
    if (TStatus s = ParseReference(t, ref); !s.Succeeded) {
      return TStatus::Fail("line " + std::to_string(lineNo) + ": " + s.Error);
    }
    // Compares the text with its blanks collapsed, so extra blanks do not hide a repeat; "John
    // 3:16" and "John 3:16-16" still count as different.
    if (!seen.insert(ref.Text).second) {
      return TStatus::Fail("line " + std::to_string(lineNo) + ": " + Quoted(ref.Text) + " is listed twice");
    }
    refs.push_back(std::move(ref));
  }
  return TStatus::Ok();
}

// Joins the parts without blanks: book "1 John", chapter 4, verses 7 to 8 give "1John4:7-8". A
// range of one verse is written without a dash.
std::string BibleQuery(const TReference& ref) {
  std::string q;
  for (char c : ref.Book) {
    if (c != ' ') q += c;
  }
  q += std::to_string(ref.Chapter) + ":" + std::to_string(ref.FirstVerse);
  if (ref.LastVerse != ref.FirstVerse) q += "-" + std::to_string(ref.LastVerse);
  return q;
}

// Expects one line for each verse, with its place up to the first blank and then its text, and
// joins the texts with blanks. After a failure, text may hold the verses accepted so far.
TStatus ParseBibleOutput(const TReference& ref, std::string_view output, std::string& text) {
  const std::string who = Quoted(ref.Text);
  // The place in a line ends at the first blank and so has none itself; the book name is compared
  // without them too.
  std::string book;
  for (char c : ref.Book) {
    if (c != ' ') book += c;
  }
  text.clear();
  int expected = ref.FirstVerse;
  for (const std::string& raw : SplitLines(output)) {
    const std::string line = Trim(raw);
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    const std::string head = line.substr(0, space);
    const std::size_t colon = head.find(':');
    int chapter = 0, verse = 0;
    // Walks back from the colon over the chapter's digits, which leaves the book in front:
    // "1Jo4:7" parts into "1Jo" and 4. The digit that begins the book is kept, as the letters stop
    // the walk.
    std::size_t digits = colon == std::string::npos ? 0 : colon;
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(head[digits - 1]))) --digits;
    if (space == std::string::npos || colon == std::string::npos || digits == 0 ||
        !ParseNumber(head.substr(digits, colon - digits), chapter) ||
        !ParseNumber(head.substr(colon + 1), verse) || !IsAbbreviationOf(head.substr(0, digits), book)) {
      return TStatus::Fail(who + ": reference not found (bible said: " + Quoted(line) + ")");
    }
    // Verses must come in order from the first, so one that is skipped, repeated or past the range
    // is an error.
    if (chapter != ref.Chapter || verse != expected || verse > ref.LastVerse) {
      return TStatus::Fail(who + ": reference not found (bible gave " + head + " instead)");
    }
    const std::string verseText = Trim(line.substr(space + 1));
    for (char c : verseText) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u > 126) {
        return TStatus::Fail(who + ": the text is not plain ASCII (character " + std::to_string(u) + ")");
      }
    }
    if (!text.empty()) text += ' ';
    text += verseText;
    ++expected;
  }
  // Finds output that stops early: for verses 7 to 8, a lone verse 7 leaves expected at 8, not 9.
  // Empty output fails here as well.
  if (expected != ref.LastVerse + 1) return TStatus::Fail(who + ": reference not found");
  return TStatus::Ok();
}

TStatus ReadFile(const std::string& path, std::string& contents, std::size_t most, std::string_view what) {
  // Binary mode keeps each byte as stored, which the encoded data needs. The pointer closes the
  // file on every return, and does not call fclose when the open failed.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!f) return TStatus::Fail("cannot open " + ShownPath(path));
  contents.clear();
  char buf[4096];
  std::size_t n;
  // Stops once the limit is passed, so a huge file is not read whole; a file of exactly most bytes
  // is still accepted.
  while (contents.size() <= most && (n = std::fread(buf, 1, sizeof buf, f.get())) > 0)
    contents.append(buf, n);
  // fread returns 0 both at the end and on an error, and only ferror tells them apart.
  if (std::ferror(f.get())) return TStatus::Fail("cannot read " + ShownPath(path));
  if (contents.size() > most) {
    contents.clear();
    return TStatus::Fail(ShownPath(path) + " is larger than " + std::to_string(most) +
                         " bytes, the most that " + std::string(what) + " holds");
  }
  return TStatus::Ok();
}

TStatus WriteFile(const std::string& path, std::string_view contents) {
  // ReplaceOutputFile returns the reason for a failure, and an empty string on success.
  if (const std::string why = tools::ReplaceOutputFile(path, contents); !why.empty())
    return TStatus::Fail("cannot write " + ShownPath(path) + ": " + why);
  return TStatus::Ok();
}

}  // namespace versedata
