#include "versedata/module_text.h"

#include <array>
#include <cstdint>

#include "dos/cp437.h"

namespace versedata {
namespace {

// Where a note stood between words: a blank, unless punctuation follows.
constexpr char SoftBreak = '\x01';

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// &name; and &#N; / &#xH; as UTF-8; an unknown or malformed one stays as it is.
std::size_t DecodeReference(std::string_view s, std::size_t amp, std::string& out) {
  const std::size_t semi = s.find(';', amp);
  if (semi == std::string_view::npos || semi - amp > 10) {
    out += '&';
    return amp + 1;
  }
  const std::string_view name = s.substr(amp + 1, semi - amp - 1);
  static constexpr std::pair<std::string_view, char32_t> Named[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
  for (const auto& [n, u] : Named) {
    if (name == n) {
      dos::AppendUtf8(out, u);
      return semi + 1;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char32_t u = 0;
    bool ok = name.size() > (hex ? 2u : 1u);
    for (std::size_t k = hex ? 2 : 1; ok && k < name.size(); ++k) {
      const char c = LowerAscii(name[k]);
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (d < 0) ok = false;
      else u = u * (hex ? 16 : 10) + static_cast<char32_t>(d);
      if (u > 0x10FFFF) ok = false;
    }
    if (ok && u != 0 && !(u >= 0xD800 && u <= 0xDFFF)) {
      dos::AppendUtf8(out, u);
      return semi + 1;
    }
  }
  out += '&';
  return amp + 1;
}

struct TTag {
  std::string Name;
  bool Closing = false;      // </name>
  bool SelfClosing = false;  // <name/>, or a milestone (sID / eID)
  bool HasMarker = false;
  std::string Marker;
  std::string Type, SubType;
  bool Starts = false;  // the start of a milestoned element (sID), named StartId
  bool Ends = false;    // the end of one (eID), named EndId
  std::string StartId, EndId;
};

// The value of attribute `attr` in a tag's text, if it is there.
bool Attribute(std::string_view tag, std::string_view attr, std::string& value) {
  std::size_t pos = 0;
  while ((pos = tag.find(attr, pos)) != std::string_view::npos) {
    const bool startsWord = pos > 0 && IsSpace(tag[pos - 1]);
    std::size_t k = pos + attr.size();
    while (k < tag.size() && IsSpace(tag[k])) ++k;
    if (startsWord && k < tag.size() && tag[k] == '=') {
      ++k;
      while (k < tag.size() && IsSpace(tag[k])) ++k;
      if (k < tag.size() && (tag[k] == '"' || tag[k] == '\'')) {
        const std::size_t end = tag.find(tag[k], k + 1);
        if (end == std::string_view::npos) return false;
        value.clear();
        const std::string_view raw = tag.substr(k + 1, end - k - 1);
        for (std::size_t j = 0; j < raw.size();) {
          if (raw[j] == '&') j = DecodeReference(raw, j, value);
          else value += raw[j++];
        }
        return true;
      }
    }
    pos += attr.size();
  }
  return false;
}

TTag ParseTag(std::string_view inner) {
  TTag t;
  std::size_t k = 0;
  if (k < inner.size() && inner[k] == '/') {
    t.Closing = true;
    ++k;
  }
  while (k < inner.size() && !IsSpace(inner[k]) && inner[k] != '/') t.Name += inner[k++];
  t.SelfClosing = !inner.empty() && inner.back() == '/';
  t.Starts = Attribute(inner, "sID", t.StartId);
  t.Ends = Attribute(inner, "eID", t.EndId);
  if (t.Starts || t.Ends) t.SelfClosing = true;
  t.HasMarker = Attribute(inner, "marker", t.Marker);
  Attribute(inner, "type", t.Type);
  Attribute(inner, "subType", t.SubType);
  return t;
}

bool IsDivision(const TTag& t, TMarkup markup) {
  if (markup == TMarkup::Osis) return t.Name == "div";
  // ThML's divisions are div and div1 to div6.
  if (markup != TMarkup::Thml || t.Name.size() < 3 ||
      !EqualNoCase(std::string_view(t.Name).substr(0, 3), "div"))
    return false;
  return t.Name.size() == 3 || (t.Name.size() == 4 && t.Name[3] >= '1' && t.Name[3] <= '6');
}

// Divisions that stand around the text rather than being part of it: front and back
// matter, introductions, glossaries and the like, and what SWORD keeps before a verse
// (its headings, the speakers of a dialogue).
bool IsApartFromText(const TTag& t, TMarkup markup) {
  if (!IsDivision(t, markup)) return false;
  if (t.SubType == "x-preverse") return true;
  static constexpr std::string_view Apart =
      " acknowledgement afterword annotant appendix back bibliography colophon commentary concordance"
      " coverpage dedication devotional front gazetteer glossary imprimatur index introduction map"
      " outline preface publicationdata summary tableofcontents titlepage ";
  std::string type = " ";
  for (const char c : t.Type) type += IsSpace(c) ? '_' : LowerAscii(c);
  type += ' ';
  if (Apart.find(type) != std::string_view::npos) return true;
  // The types a module makes up itself ("x-..."): its paragraphs and milestones hold
  // the text; the rest are peripherals of its own.
  return t.Type.starts_with("x-") && t.Type != "x-p" && t.Type != "x-milestone";
}

// The end of the book, or of its group: anything after it in a verse's entry is
// matter that follows the book (a glossary, the next part's front matter).
bool EndsBook(const TTag& t, TMarkup markup) {
  return markup == TMarkup::Osis && t.Name == "div" && t.Ends && (t.Type == "book" || t.Type == "bookGroup");
}

// Elements whose content is not part of the verse's words.
bool IsLeftOut(const TTag& t, TMarkup markup) {
  switch (markup) {
    case TMarkup::Osis: return t.Name == "note" || t.Name == "title" || t.Name == "rdg" || t.Name == "figure";
    case TMarkup::Thml:
      return t.Name == "note" || t.Name == "scripRef" ||
             (t.Name.size() == 2 && LowerAscii(t.Name[0]) == 'h' && t.Name[1] >= '1' && t.Name[1] <= '6');
    case TMarkup::Gbf: return t.Name == "RF" || t.Name == "TS" || t.Name == "RX" || t.Name == "RB";
    case TMarkup::Plain: break;
  }
  return false;
}

// The tag that ends a left-out element.
bool EndsLeftOut(const TTag& t, const std::string& open, TMarkup markup) {
  if (markup == TMarkup::Gbf) {
    // <RF>...<Rf>: the end tag is the start tag with its second letter small.
    return !t.Closing && t.Name.size() == 2 && open.size() == 2 && t.Name[0] == open[0] &&
           t.Name[1] == static_cast<char>(open[1] - 'A' + 'a');
  }
  return t.Closing && t.Name == open;
}

// Elements that stand between words: lines, line groups, paragraphs, divisions.
bool SeparatesWords(const TTag& t, TMarkup markup) {
  static constexpr std::string_view Osis[] = {
      "l",    "lg",    "lb",      "p",     "div", "milestone", "br",     "cell",   "row",    "item",
      "list", "table", "chapter", "verse", "pb",  "head",      "closer", "salute", "speaker"};
  static constexpr std::string_view Gbf[] = {"CM", "CL", "CG", "CT"};
  if (markup == TMarkup::Gbf) {
    for (std::string_view n : Gbf) {
      if (t.Name == n) return true;
    }
    return false;
  }
  for (std::string_view n : Osis) {
    if (EqualNoCase(t.Name, n)) return true;
  }
  return false;
}

// Words the translators supplied, which the text does not hold.
bool IsAddedWords(const TTag& t, TMarkup markup) {
  switch (markup) {
    case TMarkup::Osis: return t.Name == "transChange";
    case TMarkup::Thml: return t.Name == "added";
    case TMarkup::Gbf:
    case TMarkup::Plain: break;
  }
  return false;
}

bool StartsWithClosingPunctuation(std::string_view s, std::size_t i);

// Whether the markup at `i`, a tag, is followed by a word right after it and the tags
// that follow it: "<w ...>word" touches, "<w ...> word" and "</w>" do not.
bool EndsWithWordStart(std::string_view s, std::size_t i) {
  while (i < s.size() && s[i] == '<') {
    const std::size_t end = s.find('>', i);
    if (end == std::string_view::npos) return false;
    // A closing tag or a separating element after the added words ends the word.
    if (i + 1 < s.size() && s[i + 1] == '/') return false;
    const TTag t = ParseTag(s.substr(i + 1, end - i - 1));
    if (t.SelfClosing || t.Name == "note") return false;
    i = end + 1;
  }
  return i < s.size() && !IsSpace(s[i]) && !StartsWithClosingPunctuation(s, i);
}

// Whether the UTF-8 text at `i` starts with punctuation that closes what comes before.
bool StartsWithClosingPunctuation(std::string_view s, std::size_t i) {
  static constexpr std::string_view Closing[] = {
      ".", ",", ";", ":", "!", "?", ")", "]", "\xE2\x80\x99", "\xE2\x80\x9D", "\xC2\xBB"};
  for (std::string_view c : Closing) {
    if (s.substr(i, c.size()) == c) return true;
  }
  return false;
}

bool EndsWithOpeningPunctuation(std::string_view s) {
  static constexpr std::string_view Opening[] = {"(",        "[",        "\xE2\x80\x98", "\xE2\x80\x9C",
                                                 "\xC2\xAB", "\xC2\xBF", "\xC2\xA1"};
  for (std::string_view c : Opening) {
    if (s.size() >= c.size() && s.substr(s.size() - c.size()) == c) return true;
  }
  return false;
}

// Runs of blanks to one blank, trimmed; a soft break becomes a blank only between a
// word and the next word.
std::string Collapse(std::string_view s) {
  std::string out;
  bool pendingBlank = false, pendingSoft = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (IsSpace(c)) {
      pendingBlank = true;
      continue;
    }
    if (c == SoftBreak) {
      pendingSoft = true;
      continue;
    }
    if (!out.empty()) {
      if (pendingBlank) {
        out += ' ';
      } else if (pendingSoft && !StartsWithClosingPunctuation(s, i) && !EndsWithOpeningPunctuation(out)) {
        out += ' ';
      }
    }
    pendingBlank = pendingSoft = false;
    out += c;
  }
  return out;
}

// Base letters of U+00C0 to U+017F, for the accented letters that code page 437 lacks.
constexpr std::string_view LatinBase =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
    "aaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUuUuWwYyYZzZzZzs";
static_assert(LatinBase.size() == 0x180 - 0xC0);

// The plain form of a character that code page 437 lacks, or empty when it is to be
// dropped; "?" when there is no near one.
std::string NearestForm(char32_t u) {
  if (u >= 0xC0 && u < 0x180) return std::string(1, LatinBase[u - 0xC0]);
  switch (u) {
    case 0x2018:
    case 0x2019:
    case 0x201A:
    case 0x201B:
    case 0x2032:
    case 0x02BC: return "'";
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0x201F:
    case 0x2033: return "\"";
    case 0x2010:
    case 0x2011:
    case 0x2012:
    case 0x2013:
    case 0x2014:
    case 0x2015:
    case 0x2212: return "-";
    case 0x2026: return "...";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x2022: return "*";
    case 0x00A0:
    case 0x202F:
    case 0x205F:
    case 0x3000: return " ";
    case 0x00AD:
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x200E:
    case 0x200F:
    case 0x2060:
    case 0xFEFF: return "";
    default: break;
  }
  if (u >= 0x2000 && u <= 0x200A) return " ";
  if (u >= 0x202A && u <= 0x202E) return "";
  if (u >= 0x0300 && u <= 0x036F) return "";  // a combining accent: its letter stays
  return "?";
}

// Whether a character is a letter of its script, or a sign that such a script writes
// as part of its letters: anything but blanks, digits, punctuation and symbols, and
// the combining marks that go with a letter before them.
bool IsLetter(char32_t u) {
  if (u < 0x80) return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  // Latin-1's signs (all but ª µ º), × and ÷; accents standing alone and combining
  // ones; the punctuation of Greek, Cyrillic, Armenian; Hebrew's points, accents and
  // punctuation; Arabic's signs, points, digits and punctuation; Devanagari's stops
  // and digits; combining marks; general punctuation and symbols; private use;
  // variation selectors and presentation forms of punctuation; the byte order mark;
  // full-width punctuation; specials; pictographs and tags.
  static constexpr std::pair<char32_t, char32_t> NotLetters[] = {
      {0x80, 0xA9},     {0xAB, 0xB4},     {0xB6, 0xB9},       {0xBB, 0xBF},       {0xD7, 0xD7},
      {0xF7, 0xF7},     {0x2B9, 0x36F},   {0x37E, 0x37E},     {0x384, 0x385},     {0x387, 0x387},
      {0x482, 0x489},   {0x55A, 0x55F},   {0x589, 0x58A},     {0x591, 0x5C7},     {0x5F3, 0x5F4},
      {0x600, 0x61F},   {0x64B, 0x66D},   {0x670, 0x670},     {0x6D4, 0x6D4},     {0x6D6, 0x6ED},
      {0x6F0, 0x6F9},   {0x964, 0x970},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x2000, 0x2BFF},
      {0x2E00, 0x2E7F}, {0x3000, 0x303F}, {0xE000, 0xF8FF},   {0xFE00, 0xFE6F},   {0xFEFF, 0xFEFF},
      {0xFF01, 0xFF20}, {0xFFF0, 0xFFFF}, {0x1F000, 0x1FBFF}, {0xE0000, 0x10FFFF}};
  for (const auto& [first, last] : NotLetters) {
    if (u >= first && u <= last) return false;
  }
  return true;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

TMarkup MarkupOfSourceType(std::string_view sourceType) {
  if (EqualNoCase(sourceType, "OSIS") || EqualNoCase(sourceType, "TEI")) return TMarkup::Osis;
  if (EqualNoCase(sourceType, "ThML")) return TMarkup::Thml;
  if (EqualNoCase(sourceType, "GBF")) return TMarkup::Gbf;
  return TMarkup::Plain;
}

std::string PlainTextOfEntry(std::string_view entry, TMarkup markup) {
  if (markup == TMarkup::Plain) return Collapse(entry);
  std::string out;
  std::string leftOut;                         // the element being left out, while inside one
  int depth = 0;                               // nesting of that element in itself
  std::size_t addedStart = std::string::npos;  // where added words began, touching the text before
  bool addedOpen = false;
  bool apart = false;   // inside a division apart from the text that is marked by milestones,
  std::string apartId;  // until the end that carries this id
  std::size_t i = 0;
  while (i < entry.size()) {
    const char c = entry[i];
    if (c == '<') {
      const std::size_t end = entry.find('>', i + 1);
      if (end != std::string_view::npos) {
        const TTag t = ParseTag(entry.substr(i + 1, end - i - 1));
        i = end + 1;
        if (EndsBook(t, markup)) break;
        if (apart) {
          if (t.Ends && t.EndId == apartId) {
            apart = false;
            out += ' ';
          }
          continue;
        }
        if (depth > 0) {
          if (EndsLeftOut(t, leftOut, markup)) {
            if (--depth == 0) {
              const bool heading = leftOut == "title" || leftOut == "TS" || IsDivision(t, markup);
              out += heading ? ' ' : SoftBreak;
            }
          } else if (!t.Closing && !t.SelfClosing && t.Name == leftOut && markup != TMarkup::Gbf) {
            ++depth;
          }
          continue;
        }
        if (!t.Closing && !t.SelfClosing && (IsLeftOut(t, markup) || IsApartFromText(t, markup))) {
          leftOut = t.Name;
          depth = 1;
          continue;
        }
        // A division's start as a milestone; its end, alone, is only a blank (its start
        // lay in an earlier entry).
        if (t.Starts && IsApartFromText(t, markup)) {
          apart = true;
          apartId = t.StartId;
          continue;
        }
        if (SeparatesWords(t, markup)) out += ' ';
        if (t.HasMarker && EqualNoCase(t.Name, "q")) out += t.Marker;
        // Words the translators added stand as a word of their own when the text
        // touches them on both sides ("que<added>la</added>tengan"), and end before a
        // word that touches them after ("<added>enviada</added>por"); touching the word
        // before only, they end it ("mirándo<added>los</added> Jesús").
        if (IsAddedWords(t, markup) && !t.SelfClosing) {
          const bool touches = !out.empty() && !IsSpace(out.back()) && out.back() != SoftBreak;
          if (!t.Closing) {
            addedStart = touches ? out.size() : std::string::npos;
            addedOpen = true;
          } else if (addedOpen) {
            const bool touchesAfter =
                i < entry.size() &&
                (entry[i] == '<' ? EndsWithWordStart(entry, i)
                                 : !IsSpace(entry[i]) && !StartsWithClosingPunctuation(entry, i));
            if (touchesAfter) {
              if (addedStart != std::string::npos) out.insert(addedStart, 1, ' ');
              out += ' ';
            }
            addedStart = std::string::npos;
            addedOpen = false;
          }
        }
        continue;
      }
    }
    if (depth > 0 || apart) {
      ++i;
      continue;
    }
    if (c == '&' && markup != TMarkup::Gbf) {
      i = DecodeReference(entry, i, out);
      continue;
    }
    out += c == SoftBreak ? ' ' : c;
    ++i;
  }
  return Collapse(out);
}

bool HoldsText(std::string_view entry, TMarkup markup) {
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (entry[i] == '<' && markup != TMarkup::Plain) {
      const std::size_t end = entry.find('>', i + 1);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    if (!IsSpace(entry[i])) return true;
  }
  return false;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  // Windows-1252 at 0x80 to 0x9F; 0 where it has nothing, and the control code stays.
  static constexpr std::array<char16_t, 32> Windows1252 = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else if (c < 0xA0 && Windows1252[c - 0x80] != 0) {
      dos::AppendUtf8(out, Windows1252[c - 0x80]);
    } else {
      dos::AppendUtf8(out, c);
    }
  }
  return out;
}

TCp437Text ToCp437(std::string_view utf8) {
  TCp437Text result;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t u = 0;
    if (!dos::DecodeUtf8(utf8, i, u)) {
      result.Text += '?';
      ++result.Replacements;
      ++result.Letters;
      ++result.LettersWithoutForm;
      continue;
    }
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) {
      result.Text += ' ';
      continue;
    }
    const bool letter = IsLetter(u);
    if (letter) ++result.Letters;
    unsigned char c = 0;
    // A character whose CP437 code lies among the control codes (•, ¶, §, ...) cannot
    // stand in a record: it is replaced like one that CP437 lacks.
    if (u != 0xA0 && dos::UnicodeToCp437(u, c) && c >= 0x20 && c != 0x7F) {
      result.Text += static_cast<char>(c);
      continue;
    }
    const std::string nearest = NearestForm(u);
    if (letter && nearest == "?") ++result.LettersWithoutForm;
    result.Text += nearest;
    ++result.Replacements;
  }
  return result;
}

}  // namespace versedata
