// The help window on the memory terminal: placement, colours, cross references,
// following them, the no-help topic, scrolling and closing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/help_file.h"

#include "helpc/helpc.h"
#include "support/app_fixture.h"
#include "tv/app.h"
#include "tv/helpwin.h"
#include "tv/memory_terminal.h"

namespace {

// Colours of the help window's application entries 128 to 135 (colour palette).
constexpr uchar ActiveFrame = 0x0B;
constexpr uchar FrameIcons = 0x04;
constexpr uchar ScrollBarControls = 0x04;
constexpr uchar Text = 0x0E;
constexpr uchar Keyword = 0x0F;
constexpr uchar SelectedKeyword = 0x25;

// On 80 x 25 the 50 x 19 window stands at (15, 3); its viewer covers columns 17 to 62
// and rows 4 to 20.
constexpr int WinX = 15, WinY = 3;
constexpr int ViewX = WinX + 2, ViewY = WinY + 1;

const char* const Source =
    ".topic Start=0\n"
    " Contents\n"
    "\n"
    "See {Second topic:Second} and {Third}.\n"
    ".topic Second=7\n"
    " Second page\n"
    "Back to {Start}.\n"
    ".topic Third=8\n"
    " Third page\n"
    " line 2\n line 3\n line 4\n line 5\n line 6\n line 7\n line 8\n line 9\n line 10\n"
    " line 11\n line 12\n line 13\n line 14\n line 15\n line 16\n line 17\n line 18\n"
    " line 19\n line 20\n line 21\n line 22\n line 23\n line 24\n line 25\n line 26\n"
    " line 27\n line 28\n line 29\n line 30\n"
    " {Far away:Start}\n";

class HelpWindowTest : public TScreenTest {
 protected:
  void SetUp() override {
    RegisterHelpFile();
    Install(80, 25);
    App = std::make_unique<TTestApp>();
  }
  void TearDown() override {
    App->Done();
    TScreenTest::TearDown();
  }

  static std::unique_ptr<THelpFile> FileOf(const std::string& bytes) {
    return std::make_unique<THelpFile>(std::make_unique<TMemoryStream>(bytes));
  }
  static std::string Compiled() {
    std::string file;
    EXPECT_TRUE(helpc::CompileHelp(Source, file).Succeeded);
    return file;
  }
  // Runs the window modally in the application until the script closes it.
  ushort Run(ushort context, const std::string& bytes = Compiled(),
             uchar flags = wfMove | wfGrow | wfClose | wfZoom) {
    auto w = std::make_unique<THelpWindow>(FileOf(bytes), context);
    w->Flags = flags;
    Window = w.get();
    const ushort result = App->ExecView(w.get());
    Window = nullptr;
    return result;
  }
  // The viewer's line on the screen, cut to the text's length.
  std::string ViewText(int row, std::size_t length, int column = 0) const {
    return Term->Text(ViewX + column, ViewY + row, static_cast<int>(length));
  }
  void ExpectAttrs(int row, int column, int length, uchar attr) const {
    for (int i = 0; i < length; ++i)
      EXPECT_EQ(Term->Attr(ViewX + column + i, ViewY + row), attr)
          << "column " << column + i << " row " << row;
  }

