// Rectangles: moving, growing, the common part and the bounding box of two, and which
// points one holds (the top left corner inclusive, the bottom right exclusive).
#include <gtest/gtest.h>

#include "tv/objects.h"

namespace {

// Both expected results are exact corners, so an empty intersection is compared as it comes out
// rather than as some standard empty rectangle.
struct TTwoRectCase {
  const char* Name;
  TRect First;
  TRect Second;
  TRect Intersection;
  TRect Union;
};

// Intersect takes the larger of the top left corners and the smaller of the bottom right ones. For
// "apart" that is (5, 6) and (2, 2), an inverted rectangle that is left as it is and counts as
// empty.
const TTwoRectCase TwoRectCases[] = {
    {"overlapping", TRect(0, 0, 10, 5), TRect(4, 2, 20, 8), TRect(4, 2, 10, 5), TRect(0, 0, 20, 8)},
    {"one inside the other", TRect(0, 0, 80, 25), TRect(10, 5, 30, 9), TRect(10, 5, 30, 9),
     TRect(0, 0, 80, 25)},
    {"apart", TRect(0, 0, 2, 2), TRect(5, 6, 7, 9), TRect(5, 6, 2, 2), TRect(0, 0, 7, 9)},
    {"the same", TRect(3, 4, 5, 6), TRect(3, 4, 5, 6), TRect(3, 4, 5, 6), TRect(3, 4, 5, 6)},
    {"negative corners", TRect(-5, -3, 1, 1), TRect(-1, -8, 4, 0), TRect(-1, -3, 1, 0), TRect(-5, -8, 4, 1)},
};

TEST(RectTest, IntersectKeepsTheCommonPartAndUnionTheBoxAroundBoth) {
  for (const TTwoRectCase& c : TwoRectCases) {
    SCOPED_TRACE(c.Name);
    TRect common = c.First;
    EXPECT_EQ(common.Intersect(c.Second), c.Intersection);
    EXPECT_EQ(common, c.Intersection);  // in place, and the result returned
    TRect both = c.First;
    EXPECT_EQ(both.Union(c.Second), c.Union);
    EXPECT_EQ(both, c.Union);
    // Either order gives the same.
    TRect reversed = c.Second;
    EXPECT_EQ(reversed.Union(c.First), c.Union);
    // Union has overwritten this copy, so it must be set again before Intersect is tried.
    reversed = c.Second;
    EXPECT_EQ(reversed.Intersect(c.First), c.Intersection);
  }
}

TEST(RectTest, TwoRectanglesApartHaveAnEmptyCommonPart) {
  TRect r(0, 0, 2, 2);
  EXPECT_TRUE(r.Intersect(TRect(5, 6, 7, 9)).Empty());
  EXPECT_FALSE(TRect(0, 0, 2, 2).Intersect(TRect(1, 1, 3, 3)).Empty());
  // The common part is (4, 0, 4, 4): its height is 4 but its width is 0, and that is enough to
  // make it empty.
  EXPECT_TRUE(TRect(0, 0, 4, 4).Intersect(TRect(4, 0, 8, 4)).Empty());  // touching edges only
}

TEST(RectTest, MoveShiftsBothCornersAndGrowMovesBothEdgesOutwards) {
  TRect moved(1, 2, 11, 7);
  EXPECT_EQ(moved.Move(3, -2), TRect(4, 0, 14, 5));
  TRect grown(10, 5, 30, 9);
  EXPECT_EQ(grown.Grow(2, 1), TRect(8, 4, 32, 10));
  // This starts from the rectangle the first Grow left, (8, 4, 32, 10). Negative amounts pull the
  // edges in: 8 + 3 = 11, 4 + 2 = 6, 32 - 3 = 29 and 10 - 2 = 8.
  EXPECT_EQ(grown.Grow(-3, -2), TRect(11, 6, 29, 8));
  EXPECT_EQ(grown.Width(), 18);
  EXPECT_EQ(grown.Height(), 2);
}

TEST(RectTest, ContainsTheTopLeftCornerButNotTheBottomRight) {
  const TRect r(2, 3, 6, 5);
  struct TPointCase {
    TPoint Point;
    bool Inside;
  };
  const TPointCase points[] = {
      {{2, 3}, true},  {{5, 4}, true},  {{6, 4}, false}, {{5, 5}, false},
      {{1, 3}, false}, {{2, 2}, false}, {{4, 4}, true},
  };
  for (const TPointCase& p : points) {
    SCOPED_TRACE(::testing::Message() << p.Point.x << "," << p.Point.y);
    EXPECT_EQ(r.Contains(p.Point), p.Inside);
  }
  // With left and right both 3, no x satisfies 3 <= x < 3, so even the corner itself is outside.
  EXPECT_FALSE(TRect(3, 3, 3, 9).Contains({3, 3}));
}

}  // namespace
