// The install procedure: the target directory, the file copies, the leftovers of a
// killed installation, the procedure with every box it shows on the memory terminal,
// and the procedure against a hostile target.

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/leftovers.h"
#include "dos/textfile.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "support/app_fixture.h"
#include "support/at_once.h"
#include "support/dos_temp_drives.h"
#include "support/memory_screen.h"
#include "support/setup_fixture.h"
#include "support/special_files.h"
#include "support/test_files.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

// The installer's directory creation and file copies, on drives mapped to temporary
// folders.
namespace {

TInstallData Record(std::string_view drive, std::string_view directory) {
  TInstallData d;
  d.Drive.Assign(drive);
  d.Directory.Assign(directory);
  return d;
}

std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InstallerDirectory, TargetDirectoryIsMadeOnlyWhereMissing) {
  const struct {
    const char* Directory;
    std::vector<std::string> Before;  // directories, or "=name" for a file
    bool Ensured;
    int MakePathResult;
    std::vector<std::string> After;  // everything on drive C afterwards
  } cases[] = {
      {"A\\B", {}, true, dos::deOk, {"A", "A/B"}},
      {"A/B/C", {}, true, dos::deOk, {"A", "A/B", "A/B/C"}},
      {"APPS\\SORELT30", {"APPS"}, true, dos::deOk, {"APPS", "APPS/SORELT30"}},
      {"SORELT30", {"SORELT30"}, true, dos::deOk, {"SORELT30"}},
      // An existing file of the target's name counts as present for the install.
      {"SORELT30", {"=SORELT30"}, true, dos::deAccessDenied, {"SORELT30"}},
      {"A\\FILE\\B", {"A", "=A/FILE"}, false, dos::deAccessDenied, {"A", "A/FILE"}},
      {"\\SORELT30", {}, false, dos::deAccessDenied, {}},
      {"A\\\\B", {}, false, dos::deAccessDenied, {"A"}},
      {"SORELT30\\", {}, false, dos::deAccessDenied, {"SORELT30"}},
      {"", {}, false, dos::deAccessDenied, {}},
      {"MY APPS", {}, false, dos::deOk, {"MY APPS"}},
      {"SOR*", {}, false, dos::dePathNotFound, {}},
      // Names DOS refuses, so no redirection or pipe can reach the start line.
      {"A>B", {}, false, dos::dePathNotFound, {}},
      {"A|B", {}, false, dos::dePathNotFound, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Directory);
    {
      dos_test::TTempDrives drives("C");
      for (const std::string& b : c.Before) {
        if (b[0] == '=') drives.WriteFile('C', b.substr(1), "x");
        else drives.MakeDir('C', b);
      }
      EXPECT_EQ(EnsureDirectory(Record("C", c.Directory)), c.Ensured);
      if (c.Ensured) {
        EXPECT_EQ(Entries(drives.Root('C')), c.After);
      }
    }
    // MakePath alone, on a fresh drive with the same entries.
    dos_test::TTempDrives drives("C");
    for (const std::string& b : c.Before) {
      if (b[0] == '=') drives.WriteFile('C', b.substr(1), "x");
      else drives.MakeDir('C', b);
    }
    EXPECT_EQ(MakePath('C', c.Directory), c.MakePathResult);
    EXPECT_EQ(Entries(drives.Root('C')), c.After);
  }
}

// Setups started at the same moment into the same new directory: each of them finds
// it made, whichever made each level. Each child is one setup's directory step; all
// wait at a closed gate and go together.
TEST(InstallerDirectory, SetupsAtTheSameMomentAllFindTheDirectoryMade) {
  constexpr int setups = 6;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    dos_test::TTempDrives drives("C");
    ASSERT_NO_FATAL_FAILURE(
        RunAtOnce(setups, [] { return EnsureDirectory(Record("C", "APPS\\SORELT30\\VERSES")); }));
    EXPECT_EQ(Entries(drives.Root('C')),
              (std::vector<std::string>{"APPS", "APPS/SORELT30", "APPS/SORELT30/VERSES"}));
  }
}

