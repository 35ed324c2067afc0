// The records of the verse data file: where the next one starts, and which one ends
// right before a stored position (the one shown last).
#include "formats/verse_record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TBeforeCase {
  const char* File;  // decoded
  int Position;
  bool Found;
  const char* Record;
};

TEST(VerseRecordTest, TheRecordBeforeAPositionIsTheOneShownLast) {
  // clang-format off
  const TBeforeCase cases[] = {
      {"One$Two$Three$", 4,  true,  "One"},
      {"One$Two$Three$", 8,  true,  "Two"},
      // Position 0 follows the last record: the rotation has started over.
      {"One$Two$Three$", 0,  true,  "Three"},
      {"One$",           0,  true,  "One"},
      {"$Two$",          1,  true,  ""},
      // Bytes after the last terminator are no record; 0 still means the last one.
      {"One$Two$junk",   0,  true,  "Two"},
      // No record ends right before these positions.
      {"One$Two$Three$", 2,  false, ""},
      {"One$Two$Three$", 15, false, ""},
      {"One$Two$Three$", -1, false, ""},
      {"no terminator",  0,  false, ""},
      {"",               0,  false, ""},
  };
  // clang-format on
  for (const TBeforeCase& c : cases) {
    std::size_t start = 99, length = 99;
    EXPECT_EQ(FindRecordBefore(c.File, c.Position, start, length), c.Found) << c.File << " at " << c.Position;
    if (c.Found) {
      EXPECT_EQ(std::string(c.File).substr(start, length), c.Record) << c.File << " at " << c.Position;
    }
  }
}

TEST(VerseRecordTest, ARecordTooLongToBeShownIsNotTheOneShownLast) {
  const std::string longest(VerseWindowSize - 1, 'a');
  const std::string file = "One$" + longest + "$" + longest + "a$";
  std::size_t start = 0, length = 0;
  EXPECT_TRUE(FindRecordBefore(file, 4 + VerseWindowSize, start, length));
  EXPECT_EQ(length, longest.size());
  EXPECT_FALSE(FindRecordBefore(file, 0, start, length));
}

TEST(VerseRecordTest, TheNextPositionFollowsTheTerminatorOrStartsOver) {
  struct TNextCase {
    int Position;
    std::size_t TerminatorAt;
    std::int64_t Size;
    int Next;
  };
  const TNextCase cases[] = {
      {0, 3, 14, 4},        {4, 3, 14, 8}, {8, 5, 14, 0}, {0, 3, 4, 0}, {32760, 6, 40000, 32767},
      {32760, 7, 40000, 0},
  };
  for (const TNextCase& c : cases) EXPECT_EQ(NextVersePosition(c.Position, c.TerminatorAt, c.Size), c.Next);
  EXPECT_EQ(FormatVersePosition(42), "0000000042");
}

}  // namespace
