/*
 * Checks how DOS paths map to host files and back. The fixture builds temporary host folders for
 * drives C and D and sets a current folder on each, so results for relative paths depend on that
 * setup. Resolution is tried first through a table, then with odd host names and symbolic links;
 * the later tests go the other way, from host path to DOS path, and the program's own path makes
 * the round trip. Splitting a path works on text alone and needs no drives.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/system.h"
#include "support/dos_temp_drives.h"

namespace {

// GoogleTest builds a new fixture object for each test, so files and links that one test adds to
// Drives are not there for the next.
class DosPaths : public ::testing::Test {
 protected:
  // The names have mixed case on purpose: the tests ask in other cases and expect the host's
  // spelling back. The folder on C with U+00DC does the same for a letter outside ASCII.
  void SetUp() override {
    Drives.WriteFile('C', "Sorelt30/Color.Pal", "pal");
    Drives.WriteFile('C', "Docs/Notes.txt", "n");
    Drives.WriteFile('C', "readme.TXT", "r");
    Drives.MakeDir('C', "\u00DCber");
    Drives.WriteFile('D', "Data/x.bin", "x");
    // The tables rely on both current folders: "color.pal" must resolve in C:\Sorelt30, and
    // "D:x.bin" in D:\Data although C is the drive in use. A failed ASSERT here keeps the test
    // body from running.
    ASSERT_EQ(dos::ChDir("D:\\DATA"), 0);
    ASSERT_EQ(dos::ChDir("C:\\SORELT30"), 0);
  }
  dos_test::TTempDrives Drives{"CD"};
};

// Only the last name of a path may be missing. From C:\Sorelt30, "..\..\..\etc" stops at the root
// and gives C:\etc with Exists false, but adding "\passwd" makes the missing etc a folder on the
// way, which is dePathNotFound.
TEST_F(DosPaths, ResolvesAgainstTheDriveTable) {
  const struct {
    const char* Path;
    int Error;
    const char* DosPath;  // for Error == 0
    char HostDrive;
    const char* HostRel;  // "" for the root
    // Bytes above 127 in a DOS path are CP437: 0x81 is the small u umlaut and 0x9A the capital
    // one, so case is ignored there too. Such literals are split because B and E would otherwise
    // be read as more hex digits of the escape.
    bool Exists;
  } cases[] = {
      {"C:\\SORELT30\\COLOR.PAL", 0, "C:\\Sorelt30\\Color.Pal", 'C', "Sorelt30/Color.Pal", true},
      {"c:/sorelt30/color.pal", 0, "C:\\Sorelt30\\Color.Pal", 'C', "Sorelt30/Color.Pal", true},
      {"color.pal", 0, "C:\\Sorelt30\\Color.Pal", 'C', "Sorelt30/Color.Pal", true},
      {".\\Color.Pal", 0, "C:\\Sorelt30\\Color.Pal", 'C', "Sorelt30/Color.Pal", true},
      {"\\Docs\\Notes.txt", 0, "C:\\Docs\\Notes.txt", 'C', "Docs/Notes.txt", true},
      {"..\\docs\\NOTES.TXT", 0, "C:\\Docs\\Notes.txt", 'C', "Docs/Notes.txt", true},
      {"C:\\\\Docs\\", 0, "C:\\Docs", 'C', "Docs", true},
      {"C:\\..\\..\\README.txt", 0, "C:\\readme.TXT", 'C', "readme.TXT", true},
      {"..\\..\\..\\etc\\passwd", dos::dePathNotFound, "", 'C', "", false},
      {"..\\..\\..\\etc", 0, "C:\\etc", 'C', "etc", false},
      {"/etc", 0, "C:\\etc", 'C', "etc", false},
      {"C:\\Sorelt30\\.\\..\\Sorelt30\\New.Ini", 0, "C:\\Sorelt30\\New.Ini", 'C', "Sorelt30/New.Ini", false},
      {"C:\\\x81"
       "BER",
       0,
       "C:\\\x9A"
       "ber",
       'C', "\u00DCber", true},
      {"C:\\Caf\x82.txt", 0, "C:\\Caf\x82.txt", 'C', "Caf\u00E9.txt", false},
      {"D:x.bin", 0, "D:\\Data\\x.bin", 'D', "Data/x.bin", true},
      {"D:", 0, "D:\\Data", 'D', "Data", true},
      {"C:\\", 0, "C:\\", 'C', "", true},
      {"C:\\Missing\\File.txt", dos::dePathNotFound, "", 'C', "", false},
      {"C:\\readme.txt\\x", dos::dePathNotFound, "", 'C', "", false},
      {"Q:\\X", dos::deInvalidDrive, "", 'C', "", false},
      {"1:\\X", dos::deInvalidDrive, "", 'C', "", false},
      {"C:\\a*b", dos::dePathNotFound, "", 'C', "", false},
      {"a?b", dos::dePathNotFound, "", 'C', "", false},
      {"a<b", dos::dePathNotFound, "", 'C', "", false},
      {"a>b", dos::dePathNotFound, "", 'C', "", false},
      {"a|b", dos::dePathNotFound, "", 'C', "", false},
      {"a\"b", dos::dePathNotFound, "", 'C', "", false},
      {"C:a:b", dos::dePathNotFound, "", 'C', "", false},
      {"a\x01"
       "b",
       dos::dePathNotFound, "", 'C', "", false},
      {"C:\\Docs\\a\x1F", dos::dePathNotFound, "", 'C', "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    dos::TResolvedPath r;
    ASSERT_EQ(dos::ResolvePath(c.Path, r), c.Error);
    // Rows that expect an error hold only fillers in the remaining fields, so nothing more is
    // compared.
    if (c.Error != 0) continue;
    EXPECT_EQ(r.DosPath, c.DosPath);
    const std::string rel = c.HostRel;
    EXPECT_EQ(r.HostPath,
              rel.empty() ? Drives.Root(c.HostDrive).string() : Drives.HostPath(c.HostDrive, rel).string());
    EXPECT_EQ(r.Exists, c.Exists);
  }
}

// DOS reads the backslash as a separator, so the path means b in a folder a, which does not exist.
// The search must leave the host file out as well, or it would return a name that cannot be
// opened.
TEST_F(DosPaths, AHostNameHoldingABackslashCannotBeReached) {
  Drives.WriteFile('C', "a\\b", "secret");
  dos::TResolvedPath r;
  EXPECT_EQ(dos::ResolvePath("C:\\a\\b", r), dos::dePathNotFound);
  dos::SearchRec s;
  EXPECT_EQ(dos::FindFirst("C:\\*.*", dos::faAnyFile, s), 0);
  // FindFirst has already filled s with a match, so the name is checked before FindNext replaces
  // it.
  do EXPECT_NE(s.Name, "a\\b");
  while (dos::FindNext(s) == 0);
}

TEST_F(DosPaths, SymbolicLinksInsideADriveAreFollowed) {
  Drives.WriteFile('D', "Data/elsewhere.txt", "e");
  std::filesystem::create_directory_symlink(Drives.HostPath('D', "Data"), Drives.HostPath('C', "Linked"));
  dos::TResolvedPath r;
  ASSERT_EQ(dos::ResolvePath("C:\\LINKED\\ELSEWHERE.TXT", r), 0);
  EXPECT_TRUE(r.Exists);
  // The host path keeps the link's own name on C; it is not replaced by the target on D.
  EXPECT_EQ(r.HostPath, Drives.HostPath('C', "Linked/elsewhere.txt").string());
  // The target is never created, so the link dangles. Creating a file through it would put
  // outside.txt beside the drives' folders, hence both ways of writing must be denied.
  std::filesystem::create_symlink(Drives.Base() / "outside.txt", Drives.HostPath('C', "Dangling"));
  dos::TFile f;
  EXPECT_EQ(f.Rewrite("C:\\DANGLING"), dos::deAccessDenied);
  EXPECT_EQ(f.Replace("C:\\DANGLING"), dos::deAccessDenied);
  EXPECT_FALSE(std::filesystem::exists(Drives.Base() / "outside.txt"));
}

TEST_F(DosPaths, HostPathsGetTheDriveWithTheLongestMatchingFolder) {
  std::string dosPath;
  ASSERT_TRUE(dos::HostToDosPath(Drives.HostPath('C', "Sorelt30/Color.Pal").string(), dosPath));
  EXPECT_EQ(dosPath, "C:\\Sorelt30\\Color.Pal");
  // The base folder lies in neither C nor D, so only Z is left to name it.
  ASSERT_TRUE(dos::HostToDosPath(Drives.Base().string(), dosPath));
  EXPECT_EQ(dosPath[0], 'Z');
  // A trailing slash on a drive's folder must still give the plain root.
  ASSERT_TRUE(dos::HostToDosPath(Drives.Root('D').string() + "/", dosPath));
  EXPECT_EQ(dosPath, "D:\\");
}

TEST_F(DosPaths, AHostPathHasADosPathOnlyWhenDosCanSpellEveryName) {
  const struct {
    const char* Name;     // a folder below drive C
    const char* DosPath;  // nullptr: none
  } cases[] = {
      {"caf\xC3\xA9", "C:\\caf\x82"},
      {"\xE7\x94\xA8\xE6\x88\xB7", nullptr},  // no CP437 form
      {"a*b", nullptr},                       // forbidden in a DOS path
      {"a?b", nullptr},
      {"a\"b", nullptr},
      {"a|b", nullptr},
      {"a\\b", nullptr},  // a separator to DOS
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Drives.MakeDir('C', c.Name);
    // A refused conversion must leave the caller's string as it was; this value shows whether it
    // did.
    std::string dosPath = "unchanged";
    EXPECT_EQ(dos::HostToDosPath(Drives.HostPath('C', c.Name).string(), dosPath), c.DosPath != nullptr);
    EXPECT_EQ(dosPath, c.DosPath != nullptr ? c.DosPath : "unchanged");
  }
}

TEST_F(DosPaths, TheProgramsOwnPathLeadsBackToTheExecutable) {
  const std::string self = dos::ProgramPath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self[0], 'Z');
  dos::TResolvedPath r;
  ASSERT_EQ(dos::ResolvePath(self, r), 0);
  // realpath needs a buffer of PATH_MAX bytes when the caller supplies one.
  char real[PATH_MAX];
  ASSERT_NE(realpath("/proc/self/exe", real), nullptr);
  EXPECT_EQ(r.HostPath, real);
  EXPECT_TRUE(r.Exists);
}

// The directory part runs through the last separator or drive colon, and the extension starts at
// the last dot after that. So "a/b.tar.gz" gives "a/", "b.tar" and ".gz", while the dot in
// "\a.b\c" belongs to the folder. The three parts joined give the path again.
TEST(DosFSplit, SplitsDirectoryNameAndExtension) {
  const struct {
    const char* Path;
    const char* Dir;
    const char* Name;
    const char* Ext;
  } cases[] = {
      {"C:\\SORELT30\\SORELT30.EXE", "C:\\SORELT30\\", "SORELT30", ".EXE"},
      {"Help.hlp", "", "Help", ".hlp"},
      {"C:NAME", "C:", "NAME", ""},
      {"\\a.b\\c", "\\a.b\\", "c", ""},
      {"a/b.tar.gz", "a/", "b.tar", ".gz"},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    std::string dir, name, ext;
    dos::FSplit(c.Path, dir, name, ext);
    EXPECT_EQ(dir, c.Dir) << c.Path;
    EXPECT_EQ(name, c.Name) << c.Path;
    EXPECT_EQ(ext, c.Ext) << c.Path;
  }
}

}  // namespace
