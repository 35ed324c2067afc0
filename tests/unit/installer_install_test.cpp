// The install procedure on the memory terminal, from the dialog to the completion
// box, with the sources on drive S (current) and the target on drive C.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "support/dos_temp_drives.h"
#include "tv/app.h"
#include "screen/support/memory_screen.h"
#include "tv/memory_terminal.h"

namespace {

// Drives TSetupApp through whole installations by queueing keys and checks on a memory terminal
// before the code that reads them runs. Start builds the terminal and the application, Answer
// queues the dialog's input, and Check queues assertions that run when the script reaches them.
// The order of the queue must match the order in which the boxes appear. Free space and the final
// wait go through hooks whose results lie in variables outside the fixture, so a test has to clear
// those it uses. Entries, Installed and Plus supply the actual and expected contents of drive C.
class InstallerProcedure : public ::testing::Test {
 protected:
  // Starts the installer; the About box it shows at once is closed with Esc.
  void Start(int mode = apColor) {
    Term = TMemoryTerminal::Install(80, 25, mode);
    // Queued before the constructor runs, since the constructor already waits for this key.
    Term->PushKey(kbEsc);
    App = std::make_unique<TSetupApp>();
  }
  // App is null here when a test has already called Done and reset it. The wait hook outlives the
  // fixture, so it is taken out for the tests that follow.
  void TearDown() override {
    if (App) App->Done();
    SetInstallWait(nullptr);
  }
  // Checks at the point of the script that is reached next.
  void Check(std::function<void()> f) {
    // f is copied into the action because it runs later, inside Install or Run, when Check has
    // long returned.
    Term->PushAction([this, f] {
      ++Checks;
      const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
      // A failed expectation adds a part to the test result and a passed one does not, so a
      // changed count means f failed and the screen is printed with it.
      const int before = result->total_part_count();
      f();
      if (result->total_part_count() != before) ADD_FAILURE() << Screen(Term);
    });
  }
  TMemoryTerminal* Term = nullptr;
  std::unique_ptr<TSetupApp> App;
  int Checks = 0;
};

std::int64_t FreeBytes = 0;
int FreeQueries = 0;
// Answers the same for any path. The count shows whether the installer asked at all: an invalid
// drive must be refused with 0 queries.
std::int64_t FakeFree(const std::string&) {
  ++FreeQueries;
  return FreeBytes;
}

TMemoryTerminal* WaitTerm = nullptr;
std::vector<unsigned> Waits;
bool CompletionShown = false;
// Stands in for the pause during which the completion box is on show, so the screen has to be
// examined here. The box is 28 wide, and the 26 \xCD between its corners must be unbroken, which
// rules out a title in the top edge.
void RecordWait(unsigned ms) {
  Waits.push_back(ms);
  CompletionShown = DoubleFrameAt(WaitTerm, 26, 10, 28, 5) && WaitTerm->Text(29, 12, 22) == "Installation Complete." &&
                    WaitTerm->Attr(29, 12) == 0x4F && WaitTerm->Text(27, 10, 26) == std::string(26, '\xCD') &&
                    !WaitTerm->Find("Please wait");
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Sorelt30.ex_ is installed as Sorelt30.exe. The order matters to the missing Help.hlp case, which
// expects the three files before it to be copied and Sorelt30.ini not.
const char* const Sources[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"};

// Already in sorted order, the directory first, because the result is compared directly with
// Entries.
std::vector<std::string> Installed(const std::string& dir) {
  return {dir, dir + "/Color.Pal", dir + "/Help.hlp", dir + "/Sorelt30.dat", dir + "/Sorelt30.exe",
          dir + "/Sorelt30.ini"};
}

// Sorted again since the additions may belong in front: AutoExec.bat comes before SORELT30.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// Types into the dialog: a drive (or deletes it), then a directory, then OK.
void Answer(TMemoryTerminal* t, const char* drive, const char* directory) {
  // nullptr keeps the offered text and an empty string clears it. One Backspace must clear the
  // whole field: if it took only the last character, the empty directory case would install into
  // SORELT3.
  if (drive) {
    if (*drive) t->PushText(drive);
    else t->PushKey(kbBack);
  }
  t->PushKey(kbTab);
  if (directory) {
    if (*directory) t->PushText(directory);
    else t->PushKey(kbBack);
  }
  t->PushKey(kbEnter);
}

const std::vector<std::string> InvalidDrive = {"The Specified Drive Name", "Is Not Valid."};
const std::vector<std::string> NoSpace = {"There Is Not Enough Space", "To Install Application,",
                                          "On The Specified Drive."};
const std::vector<std::string> NoDirectory = {"Cannot Creat The Specified", "Directory On The Specified",
                                              "Drive Name"};
// The empty string is a blank line in the box, and it counts towards the box's height.
const std::vector<std::string> CopyFailed = {"Cannot Copy Files On The", "Specified Directory.", "",
                                             "Make Sure That The Needed Files", "Are In The Current Directory."};

TEST_F(InstallerProcedure, InstallChecksCopiesAndReportsEachFailureInItsBox) {
  const std::string startLine = "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n";
  const struct {
    const char* Name;
    const char* Drive;  // nullptr: as offered
    const char* Directory;
    std::int64_t Free;
    std::vector<std::string> OnC;  // before: directories, "=name" for files
    const char* Missing;           // a source that is not there
    std::vector<std::string> Box;  // the error box's lines, none for success
    std::vector<ushort> Startup;   // keys for the start-up file dialogs
    int Queries;
    std::vector<std::string> After;  // all of drive C afterwards
    std::string AutoExec;
    std::string Target = "SORELT30";  // where the files went, when they all did
  } cases[] = {
      {"exactly 95000 bytes free", nullptr, nullptr, 95000, {}, nullptr, {}, {kbAltA, kbEnter}, 1,
       Plus(Installed("SORELT30"), {"AutoExec.bat"}), startLine},
      {"one byte fewer", nullptr, nullptr, 94999, {}, nullptr, NoSpace, {}, 1, {}, ""},
      {"no such drive", "Q", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"digit", "1", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"at sign", "@", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"empty drive", "", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"lower-case drive, one trailing backslash", "c", "sorelt30\\", 1000000, {}, nullptr, {}, {kbAltA, kbEnter},
       1, Plus(Installed("sorelt30"), {"AutoExec.bat"}), startLine, "sorelt30"},
      {"two trailing backslashes", nullptr, "SORELT30\\\\", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"leading backslash", nullptr, "\\SORELT30", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"blank in the directory", nullptr, "MY APPS", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"empty directory", nullptr, "", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"existing parent", nullptr, "APPS\\SORELT30", 1000000, {"APPS"}, nullptr, {}, {kbEnter, kbEnter}, 1,
       Plus(Installed("APPS/SORELT30"), {"APPS"}), "", "APPS/SORELT30"},
      {"earlier installation overwritten", nullptr, nullptr, 1000000, {"SORELT30", "=SORELT30/Sorelt30.ini"},
       nullptr, {}, {kbEnter, kbEnter}, 1, Installed("SORELT30"), ""},
      {"file in the way", nullptr, nullptr, 1000000, {"=SORELT30"}, nullptr, CopyFailed, {}, 1, {"SORELT30"}, ""},
      {"Help.hlp missing", nullptr, nullptr, 1000000, {}, "Help.hlp", CopyFailed, {}, 1,
       {"SORELT30", "SORELT30/Color.Pal", "SORELT30/Sorelt30.dat", "SORELT30/Sorelt30.exe"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    dos_test::TTempDrives drives("SC");
    for (const char* s : Sources)
      if (!c.Missing || std::string(s) != c.Missing) drives.WriteFile('S', s, std::string("content of ") + s);
    for (const std::string& e : c.OnC) {
      if (e[0] == '=') drives.WriteFile('C', e.substr(1), "earlier");
      else drives.MakeDir('C', e);
    }
    // The hooks' variables outlive a case, so each case sets them anew.
    FreeBytes = c.Free;
    FreeQueries = 0;
    dos::SetDiskFreeQuery(FakeFree);
    Waits.clear();
    CompletionShown = false;
    Start();
    WaitTerm = Term;
    SetInstallWait(RecordWait);
    Answer(Term, c.Drive, c.Directory);
    bool boxShown = false;
    if (!c.Box.empty()) {
      // Three lines or fewer give a box 9 high at row (25 - 9) / 2 = 8, and five lines one 11 high
      // at row 7.
      const int h = c.Box.size() > 3 ? 11 : 9;
      const int top = (25 - h) / 2;
      // h and top are captured by value because their block ends before Install runs this check. c
      // and boxShown are still alive then.
      Check([&, h, top] {
        EXPECT_TRUE(DoubleFrameAt(Term, 20, top, 40, h));
        EXPECT_EQ(Term->Text(36, top, 7), " Error ");
        for (std::size_t i = 0; i < c.Box.size(); ++i) {
          // "Is Not Valid." has 13 characters, so it starts at column 23 + (35 - 13) / 2 = 34. An
          // odd remainder rounds to the left.
          const int len = static_cast<int>(c.Box[i].size());
          // Centred in the 35 columns from column 3 of the box.
          EXPECT_EQ(Term->Text(23 + (35 - len) / 2, top + 2 + static_cast<int>(i), len), c.Box[i]);
        }
        EXPECT_TRUE(Term->Find("OK"));
        boxShown = true;
      });
      // Queued after the check, so the box is still open when it is examined.
      Term->PushKey(kbEnter);
    }
    for (ushort k : c.Startup) Term->PushKey(k);
    App->Install();
    EXPECT_EQ(boxShown, !c.Box.empty());
    // A key left over means that an expected box never appeared.
    EXPECT_TRUE(Term->ScriptEmpty());
    EXPECT_EQ(FreeQueries, c.Queries);
    const bool completed = c.Box.empty();
    EXPECT_EQ(Waits, completed ? std::vector<unsigned>{5500} : std::vector<unsigned>{});
    EXPECT_EQ(CompletionShown, completed);
    EXPECT_EQ(Entries(drives.Root('C')), c.After);
    // A missing file also reads as "", so it is the listing above that tells no start-up file from
    // an empty one.
    EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), c.AutoExec);
    if (completed) {
      EXPECT_EQ(drives.ReadFile('C', c.Target + "/Sorelt30.exe"), "content of Sorelt30.ex_");
      EXPECT_EQ(drives.ReadFile('C', c.Target + "/Sorelt30.ini"), "content of Sorelt30.ini");
    }
    // The next case builds a new application, and the reset keeps TearDown from calling Done
    // twice.
    App->Done();
    App.reset();
  }
}

TEST_F(InstallerProcedure, InstallCanBeRunAgainInTheSameRun) {
  dos_test::TTempDrives drives("SC");
  for (const char* s : Sources) drives.WriteFile('S', s, s);
  Waits.clear();
  Start();
  WaitTerm = Term;
  SetInstallWait(RecordWait);
  // A failed one, then two complete ones; the second answers the start-up file
  // question again, and finds its line there.
  Term->PushKey(kbAltI);
  Answer(Term, "Q", nullptr);
  Term->PushKey(kbEnter);
  Term->PushKey(kbAltI);
  Answer(Term, "c", "verse");
  Term->PushKey(kbAltA);
  Term->PushKey(kbEnter);
  Term->PushKey(kbAltI);
  // The dialog must offer the defaults again, not the "c" and "verse" of the run before.
  Check([&] {
    EXPECT_EQ(Term->Text(32, 10, 3), " C ");
    EXPECT_EQ(Term->Text(36, 12, 10), " SORELT30 ");
  });
  Term->PushKey(kbTab);
  Term->PushText("VERSE");
  Term->PushKey(kbEnter);
  // No Enter follows this time, because the start-up file exists by now and already holds the
  // line.
  Term->PushKey(kbAltA);
  Term->PushKey(kbAltX);
  App->Run();
  EXPECT_EQ(Checks, 1);
  EXPECT_TRUE(Term->ScriptEmpty());
  // Three installations but two waits, as the one on drive Q ends at its error box.
  EXPECT_EQ(Waits.size(), 2u);
  EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "C:\\VERSE\\SORELT30.EXE \\VERSE\r\n");
  // VERSE was found as the existing verse, so there is still one directory, under its first
  // spelling.
  EXPECT_EQ(Entries(drives.Root('C')), Plus(Installed("verse"), {"AutoExec.bat"}));
}

}  // namespace
