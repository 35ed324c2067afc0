// How the verse view paints its text: one character at a time, each followed by
// blanks over the rest of its row, with CR, LF and the row width moving the place.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/paths.h"
#include "shared/banner.h"
#include "support/app_fixture.h"
#include "support/banner_app.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"
#include "tv/window.h"
#include "verse/verse_view.h"

namespace {

// A folder with a settings file that has no position, so that a new view loads
// nothing and shows no box.
class TQuietFolder {
 public:
  TQuietFolder() {
    Dir = std::filesystem::temp_directory_path() / ("verse_view_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    std::FILE* f = std::fopen((Dir / "Sorelt30.ini").c_str(), "wb");
    std::fputs("other=1\r\n", f);
    std::fclose(f);
    std::string dos;
    EXPECT_TRUE(dos::HostToDosPath(Dir.string(), dos));
    EXPECT_EQ(dos::ChDir(dos), 0);
  }
  ~TQuietFolder() { std::filesystem::remove_all(Dir); }
  std::filesystem::path Dir;
};

struct TDrawCase {
  const char* Name;
  std::string Text;
  bool LoadFailed;
  int Width, Height;
  std::vector<std::string> Rows;  // what the view shows, row by row
};

class VerseViewDraw : public TScreenTest {};

TEST_F(VerseViewDraw, PlacesEachCharacterByTheColumnAndRowSteps) {
  const std::string email = std::string("  ") + SORELT_CONTACT_EMAIL;
  const TDrawCase cases[] = {
      {"line of W - 1 characters leaves an empty row",
       "123456789\r\nAB",
       false,
       10,
       5,
       {"          ", " 123456789", "          ", " AB       ", "          "}},
      {"longer line goes on in column 1 of the next row",
       "1234567890AB",
       false,
       10,
       5,
       {"          ", " 123456789", " 0AB      ", "          ", "          "}},
      {"CR without LF writes from column 0 and wipes to column W - 3",
       "12345678\rX\r\n",
       false,
       10,
       5,
       {"          ", "X       8 ", "          ", "          ", "          "}},
      {"LF without CR goes one row down and two columns on",
       "AB\nCD",
       false,
       10,
       5,
       {"          ", " AB       ", "    CD    ", "          ", "          "}},
      {"LF then CR starts the next line in column 0",
       "AB\n\rCD",
       false,
       10,
       5,
       {"          ", " AB       ", "CD        ", "          ", "          "}},
      {"rows below the view are cut off",
       "1\r\n2\r\n3\r\n4\r\n5\r\n6",
       false,
       10,
       5,
       {"          ", " 1        ", " 2        ", " 3        ", " 4        "}},
      {"a zero byte keeps the character before it",
       std::string("A\0B", 3),
       false,
       10,
       5,
       {"          ", " AAB      ", "          ", "          ", "          "}},
      {"nothing loaded",
       "",
       false,
       10,
       5,
       {"          ", "          ", "          ", "          ", "          "}},
      {"failure panel whatever the text",
       "Some verse\r\nthat is not shown",
       true,
       40,
       6,
       {std::string(40, ' '), " Cannot Display Verse.                  ", std::string(40, ' '),
        " Please contact W.F.N. at :             ", email + std::string(40 - email.size(), ' '),
        std::string(40, ' ')}},
      {"failure panel cut to W - 2 columns",
       "",
       true,
       10,
       5,
       {"          ", " Cannot D ", "          ", " Please c ", email.substr(0, 9) + " "}},
  };
  TQuietFolder folder;
  for (const TDrawCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryTerminal* term = Install(80, 25);
    TBannerTestApp app;
    // The view inside a blue window whose frame leaves it at column 1, row 2.
    auto* w =
        Desktop->Insert(std::make_unique<TWindow>(TRect(0, 1, c.Width + 2, c.Height + 3), "", wnNoNumber));
    auto* v = w->Insert(std::make_unique<TVerseView>(TRect(1, 1, c.Width + 1, c.Height + 1)));
    ASSERT_FALSE(v->LoadFailed);
    v->VerseText.fill(0);
    if (!c.Text.empty() || c.LoadFailed) {
      // As LoadVerse leaves it: the verse, then blanks.
      v->VerseText.fill(' ');
      std::copy(c.Text.begin(), c.Text.end(), v->VerseText.begin());
    }
    v->LoadFailed = c.LoadFailed;
    v->DrawView();
    term->PushAction([&] {
      for (int y = 0; y < c.Height; ++y) {
        EXPECT_EQ(term->Text(1, 2 + y, c.Width), c.Rows[static_cast<std::size_t>(y)]) << "row " << y;
        for (int x = 0; x < c.Width; ++x) EXPECT_EQ(term->Attr(1 + x, 2 + y), 0x17) << x << "," << y;
      }
      // Nothing is painted outside the view: the frame is still whole.
      EXPECT_EQ(term->Char(c.Width + 1, 3), 0xBA);
      EXPECT_EQ(term->Char(0, 3), 0xBA);
    });
    term->PushKey(kbAltX);
    app.Run();
    EXPECT_EQ(v->TextColor, 0x17);
  }
}

TEST_F(VerseViewDraw, ANewViewStartsWithEverythingZero) {
  TQuietFolder folder;
  TVerseView v(TRect(0, 0, 78, 9));
  EXPECT_EQ(v.TextColor, 0);
  EXPECT_FALSE(v.LoadFailed);
  for (std::uint8_t b : v.VerseText) ASSERT_EQ(b, 0);
}

}  // namespace