TEST(InstallerDirectory, RefusedDirectoryCreatesNothing) {
  for (const char* dir : {"MY APPS", "\\SORELT30", "A\\\\B", "SORELT30\\", "", "SOR*", "A|B"}) {
    SCOPED_TRACE(dir);
    dos_test::TTempDrives drives("C");
    EXPECT_FALSE(EnsureDirectory(Record("C", dir)));
    EXPECT_TRUE(Entries(drives.Root('C')).empty());
  }
}

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  return s;
}

class InstallerCopy : public ::testing::Test {
 protected:
  dos_test::TTempDrives Drives{"SC"};
};

TEST_F(InstallerCopy, FileIsCopiedByteForByteOverAnOlderOne) {
  const std::string content = Pattern(10000);
  Drives.WriteFile('S', "Sorelt30.ex_", content);
  Drives.WriteFile('C', "SORELT30/Sorelt30.exe", "an older installation");
  EXPECT_TRUE(CopyFile("Sorelt30.ex_", "C:\\SORELT30\\Sorelt30.exe"));
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30/Sorelt30.exe"), content);
  EXPECT_EQ(Drives.ReadFile('S', "Sorelt30.ex_"), content);
  EXPECT_EQ(Entries(Drives.Root('C')), (std::vector<std::string>{"SORELT30", "SORELT30/Sorelt30.exe"}));
}

TEST_F(InstallerCopy, EmptyFileIsCopied) {
  Drives.WriteFile('S', "Sorelt30.ini", "");
  Drives.MakeDir('C', "SORELT30");
  EXPECT_TRUE(CopyFile("Sorelt30.ini", "C:\\SORELT30\\Sorelt30.ini"));
  EXPECT_TRUE(Drives.Exists('C', "SORELT30/Sorelt30.ini"));
}

TEST_F(InstallerCopy, MissingSourceLeavesTheDestinationAlone) {
  Drives.WriteFile('C', "SORELT30/Help.hlp", "old help");
  EXPECT_FALSE(CopyFile("Help.hlp", "C:\\SORELT30\\Help.hlp"));
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30/Help.hlp"), "old help");
}

TEST_F(InstallerCopy, DestinationThatCannotBeCreatedFails) {
  Drives.WriteFile('S', "Color.Pal", "palette");
  Drives.MakeDir('C', "SORELT30/Color.Pal");  // a directory in the way
  EXPECT_FALSE(CopyFile("Color.Pal", "C:\\MISSING\\Color.Pal"));
  EXPECT_FALSE(CopyFile("Color.Pal", "C:\\SORELT30\\Color.Pal"));
  EXPECT_EQ(Entries(Drives.Root('C')), (std::vector<std::string>{"SORELT30", "SORELT30/Color.Pal"}));
}

TEST_F(InstallerCopy, ShortWriteFailsAndKeepsTheOlderFile) {
  Drives.WriteFile('S', "Sorelt30.dat", Pattern(10000));
  Drives.WriteFile('C', "SORELT30/Sorelt30.dat", "the earlier data");
  {
    TFileSizeLimit limit(5000);
    EXPECT_FALSE(CopyFile("Sorelt30.dat", "C:\\SORELT30\\Sorelt30.dat"));
  }
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30/Sorelt30.dat"), "the earlier data");
  EXPECT_EQ(Entries(Drives.Root('C')), (std::vector<std::string>{"SORELT30", "SORELT30/Sorelt30.dat"}));
}

