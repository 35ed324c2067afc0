// The text of a Bible module's entries: markup taken off without joining or splitting
// words, and characters that code page 437 lacks replaced. The entries are those of
// the World English Bible (engWEB2015eb) and the Reina-Valera 1909 (spaRV1909eb) as
// SWORD stores them, shortened where the rest adds nothing.
#include <gtest/gtest.h>

#include <string>

#include "versedata/module_text.h"

using namespace versedata;

namespace {

// An entry, and the words that PlainTextOfEntry makes of it.
struct TEntryCase {
  // Printed when the comparison fails. The entries are long and much alike, so this is what tells
  // which case went wrong.
  const char* What;
  // The entry as stored, tags included. Characters outside ASCII are written as their UTF-8 bytes.
  std::string Entry;
  // Decides how the same bytes are read: "<b>" is text under Plain but a tag under Osis.
  TMarkup Markup;
  // Compared byte for byte, so it also fixes the blanks: none at either end, and a single one
  // where the entry has several blanks or a line end.
  std::string Text;
};

// Whether a removed tag leaves a blank depends on what stands on both sides. A note between "God"
// and "created" gives "God created", but the same note before a full stop gives "God." and not
// "God .". Added words that touch the word after them get blanks, as in "que la tengan"; added
// words that touch only the word before are its ending, as in "mirándolos".
TEST(ModuleText, MarkupComesOffWithoutJoiningOrSplittingWords) {
  // Some cases guard against a simpler reading of the tags. Ending a note at the first "</note>"
  // would leave " c" behind in the nested one. Unknown or zero references such as "&bogus;" and
  // "&#0;" stay as written, and a "<" that no ">" follows is text. An empty marker on a quotation
  // adds nothing, while a filled one becomes part of the text.
  const TEntryCase cases[] = {
      {"a note in the place of a blank (Genesis 1:1, WEB)",
       "<w lemma=\"strong:H0430\">In</w> <w lemma=\"strong:H0853\">the</w> <w "
       "lemma=\"strong:H7225\">beginning</w>, "
       "<w lemma=\"strong:H0430\">God</w><note placement=\"foot\"><reference type=\"annotateRef\">1:1 "
       "</reference>"
       "The Hebrew word rendered \xE2\x80\x9CGod\xE2\x80\x9D is "
       "\xE2\x80\x9C\xD7\x90\xD7\xB1\xD7\x9C\xE2\x80\x9D "
       "(Elohim).</note><w lemma=\"strong:H1254\">created</w> <w lemma=\"strong:H0853\">the</w> "
       "<w lemma=\"strong:H8064\">heavens</w>.",
       TMarkup::Osis, "In the beginning, God created the heavens."},
      {"a note between quotations (John 3:16, WEB)",
       "<q marker=\"\" who=\"Jesus\"><w lemma=\"strong:G0846\">his</w> <w lemma=\"strong:G3439\">only</w> "
       "born</q>"
       "<note placement=\"foot\">The phrase \xE2\x80\x9Conly born\xE2\x80\x9D</note><q marker=\"\" "
       "who=\"Jesus\">"
       "<w lemma=\"strong:G5207\">Son</w>, <w lemma=\"strong:G2443\">that</w> </q>",
       TMarkup::Osis, "his only born Son, that"},
      {"a note after a comma (Jude 1:1, WEB)",
       "<w lemma=\"strong:G2455\">Jude</w>,<note placement=\"foot\"><reference type=\"annotateRef\">1:1 "
       "</reference>or, Judah</note><w lemma=\"strong:G2532\">a</w> <w lemma=\"strong:G1401\">servant</w>",
       TMarkup::Osis, "Jude, a servant"},
      {"a note before a full stop", "<w>God</w><note>a note</note>.", TMarkup::Osis, "God."},
      {"a note inside a note", "one<note>a <note>b</note> c</note> two", TMarkup::Osis, "one two"},
      {"a heading and poetry lines (Psalm 23:1, WEB)",
       "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv5154\"/><title canonical=\"true\" "
       "type=\"psalm\">"
       "A Psalm by David.</title> <lg sID=\"gen8524\"/> <l level=\"1\" sID=\"gen8525\"/><div "
       "type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv5154\"/><w lemma=\"strong:H3068\">Yahweh</w> "
       "<w lemma=\"strong:H7462\">shepherd</w>;<l eID=\"gen8525\" level=\"1\"/><l level=\"2\" "
       "sID=\"gen8526\"/>"
       "<w lemma=\"strong:H3068\">I</w> <w lemma=\"strong:H3808\">nothing</w>. <l eID=\"gen8526\" "
       "level=\"2\"/>",
       TMarkup::Osis, "Yahweh shepherd; I nothing."},
      {"Strong's numbers of several words (Matthew 28:19, RV 1909)",
       "<w lemma=\"strong:G0907 G0846\">bautiz\xC3\xA1ndolos</w> <w lemma=\"strong:G1519\">en</w>",
       TMarkup::Osis, "bautiz\xC3\xA1ndolos en"},
      {"added words touching both sides (John 10:10, RV 1909)",
       "<w lemma=\"strong:G2443\">que</w><transChange type=\"added\">la</transChange>"
       "<w lemma=\"strong:G2192\">tengan</w>",
       TMarkup::Osis, "que la tengan"},
      {"added words touching the word after (Romans 16:27, RV 1909)",
       "Romanos, <transChange type=\"added\">enviada</transChange><w lemma=\"strong:G1223\">por</w>"
       "<transChange type=\"added\">medio de</transChange><w lemma=\"strong:G5402\">Febe</w>,",
       TMarkup::Osis, "Romanos, enviada por medio de Febe,"},
      {"added words ending the word before (Matthew 19:26, RV 1909)",
       "<w lemma=\"strong:G1689\">mir\xC3\xA1ndo</w><transChange type=\"added\">los</transChange> "
       "<w lemma=\"strong:G2424\">Jes\xC3\xBAs</w>",
       TMarkup::Osis, "mir\xC3\xA1ndolos Jes\xC3\xBAs"},
      {"character references", "Tom &amp; Jerry&#8217;s &#x201C;&lt;x&gt;&#x201D; &bogus; &#0;",
       TMarkup::Osis, "Tom & Jerry\xE2\x80\x99s \xE2\x80\x9C<x>\xE2\x80\x9D &bogus; &#0;"},
      {"a marker of a quotation", "<q marker=\"&#x201C;\">Come</q>", TMarkup::Osis,
       "\xE2\x80\x9C"
       "Come"},
      {"a variant reading", "the <app><rdg>other</rdg></app>word", TMarkup::Osis, "the word"},
      {"a tag that never ends", "a < b", TMarkup::Osis, "a < b"},
      {"ThML",
       "In the<note>n</note> beginning<sync type=\"Strongs\" value=\"H7225\"/> God<scripRef>Joh "
       "1:1</scripRef>",
       TMarkup::Thml, "In the beginning God"},
      {"GBF", "In the beginning<WH7225> God<RF>a note<Rf> created<WH1254><CM>And", TMarkup::Gbf,
       "In the beginning God created And"},
      {"GBF heading", "<TS>Creation<Ts>In the beginning", TMarkup::Gbf, "In the beginning"},
      {"plain text keeps what looks like markup", "  a <b>  c\n d ", TMarkup::Plain, "a <b> c d"},
  };
  // EXPECT rather than ASSERT, so one wrong entry does not hide the results of those after it.
  for (const TEntryCase& c : cases) EXPECT_EQ(PlainTextOfEntry(c.Entry, c.Markup), c.Text) << c.What;
}

// A division is written either as an element, with its own closing tag, or as a pair of empty tags
// where sID begins and eID ends it. Only the second form names its type at the end. So an eID of
// type "book" or "bookGroup" can cut off what follows, while a bare "</div>" cannot and the text
// goes on after it.
TEST(ModuleText, TheVerseEndsWithItsBookAndWhatStandsAroundTheTextIsLeftOut) {
  // Left-out divisions nest, so leaving out must last until the outermost one ends. In the
  // introduction written as elements, three divisions open and only the third "</div>" brings the
  // text back; stopping at the first would let " book" through. An end whose beginning is not in
  // the entry leaves nothing out and only parts the words: "one" and "two" become "one two". A
  // beginning without an end leaves out the rest of the entry.
  const TEntryCase cases[] = {
      {"a glossary after the book's end (Revelation 22:21, WEB)",
       "saints. Amen.  <chapter eID=\"Rev.22\"/><div eID=\"gen35836\" type=\"x-p\"/> <div canonical=\"true\" "
       "eID=\"gen35575\" osisID=\"Rev\" type=\"book\"/> <div sID=\"gen35837\" type=\"glossary\"/> "
       "<title>Glossary</title> <list><item><seg type=\"keyword\">Abba</seg> Abba is father.</item></list>",
       TMarkup::Osis, "saints. Amen."},
      {"what follows the end of a group of books", "Amen. <div eID=\"nt\" type=\"bookGroup\"/> Appendix",
       TMarkup::Osis, "Amen."},
      {"the end of a book as an element is not told from a paragraph's",
       "Amen.</div> <div type=\"x-p\">more</div>", TMarkup::Osis, "Amen. more"},
      {"text after a chapter's end (Greek Esther 6:14, WEB)",
       "fear.]  <chapter eID=\"EsthGr.4\"/><div eID=\"gen5602\" type=\"x-p\"/> While they were speaking",
       TMarkup::Osis, "fear.] While they were speaking"},
      {"a speaker before the verse (Song of Solomon 1:2, WEB)",
       "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv8242\"/><speaker>Beloved</speaker> <lg "
       "sID=\"gen15617\"/><div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv8242\"/>Let him kiss me",
       TMarkup::Osis, "Let him kiss me"},
      {"the next verse's headings, begun at the end of this one (Ezekiel 6:14, WEB)",
       "I am Yahweh.\xE2\x80\x99\xE2\x80\x9D  <div type=\"x-milestone\" subType=\"x-preverse\" "
       "sID=\"pv11843\"/><lb type=\"x-p\"/> <chapter eID=\"Ezek.6\"/>",
       TMarkup::Osis, "I am Yahweh.\xE2\x80\x99\xE2\x80\x9D"},
      {"the end of a division begun in an earlier entry is a blank",
       "one<div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv1\"/>two", TMarkup::Osis, "one two"},
      {"front matter and an introduction as milestones, nested (Genesis, WEB)",
       "<div sID=\"gen2\" type=\"front\"/> <title>Preface</title> <div sID=\"gen3\" type=\"introduction\"/> "
       "<div sID=\"gen4\" type=\"x-p\"/> The Holy Bible is a collection.<div eID=\"gen4\" type=\"x-p\"/> "
       "<div eID=\"gen3\" type=\"introduction\"/><div eID=\"gen2\" type=\"front\"/>In the beginning",
       TMarkup::Osis, "In the beginning"},
      {"an introduction as an element, divisions inside it",
       "<div type=\"introduction\"><div type=\"x-p\">About <div>the</div> book</div></div>In the beginning",
       TMarkup::Osis, "In the beginning"},
      {"a division of the module's own that is no paragraph",
       "<div type=\"x-cover\" sID=\"c1\"/>Cover<div type=\"x-cover\" eID=\"c1\"/>Text", TMarkup::Osis,
       "Text"},
      {"paragraphs and milestones hold the text",
       "<div type=\"x-p\" sID=\"p1\"/>one<div type=\"x-milestone\" sID=\"m1\"/>two<div type=\"x-milestone\" "
       "eID=\"m1\"/><div type=\"paragraph\">three</div><div type=\"section\">four</div>",
       TMarkup::Osis, "one two three four"},
      {"a left-out division that never ends", "text <div type=\"glossary\" sID=\"g\"/>the glossary",
       TMarkup::Osis, "text"},
      {"ThML: an introduction", "<div1 type=\"Introduction\">About the book</div1>In the beginning",
       TMarkup::Thml, "In the beginning"},
      {"ThML: a book's division", "<div1 type=\"Book\">In the beginning</div1>", TMarkup::Thml,
       "In the beginning"},
  };
  // The blanks before the cut go as well: "Amen. " followed by the end of a group of books must
  // come out as "Amen.".
  for (const TEntryCase& c : cases) EXPECT_EQ(PlainTextOfEntry(c.Entry, c.Markup), c.Text) << c.What;
}

// HoldsText asks something else than whether PlainTextOfEntry gives an empty string. An entry that
// is only a note or a heading counts as holding text, although the plain text of a verse leaves
// both out.
TEST(ModuleText, AnEntryOfMarkupAloneHoldsNoText) {
  struct TCase {
    // Also serves as the label of a failure, since this table has no separate description.
    std::string Entry;
    // Matters most for "<b>", which under Plain is three characters of text.
    TMarkup Markup;
    // True as soon as something other than blanks, line ends and tags is there, wherever it
    // stands. The words inside "<note>" or between "<RF>" and "<Rf>" are enough.
    bool Text;
  };
  // The false cases are tags alone, tags among blanks and line ends, and the empty entry. A lone
  // "<", as in "a < b", must not make the rest of the entry look like one unfinished tag.
  const TCase cases[] = {
      {"<chapter eID=\"Hos.11\"/><div eID=\"gen902\" type=\"x-p\"/>", TMarkup::Osis, false},
      {" \r\n<l eID=\"x\"/> ", TMarkup::Osis, false},
      {"<note>Verse 5 is omitted by the best authorities.</note>", TMarkup::Osis, true},
      {"<title>A Psalm</title>", TMarkup::Osis, true},
      {"<RF>a note<Rf>", TMarkup::Gbf, true},
      {"<b>", TMarkup::Plain, true},
      {"a < b", TMarkup::Osis, true},
      {"", TMarkup::Plain, false},
  };
  // The whole answer is one bool, so the entry itself is printed to show which case failed.
  for (const TCase& c : cases) EXPECT_EQ(HoldsText(c.Entry, c.Markup), c.Text) << c.Entry;
}

// From A0 up a byte has the same number as its Unicode character and takes two bytes in UTF-8: FA
// becomes C3 BA. Bytes 80 to 9F are read as Windows-1252 instead, where 93 is the opening
// quotation mark U+201C and takes three bytes, E2 80 9C.
TEST(ModuleText, Latin1ComesAsUtf8WithWindowsCharactersForTheControlCodes) {
  struct TCase {
    // The input has one byte for each character. The expected result is longer wherever a byte is
    // above 7F.
    std::string Latin1, Utf8;
  };
  // The five bytes without a Windows-1252 character are all listed, since a table lookup that gave
  // zero or dropped them would go unnoticed elsewhere. The last case shows that tags pass through
  // unchanged, so the conversion can come before the markup is taken off.
  const TCase cases[] = {
      {"Jes\xFAs", "Jes\xC3\xBAs"},
      {"\xA0\xC0\xFF", "\xC2\xA0\xC3\x80\xC3\xBF"},
      // Quotation marks, dashes, the euro, and S with caron: Windows-1252's.
      {"\x93q\x94 \x91\x92 \x96\x97 \x80 \x8A\x9F",
       "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98\xE2\x80\x99 \xE2\x80\x93\xE2\x80\x94 \xE2\x82\xAC "
       "\xC5\xA0\xC5\xB8"},
      // Where Windows-1252 has nothing, the control code stays.
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"plain <w>ASCII</w>", "plain <w>ASCII</w>"},
  };
  // The label is the input in its single bytes, so a terminal set to UTF-8 may not show its
  // letters above 7F.
  for (const TCase& c : cases) EXPECT_EQ(Latin1ToUtf8(c.Latin1), c.Utf8) << c.Latin1;
}

