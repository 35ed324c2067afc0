// The temporary files that a killed installation leaves in its target directory:
// the next installation removes them, and nothing else.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/file.h"
#include "dos/leftovers.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "support/dos_temp_drives.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace {

namespace fs = std::filesystem;

// Checks which files RemoveReplacementLeftovers deletes, first by calling it directly and then
// through a whole installation. Names gives the sorted names directly inside one directory,
// without descending, and is compared with what should remain. The direct calls also check the
// returned count of removed files, or -1 where the directory cannot be used.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplacementLeftovers, OnlyTheUsersOwnTemporaryFilesByTheirExactNameGo) {
  dos_test::TTempDrives drives("C");
  const std::vector<std::string> leftovers = {".sorelt30-Ab3xY9", ".sorelt30-000000", ".sorelt30-zzzzzz"};
  for (const std::string& n : leftovers) drives.WriteFile('C', "DIR/" + n, std::string(5000, 'x'));
  // Each name misses the pattern in one respect, such as five or seven characters after the hyphen
  // instead of six, or one that is neither letter nor digit.
  std::vector<std::string> kept = {".SORELT30-abcdef", ".sorelt30-abcde",  ".sorelt30-abcdefg", ".sorelt30-ab-def",
                                   ".sorelt30-ab def", "sorelt30-abcdef", ".sorelt30-",        "Sorelt30.dat"};
  for (const std::string& n : kept) drives.WriteFile('C', "DIR/" + n, "keep");
  // The directory, the links and the FIFO below have names that fit exactly, so only their file
  // type keeps them.
  drives.MakeDir('C', "DIR/.sorelt30-Dir001");
  drives.WriteFile('C', "outside", "the link's target");
  fs::create_symlink(drives.HostPath('C', "outside"), drives.HostPath('C', "DIR/.sorelt30-Link01"));
  fs::create_symlink(drives.HostPath('C', "DIR/.sorelt30-Dir001"), drives.HostPath('C', "DIR/.sorelt30-Link02"));
  // Opening a FIFO for reading normally blocks until a writer comes, so a removal that opened its
  // candidates that way would hang here.
  ASSERT_EQ(mkfifo(drives.HostPath('C', "DIR/.sorelt30-Fifo01").c_str(), 0600), 0);
  // Another directory's leftover is not this one's business.
  drives.WriteFile('C', ".sorelt30-Other1", "x");
  kept.insert(kept.end(), {".sorelt30-Dir001", ".sorelt30-Link01", ".sorelt30-Link02", ".sorelt30-Fifo01"});
  std::sort(kept.begin(), kept.end());

  // The lower-case path must find DIR, and 3 is the number of names in leftovers.
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\dir"), 3);
  EXPECT_EQ(Names(drives.HostPath('C', "DIR")), kept);
  EXPECT_EQ(drives.ReadFile('C', "outside"), "the link's target");
  EXPECT_TRUE(drives.Exists('C', ".sorelt30-Other1"));
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\DIR"), 0);
  // A missing directory and a plain file both give -1, distinct from the 0 of a directory with
  // nothing to remove.
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\NONE"), -1);
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\outside"), -1);
}

TEST(ReplacementLeftovers, ReplacementStillBeingWrittenIsLeftAlone) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "Sorelt30.dat", "old");
  dos::TFile f;
  ASSERT_EQ(f.Replace("C:\\Sorelt30.dat"), 0);
  ASSERT_EQ(f.BlockWrite("new", 3), 3u);
  // The new content sits in a temporary file until Close puts it under the real name.
  EXPECT_EQ(Names(drives.Root('C')).size(), 2u);  // the file and its temporary one
  // f still has its temporary file open. Removing it would lose the "new" that Close is about to
  // put in place.
  EXPECT_EQ(dos::RemoveReplacementLeftovers("C:\\"), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(drives.ReadFile('C', "Sorelt30.dat"), "new");
  EXPECT_EQ(Names(drives.Root('C')), std::vector<std::string>{"Sorelt30.dat"});
}

TEST(ReplacementLeftovers, InstallationRemovesThoseOfItsTargetDirectory) {
  dos_test::TTempDrives drives("SC");
  for (const char* s : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
    drives.WriteFile('S', s, s);
  drives.WriteFile('C', "SORELT30/.sorelt30-k1LLed", std::string(100000, 'x'));
  drives.WriteFile('C', ".sorelt30-k1LLed", "not in the target directory");
  // Does nothing, so the test does not sit through the completion pause. It is taken out again
  // below.
  SetInstallWait([](unsigned) {});
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;
  term->PushKey(kbEnter);  // the defaults
  term->PushKey(kbEnter);  // Don't Add
  term->PushKey(kbEnter);  // Continue
  app.Install();
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  SetInstallWait(nullptr);
  // The full listing shows both that the five files arrived and that the leftover went.
  EXPECT_EQ(Names(drives.HostPath('C', "SORELT30")),
            (std::vector<std::string>{"Color.Pal", "Help.hlp", "Sorelt30.dat", "Sorelt30.exe", "Sorelt30.ini"}));
  // The same name one level up stays, since only the target directory is cleared.
  EXPECT_TRUE(drives.Exists('C', ".sorelt30-k1LLed"));
}

}  // namespace