  std::unique_ptr<TTestApp> App;
  THelpWindow* Window = nullptr;
};

TEST_F(HelpWindowTest, ShowsTheTopicCentredWithTitleScrollBarsAndSelectedKeyword) {
  Term->PushAction([&] {
    EXPECT_EQ(Window->GetBounds(), TRect(WinX, WinY, WinX + 50, WinY + 19));
    EXPECT_EQ(Term->Char(WinX, WinY), 0xC9);
    EXPECT_EQ(Term->Attr(WinX, WinY), ActiveFrame);
    EXPECT_EQ(Term->Char(WinX + 49, WinY + 18), 0xBC);
    // " Help" centred: first character at (50 - 4) div 2.
    EXPECT_EQ(Term->Text(WinX + 22, WinY, 6), " Help ");
    EXPECT_EQ(Term->Text(WinX + 2, WinY, 3), "[\xFE]");
    EXPECT_EQ(Term->Attr(WinX + 3, WinY), FrameIcons);
    // Scroll bars on the right and bottom edges.
    EXPECT_EQ(Term->Char(WinX + 49, WinY + 1), 0x1E);
    EXPECT_EQ(Term->Char(WinX + 49, WinY + 17), 0x1F);
    EXPECT_EQ(Term->Attr(WinX + 49, WinY + 1), ScrollBarControls);
    EXPECT_EQ(Term->Char(WinX + 2, WinY + 18), 0x11);
    EXPECT_EQ(Term->Char(WinX + 47, WinY + 18), 0x10);
    // The topic.
    EXPECT_EQ(ViewText(0, 10), " Contents ");
    ExpectAttrs(0, 0, 46, Text);
    EXPECT_EQ(ViewText(1, 46), std::string(46, ' '));
    EXPECT_EQ(ViewText(2, 28), "See Second topic and Third. ");
    ExpectAttrs(2, 0, 4, Text);
    ExpectAttrs(2, 4, 12, SelectedKeyword);
    ExpectAttrs(2, 16, 5, Text);
    ExpectAttrs(2, 21, 5, Keyword);
    ExpectAttrs(2, 26, 20, Text);
  });
  Term->PushKey(kbEsc);
  EXPECT_EQ(Run(0), cmCancel);
  EXPECT_FALSE(Term->Find(" Help "));
}

TEST_F(HelpWindowTest, TabAndShiftTabMoveTheSelectionRoundTheReferences) {
  struct {
    ushort Key;
    uchar First, Second;
  } steps[] = {
      {kbTab, Keyword, SelectedKeyword},
      {kbTab, SelectedKeyword, Keyword},  // wraps round
      {kbShiftTab, Keyword, SelectedKeyword},
      {kbShiftTab, SelectedKeyword, Keyword},
  };
  for (const auto& s : steps) {
    Term->PushKey(s.Key);
    Term->PushAction([&] {
      ExpectAttrs(2, 4, 12, s.First);
      ExpectAttrs(2, 21, 5, s.Second);
    });
  }
  Term->PushKey(kbEsc);
  Run(0);
}

TEST_F(HelpWindowTest, EnterAndDoubleClickFollowAReference) {
  Term->PushKey(kbEnter);  // "Second topic" is selected at first
  Term->PushAction([&] {
    EXPECT_EQ(ViewText(0, 13), " Second page ");
    EXPECT_EQ(ViewText(1, 15), "Back to Start. ");
    ExpectAttrs(1, 8, 5, SelectedKeyword);
  });
  // A double click on "Start" leads back; a single click on "Third" selects it.
  Term->PushMouse(evMouseDown, ViewX + 10, ViewY + 1, mbLeftButton, meDoubleClick);
  Term->PushMouse(evMouseUp, ViewX + 10, ViewY + 1, mbLeftButton);
  Term->PushClick(ViewX + 23, ViewY + 2);
  Term->PushAction([&] {
    EXPECT_EQ(ViewText(0, 10), " Contents ");
    ExpectAttrs(2, 4, 12, Keyword);
    ExpectAttrs(2, 21, 5, SelectedKeyword);
  });
  Term->PushKey(kbEnter);
  Term->PushAction([&] { EXPECT_EQ(ViewText(0, 12), " Third page "); });
  Term->PushKey(kbEsc);
  Run(0);
}

TEST_F(HelpWindowTest, ScrollsByKeysAndToASelectedReferenceOutOfView) {
  Term->PushKey(kbDown);
  Term->PushAction([&] { EXPECT_EQ(ViewText(0, 8), " line 2 "); });
  // Tab brings "Far away", on line 30, to the bottom row.
  Term->PushKey(kbTab);
  Term->PushAction([&] {
    EXPECT_EQ(ViewText(0, 9), " line 15 ");
    EXPECT_EQ(ViewText(16, 10), " Far away ");
    ExpectAttrs(16, 1, 8, SelectedKeyword);
  });
  Term->PushKey(kbEsc);
  Run(8);
}

// For a screen reader that follows it, the hidden cursor stands on the selected
// reference, and on the viewer's first cell when none is in sight.
TEST_F(HelpWindowTest, TheHiddenCursorRestsOnTheSelectedReference) {
  auto expectCursor = [&](int column, int row) {
    EXPECT_EQ(Term->CursorPos.x, ViewX + column);
    EXPECT_EQ(Term->CursorPos.y, ViewY + row);
    EXPECT_FALSE(Term->CursorVisible);
  };
  Term->PushAction([&] { expectCursor(4, 2); });  // "Second topic"
  Term->PushKey(kbTab);
  Term->PushAction([&] { expectCursor(21, 2); });  // "Third"
  Term->PushKey(kbEsc);
  Run(0);
  Term->PushAction([&] { expectCursor(0, 0); });  // "Far away" is out of sight
  Term->PushKey(kbTab);
  Term->PushAction([&] { expectCursor(1, 16); });  // "Far away", brought into view
  Term->PushKey(kbEsc);
  Run(8);
  Term->PushAction([&] { expectCursor(0, 0); });  // the no-help topic has none
  Term->PushKey(kbEsc);
  Run(1000);
}

TEST_F(HelpWindowTest, ContextsWithoutATopicAndDamagedFilesShowTheNoHelpTopic) {
  std::string damaged = Compiled();
  damaged.resize(damaged.size() - 3);  // the index is cut short
  const struct {
    const char* Name;
    ushort Context;
    std::string Bytes;
  } cases[] = {
      {"no topic for the context", 3, Compiled()},
      {"damaged file", 0, damaged},
      {"not a help file", 0, "Just some text.\r\n"},
      {"empty file", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Term->PushAction([&] {
      EXPECT_EQ(ViewText(0, 46), std::string(46, ' '));
      EXPECT_EQ(ViewText(1, 36), " No help available in this context. ");
      ExpectAttrs(1, 0, 46, Text);
    });
    Term->PushKey(kbTab);  // nothing to select
    Term->PushKey(kbEnter);
    Term->PushAction([&] { EXPECT_EQ(ViewText(1, 36), " No help available in this context. "); });
    Term->PushKey(kbEsc);
    Run(c.Context, c.Bytes);
  }
}

TEST_F(HelpWindowTest, TheCloseIconEndsItAndEscDoesSoEvenWithoutTheIcon) {
  Term->PushClick(WinX + 3, WinY);
  EXPECT_EQ(Run(0, Compiled(), wfClose), cmCancel);
  EXPECT_TRUE(Term->ScriptEmpty());
  Term->PushAction([&] { EXPECT_EQ(Term->Char(WinX + 3, WinY), 0xCD); });
  Term->PushKey(kbEsc);
  EXPECT_EQ(Run(0, Compiled(), 0), cmCancel);
  EXPECT_TRUE(Term->ScriptEmpty());
}

struct TRef {
  int Offset, Length;
};

// A help file whose one topic (context 0) is a wrapped paragraph with these cross
// references, in this order.
std::string OneTopic(const std::string& text, const std::vector<TRef>& refs) {
  THelpTopicRecord topic{{{true, text}}, {}};
  for (const TRef& r : refs) {
    topic.Refs.push_back({0, static_cast<std::uint16_t>(r.Offset), static_cast<std::uint8_t>(r.Length)});
  }
  THelpFileWriter writer;
  const std::uint32_t at = writer.AddTopic(topic);
  return writer.Finish({at});
}

// Every cell of the viewer has the colour of the last reference over it (the
// selected one's own colour), whatever order the references come in, however they
// overlap and wherever the lines break them; also after scrolling.
TEST_F(HelpWindowTest, ReferencesAreColouredInTheirOrderOnEveryRow) {
  std::string text;
  for (int i = 0; text.size() < 3000; ++i) text += "word" + std::to_string(i) + (i % 7 == 0 ? "  " : " ");
  std::vector<TRef> refs;
  for (int i = 0; i < 400; ++i) refs.push_back({1 + (i * 7919) % 2900, 1 + (i * 31) % 40});
  refs.push_back({5, 255});    // long, from the first line over the next ones
  refs.push_back({600, 255});  // long, starting well above rows further down
  refs.push_back({610, 3});    // inside the one before, after it
  refs.push_back({2990, 11});  // to the text's end
  const auto check = [&] {
    THelpViewer* v = nullptr;
    Window->ForEach([&](TView* p) {
      if (auto* h = dynamic_cast<THelpViewer*>(p)) v = h;
    });
    ASSERT_NE(v, nullptr);
    THelpTopic& topic = v->Topic();
    const int width = v->Size.x;
    const auto& all = topic.CrossRefList();
    ASSERT_EQ(all.size(), refs.size());
    for (int y = 0; y < v->Size.y; ++y) {
      const int line = v->Delta.y + y;
      const int off = topic.LineOffset(line, width);
      const int len = static_cast<int>(topic.GetLine(line, width).size());
      for (int x = 0; x < v->Size.x; ++x) {
        const int at = off + v->Delta.x + x;
        uchar want = Text;
        if (v->Delta.x + x < len)
          for (std::size_t k = 0; k < all.size(); ++k)
            if (at >= all[k].Offset - 1 && at < all[k].Offset - 1 + all[k].Length)
              want = static_cast<int>(k) + 1 == v->Selected ? SelectedKeyword : Keyword;
        ASSERT_EQ(Term->Attr(ViewX + x, ViewY + y), want)
            << "row " << y << " column " << x << " line " << line;
      }
    }
  };
  Term->PushAction(check);
  for (int i = 0; i < 9; ++i) Term->PushKey(kbTab);
  Term->PushAction(check);
  Term->PushKey(kbPgDn);
  Term->PushKey(kbPgDn);
  Term->PushAction(check);
  Term->PushKey(kbEsc);
  Run(0, OneTopic(text, refs));
}

// A scroll by a line, down or up, and with the selection moved between, shows each
// cell of the viewer as the topic has it at that place, at several sizes.
TEST_F(HelpWindowTest, AScrollByOneLineShowsEachRowAsTheTopicHasIt) {
  std::string text;
  for (int i = 0; text.size() < 6000; ++i) text += "ref" + std::to_string(i) + (i % 9 == 0 ? "  " : " ");
  std::vector<TRef> refs;
  for (int i = 0; i < 600; ++i) refs.push_back({1 + (i * 7919) % 5900, 1 + (i * 13) % 12});
  refs.push_back({300, 200});  // over several lines
  const std::string bytes = OneTopic(text, refs);
  int checked = 0;
  const auto same = [&] {
    THelpViewer* v = Window->Viewer;
    THelpTopic& topic = v->Topic();
    const auto& all = topic.CrossRefList();
    const TPoint at = v->MakeGlobal({0, 0});
    const int width = v->Size.x;
    int differ = 0;
    for (int y = 0; y < v->Size.y; ++y) {
      const int line = v->Delta.y + y;
      const std::string shown = topic.GetLine(line, width);
      const int off = topic.LineOffset(line, width);
      for (int x = 0; x < width; ++x) {
        const int column = v->Delta.x + x;
        uchar ch = ' ', attr = Text;
        if (column < static_cast<int>(shown.size())) {
          ch = static_cast<uchar>(shown[static_cast<std::size_t>(column)]);
          for (std::size_t k = 0; k < all.size(); ++k)
            if (off + column >= all[k].Offset - 1 && off + column < all[k].Offset - 1 + all[k].Length)
              attr = static_cast<int>(k) + 1 == v->Selected ? SelectedKeyword : Keyword;
        }
        differ += Term->Char(at.x + x, at.y + y) != ch || Term->Attr(at.x + x, at.y + y) != attr;
      }
    }
    EXPECT_EQ(differ, 0) << "at line " << v->Delta.y << ", " << Term->Screen.Width << " x "
                         << Term->Screen.Height;
    ++checked;
  };
  const auto steps = [&] {
    for (const ushort key : {kbDown, kbDown, kbDown, kbUp, kbTab, kbDown, kbUp, kbUp, kbPgDn, kbUp, kbDown}) {
      Term->PushKey(key);
      Term->PushAction(same);
    }
  };
  steps();
  for (const TPoint size : {TPoint{120, 40}, TPoint{61, 23}, TPoint{200, 60}}) {
    Term->PushResize(size.x, size.y);
    Term->PushAction([&] { Window->Zoom(); });
    Term->PushAction(same);
    steps();
    Term->PushAction([&] { Window->Zoom(); });
  }
  Term->PushKey(kbEsc);
  Run(0, bytes);
  EXPECT_EQ(checked, 47);
}

}  // namespace
