#pragma once
// The text of a verse as a Bible module stores it, made into what a record holds:
// markup taken off without joining or splitting words, and the characters that code
// page 437 lacks replaced by their nearest ones.
//
// Nothing here needs the SWORD library: the module reader hands over an entry as it
// is stored (its markup and UTF-8 text), and these functions do the rest.
#include <cstddef>
#include <string>
#include <string_view>

namespace versedata {

// Whether two names are the same but for the case of their ASCII letters, as a
// module's names and markup are compared, and file names on a DOS drive.
bool EqualNoCase(std::string_view a, std::string_view b);

// How a module marks its text up (its "SourceType").
enum class TMarkup { Plain, Osis, Thml, Gbf };

// The markup named by a module's SourceType; anything unknown counts as plain text.
TMarkup MarkupOfSourceType(std::string_view sourceType);

// The words of an entry, UTF-8, with blanks collapsed and trimmed. Notes, headings,
// variant readings and Strong's numbers are left out; the elements that separate
// lines, line groups, paragraphs and divisions separate words; a note between two
// words counts as a blank, but not before punctuation. Character references
// (&amp;, &#233;, &#x2019;) are decoded. Inline elements (words, quotations,
// added words) join their neighbours as they stand.
//
// The entry of a book's last verse can carry what follows the book (a glossary, the
// next part's front matter), and any entry what stands before the verse: the verse
// ends where its book ends, and divisions that are not the text itself
// (introductions, glossaries, prefaces and the like, the pre-verse headings) are left
// out wherever they stand.
std::string PlainTextOfEntry(std::string_view entry, TMarkup markup);

// Whether an entry holds any text besides its markup. One that does and has no words
// holds only notes and headings (a verse the translators left out and say so); one
// that does not is markup alone, as where a module's versification has a verse that
// its text numbers elsewhere.
bool HoldsText(std::string_view entry, TMarkup markup);

// A module's entry stored as Latin-1 (a conf's Encoding=Latin-1, and SWORD's reading
// of a conf that names none) as UTF-8. The codes 0x80 to 0x9F, control codes in
// Latin-1 proper, are read as Windows-1252 has them (quotation marks, dashes), as
// SWORD reads them: such modules were made on systems that wrote them so.
std::string Latin1ToUtf8(std::string_view latin1);

// UTF-8 text as code page 437, and how many characters had to be replaced. Letters
// counts the letters of the text, of any script, and LettersWithoutForm those of them
// that came out as "?" (a byte of malformed UTF-8 counts as one): a text written
// in a script that code page 437 lacks has most of its letters there.
struct TCp437Text {
  std::string Text;
  std::size_t Replacements = 0;
  std::size_t Letters = 0;
  std::size_t LettersWithoutForm = 0;
};

// Every character that code page 437 holds is kept (control characters, C1's
// included, become blanks); an accented letter that it lacks becomes its nearest
// letter (Á -> A, ő -> ö when CP437 has it, else o), typographic quotation marks,
// dashes and the ellipsis their plain forms, other spaces a blank, and invisible marks
// (soft hyphen, zero-width and direction marks, combining accents after a letter) are
// dropped. Anything else, and malformed UTF-8, becomes "?". Each such character
// counts as a replacement.
TCp437Text ToCp437(std::string_view utf8);

}  // namespace versedata
