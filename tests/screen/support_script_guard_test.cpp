// The script guard fails a screen test whichever way it installs its terminal: each
// of the tests that go around it (support_script_guard_cheats.cpp) is run in a
// process of its own, and must fail, for the reasons it gave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Status holds the raw wait status from pclose, not an exit code. It stays -1 when the pipe could
// not be opened.
struct TRun {
  int Status = -1;
  std::string Output;
};

TRun RunCheat(const std::string& name) {
  // The single quotes keep the shell from expanding a filter such as "*", and 2>&1 puts error
  // output into the text that is searched.
  const std::string command =
      std::string("'") + SORELT_SCRIPT_GUARD_CHEATS + "' --gtest_color=no --gtest_filter='" + name + "' 2>&1";
  TRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads until the child closes its output, so pclose waits for a child that has nothing left to
  // write.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Output.append(buffer, n);
  run.Status = pclose(pipe);
  return run;
}

// Counts matches that do not overlap. An empty part would never advance, so part must hold at
// least one character.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
  return n;
}

const std::string Outside = "a memory terminal was made outside the screen test fixture";
const std::string WentUnused = "a terminal went with its script not all used (1 step left)";
const std::string LeftUnused = "the script was not all used (1 step left)";

TEST(ScriptGuard, EveryWayAroundItFailsTheTest) {
  const struct {
    const char* Name;
    std::vector<std::string> Failures;  // each once
  } cases[] = {
      {"OnTheFixture.ItsOwnTerminal", {WentUnused}},
      {"OnTheFixture.MemoryTerminalInstall", {WentUnused}},
      {"OnTheFixture.UseTerminal", {WentUnused}},
      {"OnTheFixture.TerminalNoProgramTook", {WentUnused}},
      {"OnAFixtureOfItsOwn.UseTerminal", {Outside, WentUnused}},
      {"WithoutAFixture.ScriptAllUsed", {Outside}},
      {"WithoutAFixture.TerminalNoProgramTook", {Outside, LeftUnused}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TRun run = RunCheat(c.Name);
    // WEXITSTATUS means something only after a normal exit, so a failure here ends the test.
    ASSERT_TRUE(WIFEXITED(run.Status)) << run.Output;
    EXPECT_EQ(WEXITSTATUS(run.Status), 1) << run.Output;
    // The space after the name matches the result line, where the time follows, and not the
    // closing list of failed tests, where the name ends the line.
    EXPECT_EQ(Count(run.Output, "[  FAILED  ] " + std::string(c.Name) + " "), 1) << run.Output;
    // The total must equal the number of listed reasons, so an unexpected extra failure shows up
    // too.
    EXPECT_EQ(Count(run.Output, "Failure"), static_cast<int>(c.Failures.size())) << run.Output;
    for (const std::string& f : c.Failures) EXPECT_EQ(Count(run.Output, f), 1) << f << "\n" << run.Output;
    EXPECT_EQ(Count(run.Output, "a check after the end of the program ran"), 0) << run.Output;
  }
}

TEST(ScriptGuard, TestThatSkipsItselfWithStepsLeftIsSkippedNotFailed) {
  const TRun run = RunCheat("OnTheFixture.SkippedPartWay");
  ASSERT_TRUE(WIFEXITED(run.Status)) << run.Output;
  EXPECT_EQ(WEXITSTATUS(run.Status), 0) << run.Output;
  EXPECT_EQ(Count(run.Output, "[  SKIPPED ] OnTheFixture.SkippedPartWay "), 1) << run.Output;
  EXPECT_EQ(Count(run.Output, "Failure"), 0) << run.Output;
}

// The cases above are every test around the guard, and none of them passes.
TEST(ScriptGuard, TheCheatsAreAllThere) {
  const TRun run = RunCheat("*");
  // The seven failing cases in the table plus the one that skips itself; a test added to the
  // cheats must be counted here.
  EXPECT_EQ(Count(run.Output, "[ RUN      ]"), 7 + 1) << run.Output;
  EXPECT_EQ(Count(run.Output, "[       OK ]"), 0) << run.Output;
  EXPECT_EQ(Count(run.Output, "[  PASSED  ] 0 tests."), 1) << run.Output;
}

}  // namespace
