// The help compiler: file layout checked byte for byte, and source errors with their
// line numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpc/helpc.h"

using namespace helpc;

namespace {

// Low byte first: 10000 is 0x2710 and gives the bytes 10 27. The braces list two characters, so a
// zero byte stays in the string, as in U16(3), whose second byte is 0; bits above the lowest 16
// are lost.
std::string U16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The low half goes first, so all four bytes run from lowest to highest.
std::string U32(std::uint32_t v) { return U16(v & 0xFFFF) + U16(v >> 16); }
// Three bytes stand in front of the text: its length in two, which counts the closing \r, and the
// wrap flag in one.
std::string Paragraph(bool wrap, const std::string& text) {
  return U16(static_cast<unsigned>(text.size())) + static_cast<char>(wrap ? 1 : 0) + text;
}
// Five bytes in all. The offset is counted from 1 over the topic's whole text; the length has a
// single byte, so it holds at most 255.
std::string Ref(unsigned target, unsigned offset, unsigned length) {
  return U16(target) + U16(offset) + static_cast<char>(length);
}

TEST(HelpCompiler, LayoutByteForByte) {
  // The source mixes what the layout must not depend on: blanks around "=", a CR LF among LF line
  // ends, a reference to a topic defined further down. Context 1 is left out on purpose of the
  // index check below.
  const std::string source =
      "# two topics\n"
      ".topic First = 0\n"
      " Title\n"
      "\n"
      "Wrapped one\r\n"
      "two {link:Second}.\n"
      "  kept {{as}} is\n"
      "\n"
      "\n"
      ".topic Second=2\n"
      "Back to {First}.\n";
  std::string file;
  TStatus s = CompileHelp(source, file);
  ASSERT_TRUE(s.Succeeded) << s.Error;

  // Topic "First": an unwrapped paragraph (title and the empty line), a wrapped one,
  // then an unwrapped one; the trailing empty lines are dropped. "link" starts after
  // " Title\r\r" (8 bytes) and "Wrapped one two " (16): offset 25.
  const std::string first = U16(10000) + U16(3) + Paragraph(false, " Title\r\r") +
                            Paragraph(true, "Wrapped one two link.\r") +
                            Paragraph(false, "  kept {as} is\r") + U16(1) + Ref(2, 25, 4);
  // "Back to " is 8 bytes, so "First" starts at 9. The target 0 is the context of the topic named,
  // not its name.
  const std::string second =
      U16(10000) + U16(1) + Paragraph(true, "Back to First.\r") + U16(1) + Ref(0, 9, 5);
  // The header is three 32-bit numbers, hence 12. The first topic takes 4 + 11 + 25 + 18 + 2 + 5 =
  // 65 bytes, which puts the second at 77 and, after its 29 bytes, the index at 106.
  const std::uint32_t firstAt = 12, secondAt = firstAt + first.size();
  const std::uint32_t indexAt = secondAt + second.size();
  // One entry for each context from 0 to the highest, so three here. The unused context 1 gets 0,
  // which cannot be a topic's position because the header stands there.
  const std::string index = U16(10001) + U16(3) + U32(firstAt) + U32(0) + U32(secondAt);
  const std::string body = first + second + index;
  // The size field counts what follows it: the 4 bytes of the index position and the body. Here
  // that is 110 + 4 = 114, in a file of 122 bytes.
  const std::string expected =
      U32(0x46484246) + U32(static_cast<std::uint32_t>(body.size() + 4)) + U32(indexAt) + body;
  EXPECT_EQ(file.size(), expected.size());
  EXPECT_EQ(file, expected);

  // Spot checks at fixed offsets, independent of the helpers above.
  ASSERT_GE(file.size(), 30u);
  EXPECT_EQ(file.substr(0, 4), "FBHF");
  EXPECT_EQ(static_cast<unsigned char>(file[12]), 0x10);  // 10000 = 0x2710
  EXPECT_EQ(static_cast<unsigned char>(file[13]), 0x27);
  // 12 bytes of header, 4 of topic tag and paragraph count, 3 of paragraph length and wrap flag:
  // the text starts at 19.
  EXPECT_EQ(file.substr(19, 8), " Title\r\r");
  // The explicit 5 is needed: without it the string would end at the first zero byte. 0x19 is the
  // offset 25.
  EXPECT_EQ(file.substr(firstAt + first.size() - 5, 5), std::string("\x02\x00\x19\x00\x04", 5));
}

TEST(HelpCompiler, CrossReferenceOffsetCountsOverAllParagraphs) {
  std::vector<TTopic> topics;
  TStatus s = ParseHelpSource(".topic A=1\n {x:A}\nplain {yy:B} and {zzz:A}\n.topic B=0\nb\n", topics);
  ASSERT_TRUE(s.Succeeded) << s.Error;
  // The line with the leading blank is a paragraph of its own, so the second reference has to
  // count its 3 bytes, " x\r".
  ASSERT_EQ(topics[0].Paragraphs.size(), 2u);
  std::string all;
  for (const auto& p : topics[0].Paragraphs) all += p.Text;
  EXPECT_EQ(all, " x\rplain yy and zzz\r");
  ASSERT_EQ(topics[0].Refs.size(), 3u);
  for (const TCrossRef& r : topics[0].Refs) {
    // Offsets start at 1, substr at 0.
    const std::string shown = all.substr(r.Offset - 1, r.Length);
    EXPECT_TRUE(shown == "x" || shown == "yy" || shown == "zzz") << shown;
  }
  // Targets are contexts, not places in the vector: B is the second topic but has context 0.
  EXPECT_EQ(topics[0].Refs[1].Target, 0);
  // 3 bytes of the first paragraph, 6 of "plain ", and 1 because counting starts at 1.
  EXPECT_EQ(topics[0].Refs[1].Offset, 10);
  EXPECT_EQ(topics[0].Refs[2].Target, 1);
  // The index has entries up to the highest context; context 0 here is the second topic.
  const std::string file = WriteHelpFile(topics);
  // The low two bytes of the index position are enough for a file this small. The casts keep bytes
  // from 0x80 up from turning negative.
  const std::size_t indexAt = static_cast<unsigned char>(file[8]) | static_cast<unsigned char>(file[9]) << 8;
  EXPECT_EQ(file.substr(indexAt, 4), U16(10001) + U16(2));
  const std::uint32_t at0 = static_cast<unsigned char>(file[indexAt + 4]);
  EXPECT_EQ(file.substr(at0, 2), U16(10000));
  // The topic at 12 is A, with context 1. Context 0 must lead past it, to B.
  EXPECT_GT(at0, 12u);
}

// The programs' help contexts come from the source: each topic's name, after "hc",
// with its context, in source order.
TEST(HelpCompiler, TheContextsHeaderNamesEveryTopicsContext) {
  std::vector<TTopic> topics;
  ASSERT_TRUE(ParseHelpSource(".topic HelpOnHelp=0\na\n.topic Colours=7\nb\n.topic Verse_2=3\nc\n", topics)
                  .Succeeded);
  // The contexts 0, 7, 3 stay unsorted, and the second argument appears in the comment only.
  EXPECT_EQ(ContextsHeader(topics, "help.txt"),
            "#pragma once\n"
            "// The help contexts of the topics of help.txt, written by sorelt-helpc.\n"
            "// Generated: change the help source, not this file.\n"
            "#include <cstdint>\n"
            "\n"
            "constexpr std::uint16_t hcHelpOnHelp = 0;\n"
            "constexpr std::uint16_t hcColours = 7;\n"
            "constexpr std::uint16_t hcVerse_2 = 3;\n");
}

// A fill-in's text stands where the source names it, as text: a text given by the
// caller in place of the declared one, braces and code page 437 letters and all; a
// cross reference after it counts its bytes.
TEST(HelpCompiler, AFillInsTextStandsWhereTheSourceNamesIt) {
  const std::string source =
      ".fill Bible=King James Version\n"
      ".topic A=0\n"
      "In the {$Bible}, {see:A}.\n"
      " {$Bible}\n";
  const struct {
    const char* Name;
    TFills Fills;
    std::string Text;
  } cases[] = {
      {"the declared text", {}, "King James Version"},
      {"a given text", {{"Bible", "Reina Valera"}}, "Reina Valera"},
      {"braces and CP437 as they are", {{"Bible", "G\x82nesis {x:A} }}"}}, "G\x82nesis {x:A} }}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TTopic> topics;
    const TStatus s = ParseHelpSource(source, topics, c.Fills);
    ASSERT_TRUE(s.Succeeded) << s.Error;
    ASSERT_EQ(topics.size(), 1u);
    ASSERT_EQ(topics[0].Paragraphs.size(), 2u);
    EXPECT_EQ(topics[0].Paragraphs[0].Text, "In the " + c.Text + ", see.\r");
    EXPECT_EQ(topics[0].Paragraphs[1].Text, " " + c.Text + "\r");
    // Only "see" counts: the "{x:A}" inside the third case's text must not become a reference.
    ASSERT_EQ(topics[0].Refs.size(), 1u);
    // 7 bytes of "In the ", the text, 2 of ", ", and 1 for counting from 1: 28 with the declared
    // text of 18 bytes.
    EXPECT_EQ(topics[0].Refs[0].Offset, 7 + c.Text.size() + 2 + 1);
  }
}

// Faults in the source name their line, faults in the caller's texts have none. A fill-in must be
// declared above its use, and the width is measured after filling in: a blank and 46 letters make
// 47.
TEST(HelpCompiler, FillInErrors) {
  const struct {
    std::string Source;
    TFills Fills;
    std::string Error;
  } cases[] = {
      {".topic A=0\nin {$Bible}\n", {}, "line 2: unknown fill-in \"Bible\""},
      {".topic A=0\nin {$Bible}\n.fill Bible=x\n", {}, "line 2: unknown fill-in \"Bible\""},
      {".fill B=x\n.fill B=y\n.topic A=0\n", {}, "line 2: duplicate fill-in \"B\""},
      {".fill B-1=x\n.topic A=0\n", {}, "line 1: bad fill-in name \"B-1\""},
      {".fill B\n.topic A=0\n", {}, "line 1: expected \".fill NAME=TEXT\""},
      {".topic A=0\nx\n", {{"Bible", "y"}}, "no fill-in \"Bible\" in the source"},
      {".fill Bible=x\n.topic A=0\n{$Bible}\n",
       {{"Bible", "a\rb"}},
       "the text of fill-in \"Bible\" holds a control code"},
      {".fill Bible=x\n.topic A=0\n {$Bible}\n",
       {{"Bible", std::string(helpc::ViewerWidth, 'x')}},
       "line 3: line of 47 characters is wider than the help window's 46 columns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    std::string file;
    const TStatus s = CompileHelp(c.Source, file, c.Fills);
    EXPECT_FALSE(s.Succeeded);
    EXPECT_EQ(s.Error, c.Error);
  }
}

// Empty lines and comments count as lines, and a fault in a wrapped paragraph gives its own line,
// not the paragraph's first. The highest context is 65534, so that the index's entry count, one
// more, still fits 16 bits. Character 195 is 0xC3, the first byte of a UTF-8 letter.
TEST(HelpCompiler, SourceErrorsGiveTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {".topic A=0\nsee\n{b:Nowhere}\n", "line 3: unknown cross reference target \"Nowhere\""},
      {".topic A=0\nx\n.topic B=1\n.topic C=0\n", "line 4: duplicate context 0 (first on line 1)"},
      {".topic A=0\n.topic A=1\n", "line 2: duplicate topic name \"A\" (first on line 1)"},
      {".topic A=0\nan {open:A\n", "line 2: cross reference without \"}\""},
      {".topic A=0\nstray } here\n", "line 2: \"}\" without \"{\" (write \"}}\" for a brace)"},
      {".topic A=0\n{:A}\n", "line 2: cross reference without text"},
      {".topic A=0\n{a {b:A}}\n", "line 2: \"{\" inside a cross reference"},
      {"\n# c\ntext first\n.topic A=0\n", "line 3: text before the first \".topic\""},
      {".topic A=0\n.page\n", "line 2: unknown directive \".page\""},
      {".topic A=zero\n", "line 1: bad context number \"zero\" (0 to 65534)"},
      {".topic A=65535\n", "line 1: bad context number \"65535\" (0 to 65534)"},
      {".topic A=55555555555555\n", "line 1: bad context number \"55555555555555\" (0 to 65534)"},
      {".topic A 0\n", "line 1: expected \".topic NAME=CONTEXT\""},
      {".topic A-b=0\n", "line 1: bad topic name \"A-b\""},
      {".topic A=0\n\ta\n", "line 2: tab character (use blanks)"},
      {".topic A=0\ncaf\xC3\xA9\n", "line 2: character 195 is not printable ASCII"},
      {"# nothing\n", "no topics"},
  };
  for (const auto& [source, message] : cases) {
    std::string file;
    TStatus s = CompileHelp(source, file);
    EXPECT_FALSE(s.Succeeded) << message;
    EXPECT_EQ(s.Error, message);
  }
}

}  // namespace
