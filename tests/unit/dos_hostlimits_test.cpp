// The host's limits as a program checks them at its start: free descriptors and the
// stack, each refused with a run-time error that names the limit, or raised where
// the hard limit allows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dos/hostlimits.h"
#include "support/test_files.h"

namespace {

rlim_t SoftLimit(int resource) {
  rlimit l{};
  getrlimit(static_cast<__rlimit_resource_t>(resource), &l);
  return l.rlim_cur;
}

// The soft limit the check leaves, when it lets the program go on.
struct TLeft {
  rlim_t Low, High;
};

// In a death test's child: the limit set and the descriptors below 32 taken but
// `freeDescriptors`, then the check. When the check lets the program go on, the
// child ends with 0 if the soft limit is then within `left`.
[[noreturn]] void CheckUnder(int resource, rlim_t soft, rlim_t hard, TLeft left, int freeDescriptors = 8) {
  const rlimit l = {soft, hard};
  if (setrlimit(static_cast<__rlimit_resource_t>(resource), &l) != 0) std::_Exit(99);
  TDescriptorsTaken taken(freeDescriptors, 32);
  dos::CheckHostLimits();
  const rlim_t now = SoftLimit(resource);
  std::_Exit(now >= left.Low && now <= left.High ? 0 : 1);
}

// Two descriptors free below 32: refused while the hard limit is 32, the soft limit
// raised by the three missing where the hard one allows.
TEST(DosHostLimitsDeathTest, TooFewFreeDescriptorsIsRunTimeError4UnlessTheSoftLimitCanRise) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckUnder(RLIMIT_NOFILE, 32, 32, {32, 32}, 2), ::testing::ExitedWithCode(4),
              "^Runtime error 4 at Z:.*: too many open files \\(ulimit -n is 32 with 30 open; this "
              "program needs 35\\)\\.\n$");
  EXPECT_EXIT(CheckUnder(RLIMIT_NOFILE, 32, 40, {35, 35}, 2), ::testing::ExitedWithCode(0), "^$");
}

// The need is 256 KB beyond what the test already takes; a soft limit is raised to
// the need, not beyond.
TEST(DosHostLimitsDeathTest, TooSmallAStackIsRunTimeError8UnlessTheSoftLimitCanRise) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  constexpr rlim_t Kb = 1024;
  EXPECT_EXIT(CheckUnder(RLIMIT_STACK, 200 * Kb, 200 * Kb, {0, 0}), ::testing::ExitedWithCode(8),
              "^Runtime error 8 at Z:.*: not enough memory \\(ulimit -s is 200 KB; this program needs "
              "2[5-9][0-9] KB\\)\\.\n$");
  EXPECT_EXIT(CheckUnder(RLIMIT_STACK, 96 * Kb, 8192 * Kb, {256 * Kb, 300 * Kb}),
              ::testing::ExitedWithCode(0), "^$");
  EXPECT_EXIT(CheckUnder(RLIMIT_STACK, 8192 * Kb, 8192 * Kb, {8192 * Kb, 8192 * Kb}),
              ::testing::ExitedWithCode(0), "^$");
}

TEST(DosHostLimits, OutOfDescriptorsOnlyWhenNoneIsFree) {
  EXPECT_FALSE(dos::OutOfDescriptors());
  {
    TDescriptorsTaken taken;
    EXPECT_TRUE(dos::OutOfDescriptors());
  }
  {
    TDescriptorsTaken taken(1);
    EXPECT_FALSE(dos::OutOfDescriptors());
  }
}

// The stack's end is where the kernel's map of the process puts it, above every
// frame; the limit is the soft one.
TEST(DosHostLimits, MainStackExtentIsTheKernelsStackAndItsLimit) {
  const dos::TStackExtent e = dos::MainStackExtent();
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::uintptr_t mapEnd = 0;
  std::istringstream maps(ReadFile("/proc/self/maps"));
  for (std::string line; std::getline(maps, line);)
    if (line.ends_with("[stack]")) mapEnd = std::stoull(line.substr(line.find('-') + 1), nullptr, 16);
  ASSERT_NE(mapEnd, 0u);
  EXPECT_EQ(e.End, mapEnd);
  EXPECT_GT(e.End, here);
  const rlim_t limit = SoftLimit(RLIMIT_STACK);
  if (limit == RLIM_INFINITY) {
    EXPECT_EQ(e.Limit, 0u);
  } else {
    EXPECT_EQ(e.Limit, limit);
    EXPECT_LT(e.End - here, e.Limit);
  }
}

}  // namespace
