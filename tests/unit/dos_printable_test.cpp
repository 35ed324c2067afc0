// Outside text written into a message: nothing a terminal would obey gets through,
// and what the user's locale can show stays readable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dos/printable.h"

namespace {

// Pins the locale the text is shown for, for the test's lifetime.
class TLocale {
 public:
  // Saves all three variables, though it sets only LC_ALL, because a test may change the others
  // while the object lives.
  explicit TLocale(const char* name) {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* old = std::getenv(var);
      // The value is copied, since a later setenv may invalidate the pointer from getenv. An unset
      // variable is kept as nullopt, apart from one set to an empty string.
      Saved.push_back({var, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
    }
    setenv("LC_ALL", name, 1);
  }
  // Puts each variable back, removing those that were not set before.
  ~TLocale() {
    for (const auto& [var, value] : Saved) {
      if (value) setenv(var, value->c_str(), 1);
      else unsetenv(var);
    }
  }

 private:
  // The names are string literals, so keeping bare pointers to them is enough.
  std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

struct TCase {
  const char* Label;
  std::string Text;
  std::string InUtf8;   // shown in a UTF-8 locale
  std::string InAscii;  // shown in the C locale
};

// Escapes are written per byte, as \x and two capital hex digits. In UTF-8, C2 9B is well formed
// but still escaped, because it encodes a control character; C2 A0 is the first pair shown as it
// is. Bytes such as 0x9B pass only as part of a complete, valid character. The second row gives
// its length, 12, because the NUL inside would otherwise end the string early.
const TCase Cases[] = {
    {"plain ASCII", "C=/home/u/dos_c", "C=/home/u/dos_c", "C=/home/u/dos_c"},
    {"C0 controls, DEL and the quote", std::string("a\x1b[2J\0\t\r\n\x7f\"b", 12),
     "a\\x1B[2J\\x00\\x09\\x0D\\x0A\\x7F\\x22b", "a\\x1B[2J\\x00\\x09\\x0D\\x0A\\x7F\\x22b"},
    {"a CSI as UTF-8 U+009B",
     "\xC2\x9B"
     "2J\xC2\x9B"
     "7m$ ",
     "\\xC2\\x9B2J\\xC2\\x9B7m$ ", "\\xC2\\x9B2J\\xC2\\x9B7m$ "},
    {"the first and last C1 controls", "\xC2\x80|\xC2\x9F", "\\xC2\\x80|\\xC2\\x9F", "\\xC2\\x80|\\xC2\\x9F"},
    {"raw C1 bytes",
     "\x9B"
     "2J\x90q\x9C",
     "\\x9B2J\\x90q\\x9C", "\\x9B2J\\x90q\\x9C"},
    {"the first character after C1", "\xC2\xA0|\xC3\xA9", "\xC2\xA0|\xC3\xA9", "\\xC2\\xA0|\\xC3\\xA9"},
    {"CJK whose last byte is 0x94 or 0x9B", "/home/\xE7\x94\xA8\xE6\x88\xB7/\xC6\x9B",
     "/home/\xE7\x94\xA8\xE6\x88\xB7/\xC6\x9B", "/home/\\xE7\\x94\\xA8\\xE6\\x88\\xB7/\\xC6\\x9B"},
    {"four-byte UTF-8", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\\xF0\\x9F\\x98\\x80"},
    {"a lone lead byte before a C1 byte", "\xE7\x9B", "\\xE7\\x9B", "\\xE7\\x9B"},
    {"a sequence cut at the end", "x\xE7\x94", "x\\xE7\\x94", "x\\xE7\\x94"},
    {"overlong forms", "\xC0\x9B|\xC1\xBF|\xE0\x82\x9B|\xF0\x80\x82\x9B",
     "\\xC0\\x9B|\\xC1\\xBF|\\xE0\\x82\\x9B|\\xF0\\x80\\x82\\x9B",
     "\\xC0\\x9B|\\xC1\\xBF|\\xE0\\x82\\x9B|\\xF0\\x80\\x82\\x9B"},
    {"surrogates and beyond U+10FFFF", "\xED\xA0\x80|\xF4\x90\x80\x80|\xFF",
     "\\xED\\xA0\\x80|\\xF4\\x90\\x80\\x80|\\xFF", "\\xED\\xA0\\x80|\\xF4\\x90\\x80\\x80|\\xFF"},
    {"the last character", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\\xF4\\x8F\\xBF\\xBF"},
};

// Each text is shown under both locales in turn, so PrintableText has to look at the environment
// on each call and not remember its first answer. The inner blocks end one TLocale before the next
// begins.
TEST(DosPrintableText, EscapesWhatATerminalWouldObeyAndShowsWhatTheLocaleCan) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Label);
    {
      TLocale locale("C.UTF-8");
      EXPECT_EQ(dos::PrintableText(c.Text), c.InUtf8);
    }
    {
      TLocale locale("C");
      EXPECT_EQ(dos::PrintableText(c.Text), c.InAscii);
    }
  }
}

// In a listing the same bytes are escaped, in every locale, but the quote and every
// other character stand: the listing puts them in the locale's character set itself.
TEST(DosEscapedControls, EscapesWhatATerminalWouldObeyAndKeepsEveryCharacter) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(c.Label);
    // Built by appending: gcc 12 at -O3 warns wrongly of overlapping copies in string::replace.
    std::string expected;
    for (std::size_t i = 0; i < c.InUtf8.size(); ++i) {
      if (c.InUtf8.compare(i, 4, "\\x22") == 0) {
        expected += '"';
        i += 3;
      } else {
        expected += c.InUtf8[i];
      }
    }
    for (const char* name : {"C.UTF-8", "C"}) {
      TLocale locale(name);
      EXPECT_EQ(dos::EscapedControls(c.Text), expected) << name;
    }
  }
}

