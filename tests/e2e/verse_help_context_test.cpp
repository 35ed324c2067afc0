// Help from where the user stands: F1 over the verse window opens the verse window's
// topic; F1 in the verse box or the About box opens the topic of context 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "support/pty_harness.h"
#include "support/test_files.h"
#include "verse/scramble.h"

namespace fs = std::filesystem;

namespace {

class VerseHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    Base = fs::temp_directory_path() / ("verse_help_context_" + std::to_string(::getpid()));
    fs::remove_all(Base);
    Program = Base / "c" / "SORELT30";
    fs::create_directories(Program);
    fs::copy_file(SORELT30_EXE, Program / "Sorelt30.exe");
    fs::copy_file(fs::path(SORELT_DIST_DIR) / "Help.hlp", Program / "Help.hlp");
    std::string data;
    for (char c : std::string("A verse.$")) data.push_back(static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c))));
    WriteFile(Program / "Sorelt30.dat", data);
    WriteFile(Program / "Sorelt30.ini", "verse line = 0000000000\r\n");
  }
  void TearDown() override { fs::remove_all(Base); }
  fs::path Base, Program;
};

TEST_F(VerseHelp, F1TakesTheContextOfWhatHasTheFocus) {
  PtyOptions o;
  o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
  o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}};
  o.Cwd = (Base / "c").string();
  std::string error;
  auto s = PtySession::Start(o, &error);
  ASSERT_TRUE(s) << error;
  ASSERT_TRUE(s->WaitForText("A verse.", 10000, 6)) << s->ScreenText();
  const std::string f1 = "\x1bOP";
  const auto helpShows = [&](std::string_view topic) {
    return s->WaitForText(topic, 5000, 4) && s->RowText(3).find(" Help ") != std::string::npos;
  };
  const auto helpGone = [&] { return s->WaitUntil([&] { return s->RowText(3).find(" Help ") == std::string::npos; }); };

  s->Send(f1);  // the verse window: context 1
  EXPECT_TRUE(helpShows("The verse window")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();

  s->Send(PtySession::SgrMouse(0, 40, 10, true));  // the verse box
  s->Send(PtySession::SgrMouse(0, 40, 10, false));
  ASSERT_TRUE(s->WaitForText("Love The Lord Almighty God,", 5000, 8)) << s->ScreenText();
  s->Send(f1);
  EXPECT_TRUE(helpShows("How to use help")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();
  s->Send("\x1b");  // closes the verse box
  ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(8).find("Love The Lord") == std::string::npos; }));

  s->Send("\x1bi");  // Alt+I, About
  s->Send("a");
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
  s->Send(f1);
  EXPECT_TRUE(helpShows("How to use help")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();
  s->Send("\x1b");
  s->Send("\x1b" "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

}  // namespace