// A pipe or a character device at the destination takes the copy where it stands; a
// device that takes nothing is a short write. A pipe that nobody reads, a socket and
// a block device are destinations that cannot be created. Each stays what it was.
TEST_F(InstallerCopy, APipeOrADeviceAtTheDestinationTakesTheCopyWhereItStands) {
  const std::string content = Pattern(100000);  // more than a pipe holds at once
  Drives.WriteFile('S', "Help.hlp", content);
  Drives.MakeDir('C', "SORELT30");
  auto at = [&](const char* name) { return Drives.HostPath('C', std::string("SORELT30/") + name); };
  if (!special_files::PlaceDevice(special_files::NullDevice(at("Sorelt30.exe")), at("Sorelt30.exe")) ||
      !special_files::PlaceDevice(special_files::FullDevice(at("Color.Pal")), at("Color.Pal")) ||
      !special_files::PlaceDevice(special_files::BlockDevice(at("Sorelt30.ini")), at("Sorelt30.ini")))
    GTEST_SKIP() << "no device node that the test may use safely";
  ASSERT_TRUE(special_files::MakeSocket(at("Sorelt30.dat")));
  ASSERT_EQ(mkfifo(at("Unread.hlp").c_str(), 0600), 0);
  special_files::TPipeReader reader(at("Help.hlp"));
  ASSERT_TRUE(reader.Ready());
  const std::vector<std::string> before = special_files::EntryStates(Drives.HostPath('C', "SORELT30"));
  const struct {
    const char* Dest;
    bool Copied;
  } cases[] = {
      {"C:\\SORELT30\\Help.hlp", true},      {"C:\\SORELT30\\Sorelt30.exe", true},
      {"C:\\SORELT30\\Color.Pal", false},    {"C:\\SORELT30\\Sorelt30.dat", false},
      {"C:\\SORELT30\\Sorelt30.ini", false}, {"C:\\SORELT30\\Unread.hlp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CopyFile("Help.hlp", c.Dest), c.Copied) << c.Dest;
  EXPECT_TRUE(reader.Finish() == content) << "not the whole file";
  EXPECT_EQ(special_files::EntryStates(Drives.HostPath('C', "SORELT30")), before);
}

TEST_F(InstallerCopy, FileOntoItselfIsRefusedAndKept) {
  Drives.WriteFile('S', "Sorelt30.dat", "data");
  EXPECT_FALSE(CopyFile("Sorelt30.dat", "S:\\sorelt30.DAT"));
  EXPECT_EQ(Drives.ReadFile('S', "Sorelt30.dat"), "data");
}

}  // namespace

// The temporary files that a killed installation leaves in its target directory:
// the next installation removes them, and nothing else.
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The last of them runs a whole installation on the memory terminal.
class ReplacementLeftovers : public TScreenTest {};

TEST_F(ReplacementLeftovers, OnlyTheUsersOwnTemporaryFilesByTheirExactNameGo) {
  dos_test::TTempDrives drives("C");
  const std::vector<std::string> leftovers = {".sorelt30-Ab3xY9", ".sorelt30-000000", ".sorelt30-zzzzzz"};
  for (const std::string& n : leftovers) drives.WriteFile('C', "DIR/" + n, std::string(5000, 'x'));
  std::vector<std::string> kept = {".SORELT30-abcdef", ".sorelt30-abcde",  ".sorelt30-abcdefg",
                                   ".sorelt30-ab-def", ".sorelt30-ab def", "sorelt30-abcdef",
                                   ".sorelt30-",       "Sorelt30.dat"};
  for (const std::string& n : kept) drives.WriteFile('C', "DIR/" + n, "keep");
  drives.MakeDir('C', "DIR/.sorelt30-Dir001");
  drives.WriteFile('C', "outside", "the link's target");
  fs::create_symlink(drives.HostPath('C', "outside"), drives.HostPath('C', "DIR/.sorelt30-Link01"));
  fs::create_symlink(drives.HostPath('C', "DIR/.sorelt30-Dir001"),
                     drives.HostPath('C', "DIR/.sorelt30-Link02"));
  ASSERT_EQ(mkfifo(drives.HostPath('C', "DIR/.sorelt30-Fifo01").c_str(), 0600), 0);
  // Another directory's leftover is not this one's business.
  drives.WriteFile('C', ".sorelt30-Other1", "x");
  kept.insert(kept.end(), {".sorelt30-Dir001", ".sorelt30-Link01", ".sorelt30-Link02", ".sorelt30-Fifo01"});
  std::sort(kept.begin(), kept.end());

  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\dir"), 3);
  EXPECT_EQ(Names(drives.HostPath('C', "DIR")), kept);
  EXPECT_EQ(drives.ReadFile('C', "outside"), "the link's target");
  EXPECT_TRUE(drives.Exists('C', ".sorelt30-Other1"));
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\DIR"), 0);
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\NONE"), -1);
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\outside"), -1);
}

TEST_F(ReplacementLeftovers, ReplacementStillBeingWrittenIsLeftAlone) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "Sorelt30.dat", "old");
  dos::TFile f;
  ASSERT_EQ(f.Replace("C:\\Sorelt30.dat"), 0);
  ASSERT_EQ(f.BlockWrite("new", 3), 3u);
  EXPECT_EQ(Names(drives.Root('C')).size(), 2u);  // the file and its temporary one
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(drives.ReadFile('C', "Sorelt30.dat"), "new");
  EXPECT_EQ(Names(drives.Root('C')), std::vector<std::string>{"Sorelt30.dat"});
}