// Letters counts letters only: the 30 of the first case leave out the digit, the blanks and the
// punctuation. A letter that has just a nearest form, such as "Á" turned into "A", still counts as
// having one, so this count differs from Replacements.
TEST(ModuleText, LettersWithoutAFormInCodePage437AreCounted) {
  struct TCase {
    // The UTF-8 text given to ToCp437, and the label when a count is wrong.
    std::string Utf8;
    // WithoutForm is a part of Letters, so it cannot be the larger of the two.
    std::size_t Letters, WithoutForm;
  };
  // Combining marks are not letters: the first Hebrew word is 11 characters, of which 5 are
  // points, leaving 6 letters. A byte that is no valid UTF-8 counts in both numbers, so damaged
  // text does not pass for text that fits the code page.
  const TCase cases[] = {
      {"In the beginning, God created 2 things.", 30, 0},
      {"JEHOV\xC3\x81 \xC3\xB1 \xC5\x82", 8, 0},  // nearest forms are forms
      // Hebrew letters without their points and accents (Genesis 1:1, first word).
      {"\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA", 6, 6},
      {"\xD7\x90\xD6\xBE\xD7\x91\xD7\x83", 2, 2},          // maqaf and sof pasuq are punctuation
      {"\xCE\x93\xCE\x9B\xCE\xB1\xCE\xBB", 4, 2},          // Gamma and alpha are there, Lambda not
      {"\xD0\x98\xD0\xB8\xD1\x81\xD1\x83\xD1\x81", 5, 5},  // Cyrillic
      {"\xE4\xB8\x8A\xE5\xB8\x9D", 2, 2},                  // Chinese
      {"\xE2\x80\x9C\xE2\x80\x94\xE2\x82\xAC\xE2\x84\xA2 \xC2\xA7 \xC3\x97", 0, 0},  // punctuation, symbols
      {"\xC2\xAA\xC2\xB5\xC2\xBA", 3, 0},
      {"a\xFF", 2, 1},  // malformed UTF-8: a letter that was lost
      {"e\xCC\x81", 1, 0},
  };
  for (const TCase& c : cases) {
    // One conversion yields both counts, along with the text and the replacements that the last
    // test looks at.
    const TCp437Text t = ToCp437(c.Utf8);
    // Checked apart from the other count, so a failure shows whether a letter was not recognised
    // or only its form misjudged.
    EXPECT_EQ(t.Letters, c.Letters) << c.Utf8;
    EXPECT_EQ(t.LettersWithoutForm, c.WithoutForm) << c.Utf8;
  }
}

