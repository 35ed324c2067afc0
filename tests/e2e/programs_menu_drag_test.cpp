// A mouse drag along the menu bar with the button held, as a terminal reports it: the
// programs answer the release, Esc and their keys afterwards, and end when told to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"

namespace fs = std::filesystem;

namespace {

// Left press, and a move with the left button held (SGR mouse reports).
std::string Press(int x, int y) { return TPtySession::SgrMouse(0, x, y, true); }
std::string DragTo(int x, int y) { return TPtySession::SgrMouse(32, x, y, true); }
std::string Release(int x, int y) { return TPtySession::SgrMouse(0, x, y, false); }

class MenuDragE2E : public TProgramFolderTest {};

TEST_F(MenuDragE2E, VerseProgramDragFromATitleToTheEmptyBarEndsOnRelease) {
  for (const int to : {25, 44, 70}) {
    SCOPED_TRACE(to);
    auto s = StartVerse();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Continue", 10000, 24));
    s->Send(Press(4, 0));
    ASSERT_TRUE(s->WaitForText("Alt+O")) << s->ScreenText();
    s->Send(DragTo(to, 0));
    EXPECT_TRUE(Gone(*s, "Alt+O")) << s->ScreenText();
    s->Send(Release(to, 0));
    // The menu is left: Alt+I opens the Info box, Esc closes it, Alt+C ends.
    s->Send("\x1bi");
    EXPECT_TRUE(s->WaitForText("Warranty")) << s->ScreenText();
    s->Send("\x1b");
    EXPECT_TRUE(Gone(*s, "Warranty")) << s->ScreenText();
    s->Pump(200);
    s->Send(
        "\x1b"
        "c");
    ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
  }
}

TEST_F(MenuDragE2E, VerseProgramDragToTheEmptyBarEndsOnEsc) {
  auto s = StartVerse();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24));
  s->Send(Press(4, 0));
  s->Send(DragTo(18, 0));
  ASSERT_TRUE(s->WaitForText("Warranty")) << s->ScreenText();
  s->Send(DragTo(44, 0));
  EXPECT_TRUE(Gone(*s, "Warranty")) << s->ScreenText();
  s->Send("\x1b");
  s->Pump(200);
  s->Send(Release(44, 0));
  s->Send(
      "\x1b"
      "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

TEST_F(MenuDragE2E, InstallerDragPastTheLastTitleEndsOnRelease) {
  auto s = StartSetup();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord"));
  s->Send("\r");
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  s->Send(Press(4, 0));
  ASSERT_TRUE(s->WaitForText("Alt+I")) << s->ScreenText();
  s->Send(DragTo(30, 0));
  EXPECT_TRUE(Gone(*s, "Alt+I")) << s->ScreenText();
  s->Send(Release(30, 0));
  s->Send("\x1bx");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

}  // namespace
