// The installer's directory creation and file copies, on drives mapped to temporary
// folders.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"
#include "dos/errors.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "support/dos_temp_drives.h"

namespace {

// Runs EnsureDirectory, MakePath and CopyFile on drive letters that TTempDrives maps to temporary
// host folders. Record packs a drive and a directory into the structure that EnsureDirectory
// takes, and Entries lists what a drive holds afterwards. The tests check the returned result and
// then the drive itself, so a call that fails but still leaves something behind is noticed. The
// copy tests name the source without a drive, which finds it on S, and give the destination as a
// full path.
TInstallData Record(std::string_view drive, std::string_view directory) {
  TInstallData d;
  d.Drive.Assign(drive);
  d.Directory.Assign(directory);
  return d;
}

// Directories are listed as well as files, by paths relative to dir with forward slashes. The sort
// is needed because the iterator promises no order, so expected lists must be written in byte
// order.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.push_back(std::filesystem::relative(e.path(), dir).string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(InstallerDirectory, TargetDirectoryIsMadeOnlyWhereMissing) {
  // The two functions are expected to differ. "MY APPS" is refused by EnsureDirectory but made by
  // MakePath, and a file named SORELT30 satisfies EnsureDirectory while MakePath reports
  // deAccessDenied.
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
      // The inner block ends this set of drives before the next is built, so MakePath does not
      // find what EnsureDirectory made.
      dos_test::TTempDrives drives("C");
      for (const std::string& b : c.Before) {
        if (b[0] == '=') drives.WriteFile('C', b.substr(1), "x");
        else drives.MakeDir('C', b);
      }
      EXPECT_EQ(EnsureDirectory(Record("C", c.Directory)), c.Ensured);
      // After a refusal, After holds only for MakePath: "A\\\\B" leaves "A" there, while
      // EnsureDirectory must leave nothing.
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
    // Compared on failure too, because MakePath keeps the parts it made before the error:
    // "SORELT30\\" ends in deAccessDenied with SORELT30 present.
    EXPECT_EQ(Entries(drives.Root('C')), c.After);
  }
}

TEST(InstallerDirectory, RefusedDirectoryCreatesNothing) {
  // Several of these would leave a directory behind if MakePath were simply called, such as "MY
  // APPS" or the A of "A\\\\B", so the refusal has to come first.
  for (const char* dir : {"MY APPS", "\\SORELT30", "A\\\\B", "SORELT30\\", "", "SOR*", "A|B"}) {
    SCOPED_TRACE(dir);
    dos_test::TTempDrives drives("C");
    EXPECT_FALSE(EnsureDirectory(Record("C", dir)));
    EXPECT_TRUE(Entries(drives.Root('C')).empty());
  }
}

// Each block of 256 bytes holds all byte values and starts one higher than the block before: byte
// 0 is 0, byte 256 is (1792 + 1) & 0xFF = 1. A block that is lost, repeated or swapped in a copy
// therefore changes the content.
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
  // Existence is asked for because ReadFile gives an empty string for a missing file as well.
  EXPECT_TRUE(Drives.Exists('C', "SORELT30/Sorelt30.ini"));
}

TEST_F(InstallerCopy, MissingSourceLeavesTheDestinationAlone) {
  Drives.WriteFile('C', "SORELT30/Help.hlp", "old help");
  EXPECT_FALSE(CopyFile("Help.hlp", "C:\\SORELT30\\Help.hlp"));
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30/Help.hlp"), "old help");
}

TEST_F(InstallerCopy, DestinationThatCannotBeCreatedFails) {
  Drives.WriteFile('S', "Color.Pal", "palette");
  // This also makes SORELT30, so the second copy fails on the name itself and the first on its
  // missing parent.
  Drives.MakeDir('C', "SORELT30/Color.Pal");  // a directory in the way
  EXPECT_FALSE(CopyFile("Color.Pal", "C:\\MISSING\\Color.Pal"));
  EXPECT_FALSE(CopyFile("Color.Pal", "C:\\SORELT30\\Color.Pal"));
  EXPECT_EQ(Entries(Drives.Root('C')), (std::vector<std::string>{"SORELT30", "SORELT30/Color.Pal"}));
}

TEST_F(InstallerCopy, ShortWriteFailsAndKeepsTheOlderFile) {
  Drives.WriteFile('S', "Sorelt30.dat", Pattern(10000));
  Drives.WriteFile('C', "SORELT30/Sorelt30.dat", "the earlier data");
  {
    // 5000 falls inside the 10000 bytes, so the copy begins to write and then runs short.
    TFileSizeLimit limit(5000);
    EXPECT_FALSE(CopyFile("Sorelt30.dat", "C:\\SORELT30\\Sorelt30.dat"));
  }
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30/Sorelt30.dat"), "the earlier data");
  // The full listing also shows that no partial or temporary file stays beside the old one.
  EXPECT_EQ(Entries(Drives.Root('C')), (std::vector<std::string>{"SORELT30", "SORELT30/Sorelt30.dat"}));
}

TEST_F(InstallerCopy, FileOntoItselfIsRefusedAndKept) {
  Drives.WriteFile('S', "Sorelt30.dat", "data");
  // The same file under another spelling, with a drive and in other case. A copy that opened its
  // destination for writing first would empty its own source.
  EXPECT_FALSE(CopyFile("Sorelt30.dat", "S:\\sorelt30.DAT"));
  EXPECT_EQ(Drives.ReadFile('S', "Sorelt30.dat"), "data");
}

}  // namespace
