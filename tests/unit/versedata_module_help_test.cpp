// The help file of an installation whose verses come from a Bible module: the verse
// window's topic names the module's description, in code page 437 and without the
// control codes a conf may hold, laid out in the help window's width; the help that
// names the King James Version is the delivered one, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "helpc/helpc.h"
#include "support/test_files.h"
#include "tv/helpfile.h"
#include "tv/stream.h"
#include "verse/help_contexts.h"
#include "versedata/module_help.h"

namespace {

const std::string Before = "shows a verse of the Bible in the ";
const std::string After = ", with its reference below it.";

// The verse window's topic as the help window lays it out.
std::vector<std::string> VerseWindowLines(const std::string& file) {
  RegisterHelpFile();
  THelpFile help(std::make_unique<TMemoryStream>(file));
  std::unique_ptr<THelpTopic> topic = help.GetTopic(hcVerseWindow);
  std::vector<std::string> lines;
  for (int i = 0; i < topic->NumLines(helpc::ViewerWidth); ++i)
    lines.push_back(topic->GetLine(i, helpc::ViewerWidth));
  return lines;
}

// The Bible that the topic names: its lines joined where the viewer broke them.
std::string NamedBible(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() || line.empty() ? "" : " ") + line;
  const std::size_t from = text.find(Before), to = text.find(After);
  if (from == std::string::npos || to == std::string::npos || to < from + Before.size()) return "(not found)";
  return text.substr(from + Before.size(), to - from - Before.size());
}

TEST(ModuleHelp, TheVerseWindowsTopicNamesTheModulesDescription) {
  const std::string longWords =
      "An old translation with notes, cross references and many readings of the manuscripts, "
      "made by the translators of a society";
  struct TCase {
    const char* Name;
    std::string Description;
    bool Latin1;
    std::string Shown;  // CP437
  };
  const TCase cases[] = {
      {"plain", "Reina Valera 1909", false, "Reina Valera 1909"},
      {"UTF-8 letters",
       "Biblia Versi\xC3\xB3n Moderna \xE2\x80\x9C"
       "1929\xE2\x80\x9D",
       false, "Biblia Versi\xA2n Moderna \"1929\""},
      {"Latin-1 letters",
       "Biblia Versi\xF3n Moderna \x93"
       "1929\x94",
       true, "Biblia Versi\xA2n Moderna \"1929\""},
      {"controls taken out", "\x1B]0;HACKED\x07\x1B[2JJes\xC3\xBAs\tBible\r\nof\xC2\x9B 2J", false,
       "]0;HACKED [2JJes\xA3s Bible of 2J"},
      {"braces are text", "The {Braced:HelpOnHelp} Bible", false, "The {Braced:HelpOnHelp} Bible"},
      {"cut at a blank", longWords + longWords, false,
       (longWords + longWords).substr(0, (longWords + longWords).rfind(' ', 116)) + "..."},
      {"nothing left: the name", "\x1B\x07 ", false, "SoreltName"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file;
    const tools::TStatus s = versedata::ModuleHelpFile(c.Description, c.Latin1, "SoreltName", file);
    ASSERT_TRUE(s.Succeeded) << s.Error;
    const std::vector<std::string> lines = VerseWindowLines(file);
    EXPECT_EQ(NamedBible(lines), c.Shown);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), static_cast<std::size_t>(helpc::ViewerWidth)) << line;
      for (const char ch : line) EXPECT_GE(static_cast<unsigned char>(ch), 0x20u) << line;
    }
  }
}

// The viewer breaks the description where it breaks any wrapped text: at the last
// blank that leaves the line within its width.
TEST(ModuleHelp, TheDescriptionIsWrappedToTheHelpWindow) {
  std::string file;
  ASSERT_TRUE(versedata::ModuleHelpFile("Santa Biblia Reina Valera Revisada", false, "x", file).Succeeded);
  const std::vector<std::string> lines = VerseWindowLines(file);
  const std::vector<std::string> expected = {"The window titled \"Holy Verse\" shows a verse",
                                             "of the Bible in the Santa Biblia Reina Valera",
                                             "Revisada, with its reference below it."};
  const auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end()) << "no line " << expected[0];
  ASSERT_GE(lines.end() - first, 3);
  EXPECT_EQ(std::vector<std::string>(first, first + 3), expected);
}

TEST(ModuleHelp, TheKingJamesHelpIsTheDeliveredOne) {
  std::string file;
  ASSERT_TRUE(versedata::DeliveredHelpFile(file).Succeeded);
  EXPECT_EQ(file, ReadFile(std::string(SORELT_DIST_DIR) + "/Help.hlp"));
  EXPECT_EQ(NamedBible(VerseWindowLines(file)), "King James Version");
}

}  // namespace
