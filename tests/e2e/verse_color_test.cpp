// The verse program's colours as a user changes them, on a pseudo-terminal: the new
// colour shows at once, lands in the installed "Color.Pal" and is there again at the
// next start; F1 in the dialog opens its help topic.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A banner cell that no window covers, between the menu bar and the verse window.
constexpr int BannerX = 10, BannerY = 2;

class VerseColorE2E : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // Installed as setup leaves it, with the palette file under its installed name.
    InstallDelivered({"Sorelt30.dat", "Color.Pal", "Help.hlp", "Sorelt30.ini"});
    Installed = ReadFile(Dir / "Color.Pal");
  }
  void TearDown() override {
    Session.reset();
    TProgramFolderTest::TearDown();
  }

  void Start() {
    Session = StartVerse();
    ASSERT_NE(Session, nullptr);
    ASSERT_TRUE(See("Holy Verse"));
  }
  void Send(std::string_view keys) { ASSERT_TRUE(Session->Send(keys)); }
  bool See(std::string_view text) { return ::See(*Session, text); }
  bool Gone(std::string_view text) { return ::Gone(*Session, text); }
  bool BannerIs(int fg, int bg) {
    return Session->WaitUntil([&] {
      const TPtyCell c = Session->Cell(BannerX, BannerY);
      return c.Fg == fg && c.Bg == bg;
    });
  }
  void Continue() {
    Send(
        "\x1b"
        "c");
    ASSERT_TRUE(Session->WaitForExit());
    EXPECT_EQ(Session->ExitCode(), 0);
    Session.reset();
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path& Dir = Program;
  std::string Installed;
  std::unique_ptr<TPtySession> Session;
};

TEST_F(VerseColorE2E, NewBannerColourShowsAtOnceAndAgainAtTheNextStart) {
  Start();
  ASSERT_TRUE(BannerIs(1, 7)) << Session->ScreenText();  // blue on light grey
  Send(
      "\x1b"
      "o");
  ASSERT_TRUE(See("Colours"));
  // Group "Desktop", item "Banner text"; one colour on in the foreground: green.
  Send("\t\t\x1b[C\r");
  ASSERT_TRUE(Gone("Colours"));
  EXPECT_TRUE(BannerIs(2, 7)) << Session->ScreenText();
  Continue();

  EXPECT_EQ(Entries(), (std::vector<std::string>{"Color.Pal", "Help.hlp", "Sorelt30.dat", "Sorelt30.exe",
                                                 "Sorelt30.ini"}));
  std::string expected = Installed;
  ASSERT_EQ(expected.size(), 161u);
  expected[26] = '\x72';
  EXPECT_EQ(ReadFile(Dir / "Color.Pal"), expected);

  Start();
  EXPECT_TRUE(BannerIs(2, 7)) << Session->ScreenText();
  Continue();
}

TEST_F(VerseColorE2E, F1InTheDialogOpensTheColoursTopicAndEscLeavesAllAsItWas) {
  Start();
  Send(
      "\x1b"
      "o");
  ASSERT_TRUE(See("Colours"));
  Send("\t\t\x1b[C");  // a change that Esc throws away
  Send("\x1bOP");
  ASSERT_TRUE(See("The colours dialog changes"));
  Send("\x1b");
  ASSERT_TRUE(Gone("The colours dialog changes"));
  ASSERT_TRUE(See("Colours"));
  Send("\x1b");
  ASSERT_TRUE(Gone("Colours"));
  EXPECT_TRUE(BannerIs(1, 7)) << Session->ScreenText();
  Continue();
  EXPECT_EQ(ReadFile(Dir / "Color.Pal"), Installed);
}

}  // namespace