TEST_F(ReplacementLeftovers, InstallationRemovesThoseOfItsTargetDirectory) {
  dos_test::TTempDrives drives("SC");
  for (const char* s : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
    drives.WriteFile('S', s, s);
  drives.WriteFile('C', "SORELT30/.sorelt30-k1LLed", std::string(100000, 'x'));
  drives.WriteFile('C', ".sorelt30-k1LLed", "not in the target directory");
  SetInstallWait([](unsigned) {});
  TMemoryTerminal* term = Install(80, 25);
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;
  term->PushKey(kbEnter);  // the defaults
  term->PushKey(kbEnter);  // Don't Add
  term->PushKey(kbEnter);  // Continue
  app.Install();
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  SetInstallWait(nullptr);
  EXPECT_EQ(
      Names(drives.HostPath('C', "SORELT30")),
      (std::vector<std::string>{"Color.Pal", "Help.hlp", "Sorelt30.dat", "Sorelt30.exe", "Sorelt30.ini"}));
  EXPECT_TRUE(drives.Exists('C', ".sorelt30-k1LLed"));
}

}  // namespace

// The install procedure on the memory terminal, from the dialog to the completion
// box, with the sources on drive S (current) and the target on drive C.
namespace {

class InstallerProcedure : public TSetupScreenTest {
 protected:
  void TearDown() override {
    TSetupScreenTest::TearDown();
    SetInstallWait(nullptr);
  }
};

std::int64_t FreeBytes = 0;
int FreeQueries = 0;
std::int64_t FakeFree(const std::string&) {
  ++FreeQueries;
  return FreeBytes;
}

TMemoryTerminal* WaitTerm = nullptr;
std::vector<unsigned> Waits;
bool CompletionShown = false;
void RecordWait(unsigned ms) {
  Waits.push_back(ms);
  CompletionShown = DoubleFrameAt(WaitTerm, 26, 10, 28, 5) &&
                    WaitTerm->Text(29, 12, 22) == "Installation Complete." &&
                    WaitTerm->Attr(29, 12) == 0x4F && WaitTerm->Text(27, 10, 26) == std::string(26, '\xCD') &&
                    !WaitTerm->Find("Please wait");
}

const char* const Sources[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"};

std::vector<std::string> Installed(const std::string& dir) {
  return {dir,
          dir + "/Color.Pal",
          dir + "/Help.hlp",
          dir + "/Sorelt30.dat",
          dir + "/Sorelt30.exe",
          dir + "/Sorelt30.ini"};
}

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end());
  return a;
}

