// The one line a program writes when the terminal cannot show it: the name it was
// started by and TERM are outside text, shown with every control escaped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "support/pty_harness.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramMessageText, TheProgramsNameAndTermAreShownEscaped) {
  std::string pattern = (fs::temp_directory_path() / "sorelt30-message-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path base = fs::canonical(pattern);
  const std::string advice = "; set TERM to your terminal's type, for example TERM=xterm-256color\r\n";
  const struct {
    const char* Label;
    std::string Name;  // the program's file name
    std::string Term;
    std::string Says;
  } cases[] = {
      {"a name with a control sequence",
       "x\x1b[2J\xC2\x9B"
       "7my.exe",
       "dumb", "x\\x1B[2J\\xC2\\x9B7my: the terminal type \"dumb\" cannot show full-screen programs"},
      {"TERM with C1 controls", "setup",
       "\xC2\x9B"
       "2J\x9B"
       "7m",
       "setup: the terminal type \"\\xC2\\x9B2J\\x9B7m\" is not known on this system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const fs::path program = base / c.Name;
    fs::copy_file(SETUP_EXE, program, fs::copy_options::overwrite_existing);
    TPtyOptions o;
    o.Argv = {program.string()};
    o.Env = {{"TERM", c.Term}, {"LC_ALL", "C.UTF-8"}, {"SORELT_DRIVES", "C=" + base.string()}};
    o.Cwd = base.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 1);
    EXPECT_EQ(s->Output(), c.Says + advice);
  }
  std::error_code ec;
  fs::remove_all(base, ec);
}

}  // namespace