TEST(DosPrintableText, TheLocaleIsTheFirstOfItsVariablesThatIsSet) {
  using TText = std::optional<std::string>;  // nullopt: not set
  // An empty value counts as not set: with "" in the first two, LANG decides. The first value that
  // is not empty settles it, so "C" in LC_ALL beats UTF-8 in the others. Only the part after the
  // dot and before an "@" names the character set, and both "UTF-8" and "utf8" are accepted.
  const struct {
    TText All, Ctype, Lang;
    bool Utf8;
  } cases[] = {
      {"en_US.UTF-8", {}, {}, true}, {"de_DE.utf8@euro", {}, {}, true}, {"C.UTF-8", "C", "C", true},
      {"", "", "C.utf8", true},      {{}, "ja_JP.UTF-8", "C", true},    {"C", "C.UTF-8", "C.UTF-8", false},
      {"POSIX", {}, {}, false},      {"en_US", {}, {}, false},          {"en_US.ISO-8859-1", {}, {}, false},
      {"de_DE@euro", {}, {}, false}, {"en_US.UTF-16", {}, {}, false},   {{}, {}, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.All.value_or("(unset)") + " / " + c.Ctype.value_or("(unset)") + " / " +
                 c.Lang.value_or("(unset)"));
    // Here only to save the variables and restore them after the row; the loop below overwrites
    // the LC_ALL it sets.
    TLocale locale("");
    const std::pair<const char*, const TText*> vars[] = {
        {"LC_ALL", &c.All}, {"LC_CTYPE", &c.Ctype}, {"LANG", &c.Lang}};
    for (const auto& [var, value] : vars) {
      if (*value) setenv(var, (*value)->c_str(), 1);
      else unsetenv(var);
    }
    // One two-byte character is enough to tell the locales apart: shown whole in UTF-8, as two
    // escapes otherwise.
    EXPECT_EQ(dos::PrintableText("\xC3\xA9"), c.Utf8 ? "\xC3\xA9" : "\\xC3\\xA9");
  }
}

TEST(DosPrintableText, ALongTextEndsInAnEllipsisOnceTheLimitIsReached) {
  TLocale locale("C.UTF-8");
  // The dots come on top of the limit, so a limit of 3 can give six characters.
  EXPECT_EQ(dos::PrintableText("abcdef", 3), "abc...");
  // Reaching the limit exactly with nothing left over adds no dots.
  EXPECT_EQ(dos::PrintableText("abc", 3), "abc");
  // An escaped byte or a character is never cut in two.
  EXPECT_EQ(dos::PrintableText("ab\x1b"
                               "cd",
                               3),
            "ab\\x1B...");
  // After "ab" the limit of 3 is not yet reached, so the whole two-byte character goes in, and the
  // dots stand for "xy".
  EXPECT_EQ(dos::PrintableText("ab\xC3\xA9xy", 3), "ab\xC3\xA9...");
}

}  // namespace
