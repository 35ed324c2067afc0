// Catching the error boxes of the verse program in tests: with the banner test
// application on the memory terminal, a script that reads each box as it
// appears and closes it with Esc.
//
//   TBannerTestApp app;         // after TMemoryTerminal::Install(80, 25)
//   TBoxLog boxes(term, 2);     // answers up to two boxes
//   ... code that may show boxes ...
//   EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"File Sorelt30.ini Not Found."}));
#pragma once

#include <string>
#include <vector>

#include "support/banner_app.h"
#include "tv/memory_terminal.h"

namespace verse_test {

// The trimmed text of a screen row between two columns.
inline std::string Trimmed(const TMemoryTerminal& term, int x, int y, int width) {
  std::string s = term.Text(x, y, width);
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

struct TBoxLog {
  // A 40 x 9 message box centred on a W x H screen has its text from row 2 of the
  // box on, columns 3 to 37.
  TBoxLog(TMemoryTerminal* term, int count) : Term(term) {
    const int x = (term->Screen.Width - 40) / 2;
    const int y = (term->Screen.Height - 9) / 2;
    for (int i = 0; i < count; ++i) {
      Term->PushAction([this, x, y] {
        TopLines.push_back(Term->Text(x, y, 40));
        Texts.push_back(Trimmed(*Term, x + 3, y + 2, 35));
      });
      Term->PushKey(kbEsc);
    }
  }
  TMemoryTerminal* Term;
  std::vector<std::string> TopLines;  // the frame's top line, with the title
  std::vector<std::string> Texts;     // the first text row of each box
};

}  // namespace verse_test
