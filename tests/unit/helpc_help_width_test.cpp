// Help topics and the help window's width: the compiler refuses a line shown as it
// stands that the viewer could not show whole, and every topic of the delivered
// help file fits the window as it opens, so its horizontal scroll bar has nothing
// to scroll.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "helpc/helpc.h"
#include "support/test_files.h"
#include "tv/helpfile.h"
#include "tv/helpwin.h"
#include "tv/scrollbar.h"
#include "tv/stream.h"

namespace {

// Built with += : gcc 12 at -O3 wrongly reports an overlap in a chain of string +.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

TEST(HelpWidth, CompilerKnowsTheViewersWidth) {
  THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>()), 0);
  EXPECT_EQ(w.Viewer->Size.x, helpc::ViewerWidth);
}

TEST(HelpWidth, LineShownAsItStandsThatIsWiderThanTheViewerIsRefusedWithItsLineNumber) {
  const std::string fits(helpc::ViewerWidth - 1, 'x');  // after the leading blank
  const struct {
    const char* Name;
    std::string Line;  // the topic's third source line
    bool Ok;
  } cases[] = {
      {"as wide as the viewer", Cat({" ", fits}), true},
      {"one wider", Cat({" ", fits, "x"}), false},
      {"trailing blanks do not count", Cat({" ", fits, "   "}), true},
      {"a cross reference counts by its text", Cat({" ", fits.substr(4), "{ab:T}"}), true},
      {"a cross reference that makes it wider", Cat({" ", fits.substr(4), "{abcdef:T}"}), false},
      {"an escaped brace is one character", Cat({" ", fits.substr(1), "{{"}), true},
      {"wrapped text breaks to fit", fits + " " + fits + fits, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string file;
    const helpc::TStatus s = helpc::CompileHelp(".topic T=0\n Title\n" + c.Line + "\n", file);
    EXPECT_EQ(s.Succeeded, c.Ok) << s.Error;
    if (!c.Ok) {
      EXPECT_TRUE(s.Error.starts_with("line 3: ")) << s.Error;
      EXPECT_NE(s.Error.find(std::to_string(helpc::ViewerWidth)), std::string::npos) << s.Error;
    }
  }
}

TEST(HelpWidth, EveryDeliveredTopicFitsTheHelpWindow) {
  RegisterHelpFile();
  const std::string bytes = ReadFile(std::string(SORELT_DIST_DIR) + "/Help.hlp");
  ASSERT_FALSE(bytes.empty());
  THelpFile index(std::make_unique<TMemoryStream>(bytes));
  int topics = 0;
  for (int context = 0; context < index.Index().Size(); ++context) {
    if (index.Index().Position(context) == 0) continue;
    SCOPED_TRACE("context " + std::to_string(context));
    ++topics;
    THelpWindow w(std::make_unique<THelpFile>(std::make_unique<TMemoryStream>(bytes)),
                  static_cast<ushort>(context));
    THelpTopic& topic = w.Viewer->Topic();
    ASSERT_GT(topic.NumLines(w.Viewer->Size.x), 1);
    EXPECT_LE(w.Viewer->Limit.x, w.Viewer->Size.x);
    EXPECT_LE(w.Viewer->HScrollBar->MaxVal, 0);
    for (int i = 0; i < topic.NumLines(w.Viewer->Size.x); ++i)
      EXPECT_LE(topic.GetLine(i, w.Viewer->Size.x).size(), static_cast<std::size_t>(w.Viewer->Size.x))
          << topic.GetLine(i, w.Viewer->Size.x);
  }
  EXPECT_EQ(topics, 3);
}

}  // namespace