// Types into the dialog: a drive (or deletes it), then a directory, then OK.
void Answer(TMemoryTerminal* t, const char* drive, const char* directory) {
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
const std::vector<std::string> CopyFailed = {"Cannot Copy Files On The", "Specified Directory.", "",
                                             "Make Sure That The Needed Files",
                                             "Are In The Current Directory."};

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
      {"exactly 95000 bytes free",
       nullptr,
       nullptr,
       95000,
       {},
       nullptr,
       {},
       {kbAltA, kbEnter},
       1,
       Plus(Installed("SORELT30"), {"AutoExec.bat"}),
       startLine},
      {"one byte fewer", nullptr, nullptr, 94999, {}, nullptr, NoSpace, {}, 1, {}, ""},
      {"no such drive", "Q", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"digit", "1", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"at sign", "@", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"empty drive", "", nullptr, 1000000, {}, nullptr, InvalidDrive, {}, 0, {}, ""},
      {"lower-case drive, one trailing backslash",
       "c",
       "sorelt30\\",
       1000000,
       {},
       nullptr,
       {},
       {kbAltA, kbEnter},
       1,
       Plus(Installed("sorelt30"), {"AutoExec.bat"}),
       startLine,
       "sorelt30"},
      {"two trailing backslashes", nullptr, "SORELT30\\\\", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"leading backslash", nullptr, "\\SORELT30", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"blank in the directory", nullptr, "MY APPS", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"empty directory", nullptr, "", 1000000, {}, nullptr, NoDirectory, {}, 1, {}, ""},
      {"existing parent",
       nullptr,
       "APPS\\SORELT30",
       1000000,
       {"APPS"},
       nullptr,
       {},
       {kbEnter, kbEnter},
       1,
       Plus(Installed("APPS/SORELT30"), {"APPS"}),
       "",
       "APPS/SORELT30"},
      {"earlier installation overwritten",
       nullptr,
       nullptr,
       1000000,
       {"SORELT30", "=SORELT30/Sorelt30.ini"},
       nullptr,
       {},
       {kbEnter, kbEnter},
       1,
       Installed("SORELT30"),
       ""},
      {"file in the way",
       nullptr,
       nullptr,
       1000000,
       {"=SORELT30"},
       nullptr,
       CopyFailed,
       {},
       1,
       {"SORELT30"},
       ""},
      {"Help.hlp missing",
       nullptr,
       nullptr,
       1000000,
       {},
       "Help.hlp",
       CopyFailed,
       {},
       1,
       {"SORELT30", "SORELT30/Color.Pal", "SORELT30/Sorelt30.dat", "SORELT30/Sorelt30.exe"},
       ""},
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
      const int h = c.Box.size() > 3 ? 11 : 9;
      const int top = (25 - h) / 2;
      Check([&, h, top] {
        EXPECT_TRUE(DoubleFrameAt(Term, 20, top, 40, h));
        EXPECT_EQ(Term->Text(36, top, 7), " Error ");
        for (std::size_t i = 0; i < c.Box.size(); ++i) {
          const int len = static_cast<int>(c.Box[i].size());
          // Centred in the 35 columns from column 3 of the box.
          EXPECT_EQ(Term->Text(23 + (35 - len) / 2, top + 2 + static_cast<int>(i), len), c.Box[i]);
        }
        EXPECT_TRUE(Term->Find("OK"));
        boxShown = true;
      });
      Term->PushKey(kbEnter);
    }
    for (ushort k : c.Startup) Term->PushKey(k);
    App->Install();
    EXPECT_EQ(boxShown, !c.Box.empty());
    EXPECT_TRUE(Term->ScriptEmpty());
    EXPECT_EQ(FreeQueries, c.Queries);
    const bool completed = c.Box.empty();
    EXPECT_EQ(Waits, completed ? std::vector<unsigned>{5500} : std::vector<unsigned>{});
    EXPECT_EQ(CompletionShown, completed);
    EXPECT_EQ(Entries(drives.Root('C')), c.After);
    EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), c.AutoExec);
    if (completed) {
      EXPECT_EQ(drives.ReadFile('C', c.Target + "/Sorelt30.exe"), "content of Sorelt30.ex_");
      EXPECT_EQ(drives.ReadFile('C', c.Target + "/Sorelt30.ini"), "content of Sorelt30.ini");
    }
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
  Check([&] {
    EXPECT_EQ(Term->Text(32, 10, 3), " C ");
    EXPECT_EQ(Term->Text(36, 12, 10), " SORELT30 ");
  });
  Term->PushKey(kbTab);
  Term->PushText("VERSE");
  Term->PushKey(kbEnter);
  Term->PushKey(kbAltA);
  Term->PushKey(kbAltX);
  App->Run();
  EXPECT_EQ(Checks, 1);
  EXPECT_TRUE(Term->ScriptEmpty());
  EXPECT_EQ(Waits.size(), 2u);
  EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "C:\\VERSE\\SORELT30.EXE \\VERSE\r\n");
  EXPECT_EQ(Entries(drives.Root('C')), Plus(Installed("verse"), {"AutoExec.bat"}));
}

}  // namespace

