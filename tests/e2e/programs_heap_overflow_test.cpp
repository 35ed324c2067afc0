// Both programs on a terminal that claims a screen too large for memory (30000 x
// 30000 and up), at start and after a resize: the program ends with run-time error
// 203 (heap overflow), reported on the shell's screen after the terminal is given
// back, with 203 as its exit status. The screen read back stays 80 x 25.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace {

struct THugeCase {
  bool Setup;  // the installer, else the verse program
  bool AtStart;
  int W, H;
};

class HeapOverflow : public TProgramFolderTest, public ::testing::WithParamInterface<THugeCase> {
 protected:
  std::unique_ptr<TPtySession> StartClaiming(const THugeCase& c) {
    TPtyOptions o;
    if (c.AtStart) {
      o.TtyWidth = c.W;
      o.TtyHeight = c.H;
    }
    if (c.Setup) {
      o.Argv = {SETUP_EXE};
      o.Cwd = Source.string();
    } else {
      o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
    }
    return Start(o);
  }
};

TEST_P(HeapOverflow, EndsWithRunTimeError203OnTheShellsScreen) {
  const THugeCase c = GetParam();
  auto s = StartClaiming(c);
  ASSERT_TRUE(s);
  if (!c.AtStart) {
    ASSERT_TRUE(c.Setup ? s->WaitForText("Always Serving The Lord") : s->WaitForText("Continue", 10000, 24))
        << s->ScreenText();
    s->SetTtySize(c.W, c.H);
  }
  ASSERT_TRUE(s->WaitForExit(20000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 203);
  const std::string screen = s->ScreenText();
  EXPECT_NE(screen.find("Runtime error 203 at "), std::string::npos) << screen;
  EXPECT_NE(s->Output().find("heap overflow."), std::string::npos) << screen;
  ExpectTerminalGivenBack(*s);
  // At start nothing was read yet, so the verse's position has not moved.
  if (!c.Setup && c.AtStart) {
    EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
  }
}

std::string CaseName(const ::testing::TestParamInfo<THugeCase>& info) {
  const THugeCase& c = info.param;
  return std::string(c.Setup ? "Setup" : "Verse") + (c.AtStart ? "AtStart" : "AfterResize") +
         std::to_string(c.W) + "x" + std::to_string(c.H);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeapOverflow,
                         ::testing::Values(THugeCase{false, true, 30000, 30000},
                                           THugeCase{false, false, 30000, 30000},
                                           THugeCase{false, true, 65535, 65535},
                                           THugeCase{true, true, 30000, 30000},
                                           THugeCase{true, false, 65535, 300}),
                         CaseName);

// An address space too small for the frames of a screen that the limit allows (4000 x
// 4000 cells take 32 MB each, the programs start in less than 8 MB at 80 x 25): the
// allocation fails as the terminal starts, and that too is run-time error 203.
class HeapOverflowAsTheTerminalStarts : public TProgramFolderTest {};

TEST_F(HeapOverflowAsTheTerminalStarts, EndsWithRunTimeError203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#endif
#endif
  for (const bool setup : {false, true}) {
    SCOPED_TRACE(setup ? "setup" : "Sorelt30");
    TPtyOptions o;
    o.TtyWidth = 4000;
    o.TtyHeight = 4000;
    o.Argv = {"/bin/sh", "-c", "ulimit -v 20480 && exec \"$0\" \"$@\""};
    if (setup) {
      o.Argv.push_back(SETUP_EXE);
      o.Cwd = Source.string();
    } else {
      o.Argv.push_back((Program / "Sorelt30.exe").string());
      o.Argv.push_back("\\SORELT30");
    }
    auto s = Start(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForExit(20000)) << s->ScreenText();
    EXPECT_EQ(s->TermSignal(), 0);
    EXPECT_EQ(s->ExitCode(), 203);
    EXPECT_NE(s->Output().find("heap overflow."), std::string::npos) << s->Output();
    if (!setup) {
      EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
    }
  }
}

}  // namespace
