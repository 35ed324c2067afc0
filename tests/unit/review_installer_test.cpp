// The installer as a user sees it where the other tests do not look: the busy box at
// its cells while the copies run, and the mouse on the menus, the installation dialog
// and the confirmation dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/textfile.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "screen/support/memory_screen.h"
#include "support/dos_temp_drives.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace {

// Calls back on every flush, so that a box shown without a modal loop can be read
// while it stands.
class TWatchedTerminal : public TMemoryTerminal {
 public:
  TWatchedTerminal() : TMemoryTerminal(80, 25) {}
  void Flush(const TScreenBuffer& screen) override {
    TMemoryTerminal::Flush(screen);
    if (OnFlush) OnFlush();
  }
  std::function<void()> OnFlush;
};

void NoWait(unsigned) {}
std::int64_t PlentyFree(const std::string&) { return 10'000'000; }

TEST(ReviewInstaller, BusyBoxStandsCentredWhileTheFilesAreCopied) {
  dos_test::TTempDrives drives("SC");
  for (const char* s : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
    drives.WriteFile('S', s, s);
  dos::SetDiskFreeQuery(PlentyFree);
  SetInstallWait(NoWait);
  auto owned = std::make_unique<TWatchedTerminal>();
  TWatchedTerminal* term = owned.get();
  TProgram::UseTerminal(std::move(owned));
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;

  bool seen = false, copiedBefore = true;
  std::string top, text;
  int textAttr = 0, frameAttr = 0;
  bool frame = false;
  term->OnFlush = [&] {
    if (seen || !term->Find("Please wait")) return;
    seen = true;
    // 20 x 3, centred: columns 30 to 49, rows 11 to 13.
    frame = DoubleFrameAt(term, 30, 11, 20, 3);
    top = term->Text(30, 11, 20);
    text = term->Text(32, 12, 16);
    textAttr = AttrOf(term, 32, 12, 16);
    frameAttr = term->Attr(30, 11);
    copiedBefore = drives.Exists('C', "SORELT30/Sorelt30.dat");
  };
  term->PushKey(kbEnter);  // the installation dialog
  term->PushKey(kbEnter);  // Don't Add
  term->PushKey(kbEnter);  // Continue
  app.Install();
  term->OnFlush = nullptr;
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  SetInstallWait(nullptr);
  dos::SetDiskFreeQuery(nullptr);

  ASSERT_TRUE(seen);
  EXPECT_TRUE(frame);
  EXPECT_EQ(top, "\xC9\xCD\xCD\xCD <> Busy <> \xCD\xCD\xCD\xBB");
  EXPECT_EQ(text, "Please wait ....");
  EXPECT_EQ(textAttr, 0x4F);
  EXPECT_EQ(frameAttr, 0x4F);
  EXPECT_FALSE(copiedBefore);
  EXPECT_EQ(drives.ReadFile('C', "SORELT30/Sorelt30.exe"), "Sorelt30.ex_");
}

class ReviewInstallerMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    Term = TMemoryTerminal::Install(80, 25);
    Term->PushKey(kbEsc);  // the About box
    App = std::make_unique<TSetupApp>();
  }
  void TearDown() override { App->Done(); }
  TMemoryTerminal* Term = nullptr;
  std::unique_ptr<TSetupApp> App;
};

TEST_F(ReviewInstallerMouse, MenusOpenTheirBoxesByClicks) {
  bool dialog = false, about = false, warranty = false;
  // " Setup Menu " and its " Install " item.
  Term->PushClick(5, 0);
  Term->PushClick(5, 2);
  Term->PushAction([&] { dialog = DoubleFrameAt(Term, 22, 7, 35, 11) && Term->Find("<> Installation Menu <>"); });
  Term->PushClick(46, 15);  // Cancel
  // " Help ": Warranty on the first row of its box, About on the second.
  Term->PushClick(19, 0);
  Term->PushClick(20, 2);
  Term->PushAction([&] { warranty = DoubleFrameAt(Term, 10, 6, 60, 12) && Term->Find("<< WARRANTY >>"); });
  Term->PushClick(40, 15);  // its OK
  Term->PushClick(19, 0);
  Term->PushClick(20, 3);
  Term->PushAction([&] { about = DoubleFrameAt(Term, 17, 4, 45, 16) && Term->Find(" About "); });
  Term->PushClick(40, 17);  // its OK
  Term->PushClick(5, 24);   // " Exit Setup"
  App->Run();
  EXPECT_TRUE(Term->ScriptEmpty());
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(warranty);
  EXPECT_TRUE(about);
}

TEST_F(ReviewInstallerMouse, DialogFieldsAndButtonsAnswerClicks) {
  // A click on the directory line selects its whole text, so that typing replaces it;
  // a click on the drive's label brings the focus back to the drive line.
  Term->PushClick(40, 12);
  Term->PushText("VERSE");
  Term->PushClick(25, 10);
  Term->PushText("d");
  Term->PushClick(29, 15);  // OK
  TInstallData data;
  EXPECT_EQ(ExecInstallDialog(data), cmOK);
  EXPECT_EQ(data.Drive.Str(), "d");
  EXPECT_EQ(data.Directory.Str(), "VERSE");

  Term->PushClick(47, 15);  // Cancel
  EXPECT_EQ(ExecInstallDialog(data), cmCancel);
  // The dialog has no close icon to click and cannot be dragged away.
  Term->PushClick(24, 7);
  Term->PushAction([&] { EXPECT_TRUE(DoubleFrameAt(Term, 22, 7, 35, 11)); });
  Term->PushKey(kbEsc);
  EXPECT_EQ(ExecInstallDialog(data), cmCancel);

  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  Term->PushClick(54, 15);  // Add
  EXPECT_TRUE(ConfirmAdd(line));
  Term->PushClick(22, 15);  // Don't Add
  EXPECT_FALSE(ConfirmAdd(line));
  Term->PushClick(54, 15);  // Go back
  EXPECT_EQ(ConfirmNotAdded(line), cmCancel);
  Term->PushClick(22, 15);  // Continue
  EXPECT_EQ(ConfirmNotAdded(line), cmOK);
  EXPECT_TRUE(Term->ScriptEmpty());
}

// Runs the update in a fresh installer with these keys; false when they did not fit.
bool UpdateWithKeys(std::string_view line, const std::vector<ushort>& keys) {
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;
  for (ushort k : keys) term->PushKey(k);
  UpdateStartupFile(line, 'C');
  const bool fitted = term->ScriptEmpty();
  app.Done();
  return fitted;
}

// A lone LF at the end (a file edited elsewhere): the added line must start on a
// line of its own, and an installation over the same one must find it there.
TEST(ReviewInstallerStartupFile, LineAfterALoneLineFeedStandsOnItsOwnAndIsFoundAgain) {
  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  for (const std::string before : {"ECHO\n", "\n", "ECHO\r\nPATH C:\\DOS\n\x1a"}) {
    SCOPED_TRACE(testing::PrintToString(before));
    dos_test::TTempDrives drives("C");
    drives.WriteFile('C', "AutoExec.bat", before);
    ASSERT_TRUE(UpdateWithKeys(line, {kbAltA}));
    EXPECT_TRUE(FindStartLine(drives.ReadFile('C', "AutoExec.bat"), line));
    const std::string once = drives.ReadFile('C', "AutoExec.bat");
    EXPECT_EQ(once.substr(once.size() - line.size() - 2), line + "\r\n");
    ASSERT_TRUE(UpdateWithKeys(line, {kbAltA}));
    EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), once);
  }
}

}  // namespace