// The busy box at its cells while the copies run.
namespace {

// Calls back on every flush, so that a box shown without a modal loop can be read
// while it stands.
class TWatchedTerminal : public TMemoryTerminal {
 public:
  using TMemoryTerminal::TMemoryTerminal;
  void Flush(const TScreenBuffer& screen) override {
    TMemoryTerminal::Flush(screen);
    if (OnFlush) OnFlush();
  }
  std::function<void()> OnFlush;
};

void NoWait(unsigned) {}
std::int64_t PlentyFree(const std::string&) { return 10'000'000; }

class InstallerBusyBox : public TScreenTest {};

TEST_F(InstallerBusyBox, BusyBoxStandsCentredWhileTheFilesAreCopied) {
  dos_test::TTempDrives drives("SC");
  for (const char* s : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
    drives.WriteFile('S', s, s);
  dos::SetDiskFreeQuery(PlentyFree);
  SetInstallWait(NoWait);
  TWatchedTerminal* term = Install<TWatchedTerminal>(80, 25);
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

}  // namespace

namespace fs = std::filesystem;

// The installer against a hostile target: the disk full in the middle of the copy, a
// read-only target, start-up files that are a directory, read-only, 1 MB long, or
// that the disk cannot take the line for. Each fault shows its box, leaves what was
// there intact, and the next installation in the same run succeeds at once. Run on
// the memory terminal, sources on drive S (current), the target on drive C.
namespace {

// While alive, root is held to the permission bits like anyone else: the effective
// rights to override them are dropped, and given back at the end.
class THeldToPermissions {
 public:
  THeldToPermissions() {
    if (geteuid() != 0) return;
    Header.version = _LINUX_CAPABILITY_VERSION_3;
    Header.pid = 0;
    if (syscall(SYS_capget, &Header, Saved) != 0) return;
    __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    Dropped = syscall(SYS_capset, &Header, lowered) == 0;
  }
  ~THeldToPermissions() {
    if (Dropped) syscall(SYS_capset, &Header, Saved);
  }
  bool Works() const { return geteuid() != 0 || Dropped; }

 private:
  __user_cap_header_struct Header{};
  __user_cap_data_struct Saved[2]{};
  bool Dropped = false;
};

// The waits of the fault cases, which look at no screen.
void CountWait(unsigned ms) { Waits.push_back(ms); }

const char* const InstalledNames[] = {"Sorelt30.dat", "Sorelt30.exe", "Color.Pal", "Help.hlp",
                                      "Sorelt30.ini"};

// New contents: the data file small, the program file larger.
std::string NewContent(const std::string& source) {
  return source == "Sorelt30.ex_" ? std::string(20000, 'X') : "new " + source + std::string(2000, '.');
}

std::string StartLine() { return "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n"; }

// Every file below a folder with its content; directories as "name/".
std::map<std::string, std::string> Snapshot(const dos_test::TTempDrives& drives, const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_directory()) all[name + "/"] = "";
    else all[name] = drives.ReadFile('C', name);
  }
  return all;
}

struct TFaultCase {
  const char* Name;
  std::string AutoExec{};                                 // the start-up file before, "" for none
  std::function<void(dos_test::TTempDrives&)> Arrange{};  // puts the fault in place
  std::function<void(dos_test::TTempDrives&)> Undo{};     // takes it away again
  std::size_t FullAt = 0;                                 // the disk takes no byte past this (0: no limit)
  bool Earlier = true;                                    // an earlier installation in C:\SORELT30
  std::vector<ushort> Keys{};                             // after the dialog's Enter
  std::string Box{};                                      // a line of the box the fault shows
  bool Copied = false;                                    // all five files copied
  std::optional<std::string> AutoExecAfter{};             // nullopt: unchanged
};

class InstallerFault : public TScreenTest {
 protected:
  void TearDown() override {
    SetInstallWait(nullptr);
    dos::SetDiskFreeQuery(nullptr);
  }
};

TEST_F(InstallerFault, EachFaultShowsItsBoxKeepsWhatWasThereAndTheNextInstallationSucceeds) {
  const std::string path = "PATH C:\\DOS\r\nREM keep me\r\n";
  std::string megabyte;
  while (megabyte.size() < 1024 * 1024)
    megabyte += "REM a start-up file of one megabyte, line after line\r\n";
  const std::string oneLongLine(1024 * 1024, 'R');
  std::string large;  // a start-up file that the full disk cannot take a line more for
  while (large.size() < 100'000) large += "REM nearly full\r\n";
  const std::vector<ushort> add = {kbAltA};
  const TFaultCase cases[] = {
      {.Name = "disk full in the middle of the program file's copy",
       .AutoExec = path,
       .FullAt = 10'000,  // the data file fits, the program file does not
       .Box = "Cannot Copy Files On The"},
      {.Name = "read-only file of the earlier installation",
       .AutoExec = path,
       .Arrange =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30/Sorelt30.exe"), fs::perms::owner_read);
           },
       .Undo =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30/Sorelt30.exe"),
                             fs::perms::owner_read | fs::perms::owner_write);
           },
       .Box = "Cannot Copy Files On The"},
      {.Name = "read-only target directory",
       .AutoExec = path,
       .Arrange =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30"), fs::perms::owner_read | fs::perms::owner_exec);
           },
       .Undo =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30"), fs::perms::owner_all);
           },
       .Box = "Cannot Copy Files On The"},
      {.Name = "start-up file that is a directory",
       .Arrange = [](dos_test::TTempDrives& d) { d.MakeDir('C', "AutoExec.bat/inside"); },
       .Undo = [](dos_test::TTempDrives& d) { fs::remove_all(d.HostPath('C', "AutoExec.bat")); },
       .Keys = add,
       .Box = "Cannot Read The File",
       .Copied = true},
      {.Name = "read-only start-up file",
       .AutoExec = path,
       .Arrange =
           [](dos_test::TTempDrives&) {
             dos::SetFAttr("C:\\AutoExec.bat", dos::faReadOnly | dos::faArchive);
           },
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = path + StartLine()},
      {.Name = "start-up file of 1 MB",
       .AutoExec = megabyte,
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = megabyte + StartLine()},
      {.Name = "start-up file of 1 MB that holds the line at its end",
       .AutoExec = megabyte + StartLine(),
       .Earlier = false,
       .Keys = add,
       .Copied = true},
      {.Name = "start-up file of one line of 1 MB",
       .AutoExec = oneLongLine,
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = oneLongLine + "\r\n" + StartLine()},
      {.Name = "disk full while the line is added to the start-up file",
       .AutoExec = large,
       .FullAt = large.size() + 10,  // a part of the line would fit
       .Keys = add,
       .Box = "Cannot Creat File.",
       .Copied = true},
      {.Name = "disk full while the line takes the place of the closing character 26",
       .AutoExec = large + "\x1A",
       .FullAt = large.size() + 10,
       .Keys = add,
       .Box = "Cannot Creat File.",
       .Copied = true},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dos_test::TTempDrives drives("SC");
    for (const char* s : Sources) drives.WriteFile('S', s, NewContent(s));
    if (c.Earlier)
      for (const char* f : InstalledNames)
        drives.WriteFile('C', std::string("SORELT30/") + f, std::string("old ") + f);
    if (!c.AutoExec.empty()) drives.WriteFile('C', "AutoExec.bat", c.AutoExec);
    dos::SetDiskFreeQuery(PlentyFree);
    if (c.Arrange) c.Arrange(drives);
    const auto sources = [&] {
      std::map<std::string, std::string> s;
      for (const char* f : Sources) s[f] = drives.ReadFile('S', f);
      return s;
    }();
    const auto before = Snapshot(drives, drives.Root('C'));

    TMemoryTerminal* term = Install(80, 25);
    term->PushKey(kbEsc);  // the About box
    TSetupApp app;
    Waits.clear();
    SetInstallWait(CountWait);

    // The first installation, with the fault.
    term->PushKey(kbEnter);
    for (ushort k : c.Keys) term->PushKey(k);
    std::string boxShown;
    if (!c.Box.empty()) {
      term->PushAction([&] { boxShown = term->Find(c.Box) && term->Find(" Error ") ? c.Box : "(another)"; });
      term->PushKey(kbEnter);
    }
    {
      THeldToPermissions held;
      if (!held.Works()) GTEST_SKIP() << "root cannot be held to the permission bits here";
      std::optional<TFileSizeLimit> full;
      if (c.FullAt > 0) full.emplace(c.FullAt);
      app.Install();
    }
    EXPECT_TRUE(term->ScriptEmpty());
    EXPECT_EQ(boxShown, c.Box);
    EXPECT_EQ(Waits.size(), c.Copied ? 1u : 0u);

    // What was there is intact: every file of the earlier installation that was not
    // replaced by a complete copy, and the start-up file.
    const auto after = Snapshot(drives, drives.Root('C'));
    for (const auto& [name, content] : before) {
      if (name == "AutoExec.bat") continue;
      ASSERT_TRUE(after.count(name)) << name << " is gone";
      const std::string source =
          name == "SORELT30/Sorelt30.exe" ? "Sorelt30.ex_" : name.substr(name.find('/') + 1);
      const bool replaced = after.at(name) == NewContent(source);
      EXPECT_TRUE(after.at(name) == content || replaced) << name << " damaged";
    }
    for (const auto& [name, content] : after) {
      EXPECT_EQ(name.find(".sorelt30-"), std::string::npos) << "left behind: " << name;
      if (!before.count(name) && name.back() != '/' && name != "AutoExec.bat") {
        const std::string source =
            name == "SORELT30/Sorelt30.exe" ? "Sorelt30.ex_" : name.substr(name.find('/') + 1);
        EXPECT_EQ(content, NewContent(source)) << name << " is incomplete";
      }
    }
    if (c.Copied) {
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(drives.ReadFile('C', std::string("SORELT30/") + InstalledNames[i]), NewContent(Sources[i]));
    }
    if (!c.AutoExec.empty()) {
      EXPECT_TRUE(drives.ReadFile('C', "AutoExec.bat") == c.AutoExecAfter.value_or(c.AutoExec))
          << "the start-up file is not as it should be; it ends in: "
          << drives.ReadFile('C', "AutoExec.bat")
                 .substr(std::max<std::size_t>(drives.ReadFile('C', "AutoExec.bat").size(), 40) - 40);
    }
    for (const auto& [name, content] : sources) EXPECT_EQ(drives.ReadFile('S', name), content) << name;

    // At once a second one, the fault taken away: it completes.
    if (c.Undo) c.Undo(drives);
    const std::string autoExecNow = drives.ReadFile('C', "AutoExec.bat");
    Waits.clear();
    term->PushKey(kbEnter);  // the dialog
    term->PushKey(kbEnter);  // Don't Add
    term->PushKey(kbEnter);  // Continue
    app.Install();
    EXPECT_TRUE(term->ScriptEmpty());
    EXPECT_EQ(Waits, std::vector<unsigned>{CompletionWaitMs});
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(drives.ReadFile('C', std::string("SORELT30/") + InstalledNames[i]), NewContent(Sources[i]))
          << InstalledNames[i];
    EXPECT_TRUE(drives.ReadFile('C', "AutoExec.bat") == autoExecNow);
    app.Done();
  }
}

}  // namespace
