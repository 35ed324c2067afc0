// Memory running out: the first failed allocation releases the reserve and the
// program goes on, low on memory; the next one, or a screen too large to be tried,
// ends it with run-time error 203 (heap overflow) and that exit code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "support/app_fixture.h"
#include "tv/app.h"
#include "tv/terminal.h"

namespace {

class OutOfMemoryDeathTest : public TScreenTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TScreenTest::SetUp();
  }
};

constexpr char HeapOverflowReport[] = "Runtime error 203 at .*: heap overflow\\.";

// A terminal whose start needs more memory than there is, as a real one does for the
// frames of a screen that claims millions of cells: it fails the way operator new
// does, calling the new handler until the handler gives up.
class TStartOutOfMemoryTerminal : public TMemoryTerminal {
 public:
  using TMemoryTerminal::TMemoryTerminal;
  bool Start() override {
    for (;;) {
      const std::new_handler onFailure = std::get_new_handler();
      if (onFailure == nullptr) throw std::bad_alloc();
      onFailure();
    }
  }
};

TEST_F(OutOfMemoryDeathTest, TheReserveCoversTheFirstFailureAndTheNextEndsWithAHeapOverflow) {
  TTestApp app;
  // What operator new calls when an allocation fails, before it tries again.
  const std::new_handler onFailure = std::get_new_handler();
  ASSERT_NE(onFailure, nullptr);
  EXPECT_EXIT(
      {
        onFailure();
        if (!LowMemory()) std::exit(1);
        onFailure();
        std::exit(2);
      },
      ::testing::ExitedWithCode(203), HeapOverflowReport);
  onFailure();
  EXPECT_TRUE(LowMemory());
  SetLowMemory(false);
}

TEST_F(OutOfMemoryDeathTest, MemoryRunningOutWhileTheTerminalStartsEndsWithAHeapOverflow) {
  Install<TStartOutOfMemoryTerminal>(80, 25);
  EXPECT_EXIT(
      {
        TTestApp app;
        std::exit(1);
      },
      ::testing::ExitedWithCode(203), HeapOverflowReport);
}

TEST_F(OutOfMemoryDeathTest, AScreenBeyondTheLimitIsNotTried) {
  // clang-format off
  const struct { int W, H; } sizes[] = {{30000, 30000}, {65535, 65535}, {65535, 257}, {4097, 4096}};
  // clang-format on
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.W) + "x" + std::to_string(s.H));
    EXPECT_EXIT(Install(s.W, s.H), ::testing::ExitedWithCode(203), HeapOverflowReport);
    TScreenBuffer b;
    EXPECT_EXIT(b.Resize(s.W, s.H), ::testing::ExitedWithCode(203), HeapOverflowReport);
  }
  // The largest screen allowed is made, and one that grows past it mid-run is not.
  TScreenBuffer b;
  b.Resize(4096, 4096);
  EXPECT_EQ(b.Cells.size(), std::size_t{4096} * 4096);
  EXPECT_EXIT(
      {
        Install(80, 25);
        TTestApp app;
        Term->PushResize(4097, 4096);
        app.Run();
        std::exit(1);
      },
      ::testing::ExitedWithCode(203), HeapOverflowReport);
}

}  // namespace
