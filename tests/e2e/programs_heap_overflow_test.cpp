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
  std::unique_ptr<PtySession> StartClaiming(const THugeCase& c) {
    PtyOptions o;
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

}  // namespace
