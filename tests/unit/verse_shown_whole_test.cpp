// Whether the verse view shows a record whole: by the drawing's own rules, no
// character of it may fall below the view's last row or past its right edge; a
// line broken at the right edge goes on in the next row and is still seen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/verse_data.h"
#include "support/test_files.h"
#include "tv/basic_types.h"
#include "verse/verse_app.h"
#include "verse/verse_view.h"

namespace {

struct TShownCase {
  const char* Record;
  int Width, Height;  // the view's
  bool Whole;
};

TEST(VerseShownWhole, EachCharacterMustLandInsideTheView) {
  // clang-format off
  const TShownCase cases[] = {
      // Rows 1 and 3 hold the verse and its reference; row 0 stays empty.
      {"A verse.\r\n\r\nBook 1:1", 78, 9, true},
      {"A verse.\r\n\r\nBook 1:1", 78, 4, true},
      {"A verse.\r\n\r\nBook 1:1", 78, 3, false},
      {"A verse.\r\n\r\nBook 1:1", 10, 4, true},
      // A line of W - 1 characters and its line end leave an empty row after it.
      {"A verse.\r\n\r\nBook 1:1", 9, 4, false},
      {"A verse.\r\n\r\nBook 1:1", 9, 6, true},
      // A row takes W - 1 characters; the next one is broken into the row below.
      {"123456789",              10, 2, true},
      {"1234567890",             10, 2, false},
      {"1234567890",             10, 3, true},
      {"12345678901234567890",   10, 3, false},
      // A line end after a full row leaves an empty row before the next line.
      {"123456789\r\nab",        10, 3, false},
      {"123456789\r\nab",        10, 4, true},
      // A lone CR goes back to column 0 of the row, a lone LF one row down.
      {"abc\rdef",               10, 2, true},
      {"abc\ndef",               10, 2, false},
      {"abc\ndef",               10, 3, true},
      // Line ends at the end move below the view but show nothing.
      {"abc\r\n\r\n\r\n",        10, 2, true},
      // A view of two columns or less, or without a text row, shows nothing.
      {"a",                       3, 2, true},
      {"a",                       2, 2, false},
      {"a",                      40, 1, false},
      {"a",                      40, 0, false},
      {"a",                      40, -3, false},
      {"a",                      -2, 5, false},
      // Nothing to show is shown whole.
      {"",                        0, 0, true},
  };
  // clang-format on
  for (const TShownCase& c : cases)
    EXPECT_EQ(VerseShownWhole(c.Record, TPoint{c.Width, c.Height}), c.Whole)
        << c.Record << " in " << c.Width << " x " << c.Height;
}

// The view inside the verse window on a screen of this size.
TPoint ViewSize(int width, int height) {
  const TRect r = TVerseApp::VerseWindowBounds(TPoint{width, height});
  return TPoint{r.b.x - r.a.x - 2, r.b.y - r.a.y - 2};
}

std::vector<std::string> DeliveredRecords() {
  std::string bytes = ReadFile(std::string(SORELT_DIST_DIR) + "/Sorelt30.dat");
  for (char& b : bytes) b = static_cast<char>(DecodeStoredByte(static_cast<std::uint8_t>(b)));
  std::vector<std::string> records;
  for (std::size_t start = 0, end = 0; (end = bytes.find(VerseRecordTerminator, start)) != std::string::npos;
       start = end + 1)
    records.push_back(bytes.substr(start, end - start));
  return records;
}

// Their longest take four lines, an empty one and the reference: six text rows,
// which the view has from 80 x 23 up.
TEST(VerseShownWhole, TheDeliveredVersesAreShownWholeFrom80By23Up) {
  const std::vector<std::string> records = DeliveredRecords();
  ASSERT_GT(records.size(), 100u);
  for (const TPoint screen : {TPoint{80, 23}, TPoint{80, 25}, TPoint{132, 43}}) {
    for (const std::string& r : records)
      EXPECT_TRUE(VerseShownWhole(r, ViewSize(screen.x, screen.y)))
          << screen.x << " x " << screen.y << ": " << r;
  }
  // Below that some are not, and none is on the smallest screens.
  int cut = 0;
  for (const std::string& r : records) cut += VerseShownWhole(r, ViewSize(80, 22)) ? 0 : 1;
  EXPECT_GT(cut, 0);
  for (const TPoint screen : {TPoint{40, 12}, TPoint{80, 16}}) {
    for (const std::string& r : records) EXPECT_FALSE(VerseShownWhole(r, ViewSize(screen.x, screen.y))) << r;
  }
}

}  // namespace
