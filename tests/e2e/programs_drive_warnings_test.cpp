// The drive table's warnings as a user sees them: after the program has given the
// screen back, on a terminal with an alternate screen and on one without.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/pty_harness.h"

namespace {

namespace fs = std::filesystem;

struct TWarnedStart {
  const char* Label;
  const char* Program;
  const char* Term;
  const char* Shown;  // on the screen once the program runs
  const char* Quit;
};

void PrintTo(const TWarnedStart& s, std::ostream* os) { *os << s.Label; }

class DriveWarningsE2E : public ::testing::TestWithParam<TWarnedStart> {};

TEST_P(DriveWarningsE2E, AreReadableAfterTheScreenIsGivenBack) {
  std::string pattern = (fs::temp_directory_path() / "sorelt30-warn-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path base = fs::canonical(pattern);
  fs::copy(SORELT_DIST_DIR, base);
  TPtyOptions o;
  o.Argv = {GetParam().Program};
  o.Env = {{"SORELT_DRIVES", "C=" + base.string() + ";Q=relative"}, {"TERM", GetParam().Term}};
  o.Cwd = base.string();
  std::string error;
  auto session = TPtySession::Start(o, &error);
  ASSERT_NE(session, nullptr) << error;
  ASSERT_TRUE(session->WaitForText(GetParam().Shown)) << session->ScreenText();
  ASSERT_TRUE(session->Send(GetParam().Quit));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitCode(), 0);
  EXPECT_NE(session->ScreenText().find("SORELT_DRIVES: entry \"Q=relative\" ignored"), std::string::npos)
      << session->ScreenText();
  session.reset();
  std::error_code ec;
  fs::remove_all(base, ec);
}

INSTANTIATE_TEST_SUITE_P(Programs, DriveWarningsE2E,
                         ::testing::Values(TWarnedStart{"Setup", SETUP_EXE, "xterm-256color",
                                                        "Always Serving The Lord", "\x1b\x1bx"},
                                           TWarnedStart{"SetupWithoutAlternateScreen", SETUP_EXE, "vt100",
                                                        "Always Serving The Lord", "\x1b\x1bx"},
                                           TWarnedStart{"VerseWithoutAlternateScreen", SORELT30_EXE, "vt100",
                                                        "In the beginning God created",
                                                        "\x1b"
                                                        "c"}),
                         [](const auto& test) { return std::string(test.param.Label); });

// An entry holding control sequences (CSI as U+009B and as a raw byte, ESC) would
// clear the screen after the program and write a fake prompt in reverse video: the
// warning shows each of their bytes as \xHH instead.
TEST(DriveWarningsControls, AreShownEscapedAfterTheProgramEnds) {
  std::string pattern = (fs::temp_directory_path() / "sorelt30-warn-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path base = fs::canonical(pattern);
  fs::copy(SORELT_DIST_DIR, base);
  const std::string hostile =
      "Q\xC2\x9B"
      "2J\xC2\x9B"
      "7m$ \x9B"
      "0m\x1b[H\xE7\x94\xA8";
  TPtyOptions o;
  o.Argv = {SETUP_EXE};
  o.Env = {{"SORELT_DRIVES", "C=" + base.string() + ";" + hostile}, {"LC_ALL", "C.UTF-8"}};
  o.Cwd = base.string();
  std::string error;
  auto session = TPtySession::Start(o, &error);
  ASSERT_NE(session, nullptr) << error;
  ASSERT_TRUE(session->WaitForText("Always Serving The Lord")) << session->ScreenText();
  ASSERT_TRUE(session->Send("\x1b\x1bx"));
  ASSERT_TRUE(session->WaitForExit());
  EXPECT_EQ(session->ExitCode(), 0);
  const std::string& out = session->Output();
  // The last character is one the locale shows; the rest is escaped.
  EXPECT_NE(
      out.find("SORELT_DRIVES: entry \"Q\\xC2\\x9B2J\\xC2\\x9B7m$ \\x9B0m\\x1B[H\xE7\x94\xA8\" ignored"),
      std::string::npos)
      << session->ScreenText();
  for (const char* obeyed : {"\xC2\x9B"
                             "2J",
                             "\x9B"
                             "7m",
                             "\x9B"
                             "0m",
                             "\x1b[H\xE7"})
    EXPECT_EQ(out.find(obeyed), std::string::npos) << "sent as it stands";
  session.reset();
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
