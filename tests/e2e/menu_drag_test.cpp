// A mouse drag along the menu bar with the button held, as a terminal reports it: the
// programs answer the release, Esc and their keys afterwards, and end when told to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/pty_harness.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Left press, and a move with the left button held (SGR mouse reports).
std::string Press(int x, int y) { return PtySession::SgrMouse(0, x, y, true); }
// In SGR reports 32 is added to the button code for motion, so the left button, 0, becomes 32
// while it is held.
std::string DragTo(int x, int y) { return PtySession::SgrMouse(32, x, y, true); }
// An SGR release keeps the button number and differs from the press only in its final character,
// which the last argument selects.
std::string Release(int x, int y) { return PtySession::SgrMouse(0, x, y, false); }

class MenuDragE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time in separate folders; the
    // removal below clears what an earlier run with the same id may have left.
    Base = fs::temp_directory_path() / ("menu_drag_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Base);
    Program = Base / "c" / "SORELT30";
    fs::create_directories(Program);
    fs::create_directories(Base / "src");
    fs::copy_file(SORELT30_EXE, Program / "Sorelt30.exe");
    // One verse is enough here, since these tests look at the menus and not at the text.
    WriteFile(Program / "Sorelt30.dat", Scramble("A verse.\r\n\r\nBook 1:1$"));
    WriteFile(Program / "Sorelt30.ini", "verse line = 0000000000\r\n");
    // Setup is started with this folder as its current directory, apart from the program already
    // placed on drive C.
    for (const char* f : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
      fs::copy_file(fs::path(SORELT_DIST_DIR) / f, Base / "src" / f);
  }
  void TearDown() override { fs::remove_all(Base); }

  std::unique_ptr<PtySession> Start(const std::string& exe, const fs::path& cwd, std::vector<std::string> args = {}) {
    PtyOptions o;
    o.Argv = {exe};
    for (auto& a : args) o.Argv.push_back(a);
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}};
    o.Cwd = cwd.string();
    std::string error;
    auto s = PtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  // Returns false if the text is still on the screen when the wait runs out, so callers must check
  // the result.
  static bool Gone(PtySession& s, std::string_view text) {
    return s.WaitUntil([&] { return s.ScreenText().find(text) == std::string::npos; });
  }

  fs::path Base, Program;
};

TEST_F(MenuDragE2E, VerseProgramDragFromATitleToTheEmptyBarEndsOnRelease) {
  // Columns 25, 44 and 70 all lie on the bar to the right of the titles. Each gets a new session,
  // so a menu stuck in one round cannot affect the next.
  for (const int to : {25, 44, 70}) {
    SCOPED_TRACE(to);
    auto s = Start((Program / "Sorelt30.exe").string(), Base / "c", {"\\SORELT30"});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Continue", 10000, 24));
    s->Send(Press(4, 0));
    ASSERT_TRUE(s->WaitForText("Alt+O")) << s->ScreenText();
    s->Send(DragTo(to, 0));
    // The open menu must close on the move alone; the release is not sent until this has been
    // seen.
    EXPECT_TRUE(Gone(*s, "Alt+O")) << s->ScreenText();
    s->Send(Release(to, 0));
    // The menu is left: Alt+I opens the Info box, Esc closes it, Alt+C ends.
    s->Send("\x1bi");
    EXPECT_TRUE(s->WaitForText("Warranty")) << s->ScreenText();
    s->Send("\x1b");
    EXPECT_TRUE(Gone(*s, "Warranty")) << s->ScreenText();
    // Alt+C starts with the same byte as Esc. The pause lets the program take the lone Esc as a
    // key of its own before more bytes arrive.
    s->Pump(200);
    s->Send("\x1b" "c");
    ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
  }
}

TEST_F(MenuDragE2E, VerseProgramDragToTheEmptyBarEndsOnEsc) {
  auto s = Start((Program / "Sorelt30.exe").string(), Base / "c", {"\\SORELT30"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24));
  s->Send(Press(4, 0));
  // Column 18 is on the next title, so the drag first switches menus; Warranty on the screen shows
  // that it did before the move on to the empty bar.
  s->Send(DragTo(18, 0));
  ASSERT_TRUE(s->WaitForText("Warranty")) << s->ScreenText();
  s->Send(DragTo(44, 0));
  EXPECT_TRUE(Gone(*s, "Warranty")) << s->ScreenText();
  // Esc comes while the button is still held. The release follows only after the pause, when the
  // menu should already be gone, and must not disturb the Alt+C after it.
  s->Send("\x1b");
  s->Pump(200);
  s->Send(Release(44, 0));
  s->Send("\x1b" "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

TEST_F(MenuDragE2E, InstallerDragPastTheLastTitleEndsOnRelease) {
  auto s = Start(SETUP_EXE, Base / "src");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord"));
  s->Send("\r");
  // The press has to wait for the greeting to go, or it would land while that box is still up.
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  s->Send(Press(4, 0));
  ASSERT_TRUE(s->WaitForText("Alt+I")) << s->ScreenText();
  s->Send(DragTo(30, 0));
  EXPECT_TRUE(Gone(*s, "Alt+I")) << s->ScreenText();
  s->Send(Release(30, 0));
  // Alt+X ends setup only if the menu has given the keyboard back. The literal needs no split, as
  // x is not a hex digit.
  s->Send("\x1bx");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

}  // namespace
