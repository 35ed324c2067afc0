// Static text: line ends, centred lines, wrapping at blanks, cut at the last row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "support/identity_palette_app.h"
#include "tv/app.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/memory_terminal.h"
#include "tv/statictext.h"

namespace {

using TTestApp = TIdentityPaletteApp;

// Rows are written without trailing blanks; the check pads them to the view's width.
struct TTextCase {
  const char* Name;
  std::string Text;
  std::vector<std::string> Rows;  // of a 10 x 4 view
};

class StaticTextTest : public TScreenTest {};

TEST_F(StaticTextTest, BreaksCentresAndWrapsLikeTheClassicControl) {
  // The leading 3 is not drawn, and the left margin is half the free cells: (10 - 3) / 2 = 3 for
  // "odd". Each wrapped piece is centred by its own length. Literals are split after \x03 where a
  // letter such as a, b or c follows, since it would otherwise be read as another hex digit.
  const std::vector<TTextCase> cases = {
      {"centred", "\x03Hi", {"    Hi    ", "", "", ""}},
      {"odd centring rounds down", "\x03odd", {"   odd    ", "", "", ""}},
      {"wraps at the last blank that fits", "one two three four", {"one two", "three four", "", ""}},
      {"a word longer than the row is cut", "abcdefghijklmno", {"abcdefghij", "klmno", "", ""}},
      {"CR ends a line, an LF after it is skipped", "a\rb\r\nc", {"a", "b", "c", ""}},
      {"an LF alone is a character", "a\nb", {"a\nb", "", "", ""}},
      {"empty lines", "\r\rx", {"", "", "x", ""}},
      {"text past the last row is not shown", "1\r2\r3\r4\r5", {"1", "2", "3", "4"}},
      {"a wrapped centred line stays centred",
       "\x03"
       "ab cd ef gh\rz",
       {" ab cd ef ", "    gh    ", "z", ""}},
      {"leading blanks kept, blanks at the break dropped", " x    yyyyyy", {" x", "yyyyyy", "", ""}},
      {"centring only for lines that begin with 3",
       "a\x03"
       "b\r\x03"
       "c",
       {"a\x03"
        "b",
        "    c", "", ""}},
  };
  // Each case gets a fresh terminal and application. The action may capture this pass's locals by
  // reference because app.Run() plays it before the pass ends.
  for (const TTextCase& c : cases) {
    TMemoryTerminal* term = Install(40, 12);
    TTestApp app;
    auto* d = Desktop->Insert(std::make_unique<TDialog>(TRect(0, 0, 14, 8), ""));
    d->Insert(std::make_unique<TStaticText>(TRect(2, 2, 12, 6), c.Text));
    term->PushAction([&] {
      // The dialog sits at screen (0, 1); the text area at (2, 3).
      for (int r = 0; r < 4; ++r) {
        // A copy is padded, because the cases are const and the terminal returns all 10 cells of
        // the row, blanks included.
        std::string want = c.Rows[static_cast<std::size_t>(r)];
        want.resize(10, ' ');
        EXPECT_EQ(term->Text(2, 3 + r, 10), want) << c.Name << ", row " << r;
      }
      EXPECT_EQ(term->Attr(2, 3), 37) << c.Name;  // the dialog's entry 6
      // This is the view's last cell, opposite the first one checked above, so rows without text
      // must be painted in the text colour too.
      EXPECT_EQ(term->Attr(11, 6), 37) << c.Name;
    });
    term->PushKey(kbAltX);
    app.Run();
  }
}

}  // namespace
