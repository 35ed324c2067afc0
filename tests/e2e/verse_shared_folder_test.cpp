// The verse program in a shared installation, on a pseudo-terminal: the folder is
// closed to the user who starts it, its files are open to all. The rotation moves on
// at each start and a new colour is kept, with no error box and nothing new in the
// folder. As root the program runs as "nobody", so that the folder binds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/shared_folder.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int BannerX = 10, BannerY = 2;

class VerseSharedFolderE2E : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Color.Pal", "Help.hlp"});
    InstallTwoVerses();
    for (const char* f : {"Sorelt30.ini", "Color.Pal"}) shared_folder::OpenToAll(Program / f);
    Before = Entries();
    Palette = ReadFile(Program / "Color.Pal");
    shared_folder::CloseFolder(Base, Program);
  }
  void TearDown() override {
    Session.reset();
    shared_folder::ReopenFolder(Program);
    TProgramFolderTest::TearDown();
  }

  void StartShared() {
    TPtyOptions o;
    o.Argv = shared_folder::AsUserPrefix();
    o.Argv.push_back((Program / "Sorelt30.exe").string());
    o.Argv.push_back("\\SORELT30");
    Session = Start(o);
    ASSERT_NE(Session, nullptr);
    ASSERT_TRUE(See(*Session, "Holy Verse")) << Session->ScreenText();
  }
  void Continue() {
    ASSERT_TRUE(
        Session->Send("\x1b"
                      "c"));
    ASSERT_TRUE(Session->WaitForExit());
    EXPECT_EQ(Session->ExitCode(), 0);
    Session.reset();
  }
  bool BannerIs(int fg, int bg) {
    return Session->WaitUntil([&] {
      const TPtyCell c = Session->Cell(BannerX, BannerY);
      return c.Fg == fg && c.Bg == bg;
    });
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Program)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<std::string> Before;
  std::string Palette;
  std::unique_ptr<TPtySession> Session;
};

TEST_F(VerseSharedFolderE2E, TheRotationMovesOnAndANewColourIsKept) {
  StartShared();
  ASSERT_TRUE(See(*Session, "First verse.")) << Session->ScreenText();
  EXPECT_EQ(Session->ScreenText().find("Error"), std::string::npos) << Session->ScreenText();
  // Group "Desktop", item "Banner text"; one colour on in the foreground: green.
  ASSERT_TRUE(
      Session->Send("\x1b"
                    "o"));
  ASSERT_TRUE(See(*Session, "Colours"));
  ASSERT_TRUE(Session->Send("\t\t\x1b[C\r"));
  ASSERT_TRUE(Gone(*Session, "Colours"));
  EXPECT_TRUE(BannerIs(2, 7)) << Session->ScreenText();
  EXPECT_EQ(Session->ScreenText().find("Error"), std::string::npos) << Session->ScreenText();
  Continue();
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), MovedOnIni);
  std::string expected = Palette;
  ASSERT_EQ(expected.size(), 161u);
  expected[26] = '\x72';
  EXPECT_EQ(ReadFile(Program / "Color.Pal"), expected);
  EXPECT_EQ(Entries(), Before);

  StartShared();
  EXPECT_TRUE(See(*Session, "Second verse.")) << Session->ScreenText();
  EXPECT_TRUE(BannerIs(2, 7)) << Session->ScreenText();
  EXPECT_EQ(Session->ScreenText().find("Error"), std::string::npos) << Session->ScreenText();
  Continue();
  EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), StartIni);
  EXPECT_EQ(Entries(), Before);
}

}  // namespace