// The name is matched without regard to case. An empty or unknown name falls back to Plain, which
// removes nothing, so an entry of an unknown kind keeps all its characters.
TEST(ModuleText, SourceTypes) {
  EXPECT_EQ(MarkupOfSourceType("OSIS"), TMarkup::Osis);
  EXPECT_EQ(MarkupOfSourceType("osis"), TMarkup::Osis);
  EXPECT_EQ(MarkupOfSourceType("ThML"), TMarkup::Thml);
  EXPECT_EQ(MarkupOfSourceType("GBF"), TMarkup::Gbf);
  EXPECT_EQ(MarkupOfSourceType(""), TMarkup::Plain);
  // Not a name with a rule of its own: any name other than the three markups should end here.
  EXPECT_EQ(MarkupOfSourceType("Plaintext"), TMarkup::Plain);
}

// Replacements counts the characters of the input that were changed, not the bytes written for
// them. An ellipsis becomes three full stops but adds one, so "a—b–c…" gives 3. A character that
// is dropped, such as a soft hyphen or a combining accent, adds one too.
TEST(ModuleText, CharactersCodePage437LacksAreReplacedAndCounted) {
  struct TCase {
    // The expected side is in CP437, one byte for each character: "é" goes in as C3 A9 and comes
    // out as 82.
    std::string Utf8, Cp437;
    // Zero when each character has its own place in CP437. Control codes that become blanks, such
    // as the tab, are not counted either.
    std::size_t Replacements;
  };
  // Some literals are split after an escape because "\x" takes every hex digit that follows:
  // without the split, the "b" after "\x94" would become part of the number. In malformed UTF-8
  // each bad byte gives its own "?", so the three bytes of the overlong form give three.
  const TCase cases[] = {
      // Every letter of Spanish is there, capital É included.
      {"\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xB1\xC3\xBC\xC2\xBF\xC2\xA1\xC3\x89\xC3\x91",
       "\xA0\x82\xA1\xA2\xA3\xA4\x81\xA8\xAD\x90\xA5", 0},
      // Capital Á, Í, Ó and Ú are not.
      {"JEHOV\xC3\x81 \xC3\x8D \xC3\x93 \xC3\x9A", "JEHOVA I O U", 4},
      {"\xE2\x80\x9C"
       "can\xE2\x80\x99t\xE2\x80\x9D \xE2\x80\x98x\xE2\x80\x99",
       "\"can't\" 'x'", 5},
      {"a\xE2\x80\x94"
       "b\xE2\x80\x93"
       "c\xE2\x80\xA6",
       "a-b-c...", 3},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xC5\x93",
       "L\xA2"
       "dz o",
       3},
      {"a\xC2\xA0"
       "b\xC2\xAD"
       "c",
       "a bc", 2},
      {"e\xCC\x81", "e", 1},                // a combining accent goes, its letter stays
      {"\xE2\x80\xA2 \xC2\xA7", "* ?", 2},  // CP437 has them only among the control codes
      {"\xD7\x90", "?", 1},                 // Hebrew
      {"a\xFF"
       "b\xC3",
       "a?b?", 2},                 // malformed UTF-8
      {"\xE0\x80\x80", "???", 3},  // an overlong form
      {"tab\there", "tab here", 0},
      {"\xC2\xAB\xC2\xBB \xC3\x84\xC3\x85\xC3\x86", "\xAE\xAF \x8E\x8F\x92", 0},
      {"a\xC2\x85"
       "b\xC2\x9F",
       "a b ", 0},  // C1 control codes are control codes too
  };
  for (const TCase& c : cases) {
    const TCp437Text t = ToCp437(c.Utf8);
    // The text is compared first; a right text with a wrong count points to the counting alone.
    EXPECT_EQ(t.Text, c.Cp437) << c.Utf8;
    EXPECT_EQ(t.Replacements, c.Replacements) << c.Utf8;
  }
}

}  // namespace
