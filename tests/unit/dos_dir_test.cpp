/*
 * Runs the DOS-style directory, search, free-space and attribute calls against temporary host
 * folders that serve as drives C and D. The fixture lays out a small tree, the tests name it by
 * DOS paths, and results are checked both as DOS error codes, with 0 for success, and on the
 * host's own file system. The current drive and each drive's current directory live outside the
 * test objects, so the order of the ChDir calls within a test decides what the later lines see.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "support/at_once.h"
#include "support/dos_temp_drives.h"
#include "support/special_files.h"

namespace {

class DosDir : public ::testing::Test {
 protected:
  // The names are in mixed case and the tests mostly ask for them in another, which shows that
  // lookup ignores case while results keep the spelling on the disk.
  void SetUp() override {
    Drives.MakeDir('C', "Sorelt30/Sub");
    Drives.WriteFile('C', "readme.TXT", "r");
    Drives.MakeDir('D', "Data");
  }
  // Drive 0 is the current one; otherwise A is 1, so 3 is C and 4 is D.
  std::string Dir(int drive) {
    std::string d;
    EXPECT_EQ(dos::GetDir(drive, d), 0);
    return d;
  }
  dos_test::TTempDrives Drives{"CD"};
};

TEST_F(DosDir, EachDriveKeepsItsOwnCurrentDirectory) {
  EXPECT_EQ(Dir(0), "C:\\");
  ASSERT_EQ(dos::ChDir("C:\\SORELT30"), 0);
  EXPECT_EQ(Dir(0), "C:\\Sorelt30");
  ASSERT_EQ(dos::ChDir("D:\\data"), 0);
  EXPECT_EQ(dos::GetCurDrive(), 'D');
  EXPECT_EQ(Dir(0), "D:\\Data");
  // C was left when D became current, yet its directory is still remembered.
  EXPECT_EQ(Dir(3), "C:\\Sorelt30");
  ASSERT_EQ(dos::ChDir("C:sub"), 0);  // relative to C's own current directory
  EXPECT_EQ(Dir(0), "C:\\Sorelt30\\Sub");
  EXPECT_EQ(Dir(4), "D:\\Data");
  ASSERT_EQ(dos::ChDir("..\\.."), 0);
  EXPECT_EQ(Dir(0), "C:\\");
  ASSERT_EQ(dos::ChDir(".."), 0);  // never above the root
  EXPECT_EQ(Dir(0), "C:\\");
  // A drive without a path switches to it and leaves its current directory as it was.
  ASSERT_EQ(dos::ChDir("D:"), 0);
  EXPECT_EQ(Dir(0), "D:\\Data");
}

TEST_F(DosDir, ChDirFailuresGiveDosErrorsAndADriveLetterStillSwitches) {
  ASSERT_EQ(dos::ChDir("D:\\DATA"), 0);
  ASSERT_EQ(dos::ChDir("C:\\SORELT30"), 0);
  // The call fails for the directory but has already made D current; D's own directory stays at
  // Data. An unknown drive letter, tried next, leaves the current drive alone.
  EXPECT_EQ(dos::ChDir("D:\\Missing"), dos::dePathNotFound);
  EXPECT_EQ(dos::GetCurDrive(), 'D');
  EXPECT_EQ(Dir(0), "D:\\Data");
  EXPECT_EQ(dos::ChDir("Q:\\SORELT30"), dos::deInvalidDrive);
  EXPECT_EQ(dos::GetCurDrive(), 'D');
  // A file and a wildcard are both refused as directories, but the C: in them still makes C
  // current. That is why the empty path, which succeeds and changes nothing, leaves C:\Sorelt30
  // current below and not D:\Data.
  EXPECT_EQ(dos::ChDir("C:\\readme.txt"), dos::dePathNotFound);
  EXPECT_EQ(dos::ChDir("C:\\So*"), dos::dePathNotFound);
  EXPECT_EQ(dos::ChDir(""), 0);
  EXPECT_EQ(Dir(0), "C:\\Sorelt30");
  std::string dir;
  EXPECT_EQ(dos::GetDir(17, dir), dos::deInvalidDrive);
  // Even on failure the result is filled in, with the root of the drive asked for: 17 is Q.
  EXPECT_EQ(dir, "Q:\\");
}

// A directory that is there counts as made, whoever made it; anything else in its
// place does not.
TEST_F(DosDir, EnsureDirTakesAnExistingDirectoryAsMade) {
  // A link that leads to a directory has to count as one.
  std::filesystem::create_symlink(Drives.HostPath('C', "Sorelt30"), Drives.HostPath('C', "ToSorelt"));
  // The rows run in order and share the disk: the first makes Fresh and the second finds it there.
  const struct {
    const char* Path;
    int Error;
  } cases[] = {
      {"C:\\Fresh", dos::deOk},
      {"C:\\Fresh", dos::deOk},
      {"C:\\SORELT30\\SUB", dos::deOk},
      {"C:\\ToSorelt", dos::deOk},
      {"C:\\", dos::deOk},
      {"C:\\README.TXT", dos::deAccessDenied},
      {"C:\\No\\Such", dos::dePathNotFound},
      {"C:\\Bad|Name", dos::dePathNotFound},
      {"Q:\\X", dos::deInvalidDrive},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::EnsureDir(c.Path), c.Error) << c.Path;
  EXPECT_TRUE(std::filesystem::is_directory(Drives.HostPath('C', "Fresh")));
  EXPECT_TRUE(std::filesystem::is_regular_file(Drives.HostPath('C', "readme.TXT")));
}

// Programs making the same directory at the same moment: the one that loses the race
// to create it finds it made. Each child waits at a closed gate; all go together.
TEST_F(DosDir, EnsureDirAtTheSameMomentSucceedsForEveryone) {
  constexpr int makers = 6;
  // A single round may miss the short moment in which the makers collide, so the race is repeated.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // A new name for each round, because a directory left from the round before would leave
    // nothing to race for.
    const std::string path = "C:\\Race" + std::to_string(round);
    ASSERT_NO_FATAL_FAILURE(RunAtOnce(makers, [&] { return dos::EnsureDir(path) == dos::deOk; }));
    EXPECT_TRUE(std::filesystem::is_directory(Drives.HostPath('C', "Race" + std::to_string(round))));
  }
}

TEST_F(DosDir, MkDirKeepsTheGivenCaseAndReportsDosErrors) {
  EXPECT_EQ(dos::MkDir("C:\\NewDir"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Drives.HostPath('C', "NewDir")));
  // Unlike EnsureDir, MkDir refuses a directory that already exists, and "newdir" counts as the
  // NewDir made above.
  const struct {
    const char* Path;
    int Error;
  } cases[] = {
      {"C:\\newdir", dos::deAccessDenied},   {"C:\\README.TXT", dos::deAccessDenied},
      {"C:\\", dos::deAccessDenied},         {"C:\\No\\Such", dos::dePathNotFound},
      {"C:\\Bad|Name", dos::dePathNotFound}, {"Q:\\X", dos::deInvalidDrive},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::MkDir(c.Path), c.Error) << c.Path;
  EXPECT_FALSE(Drives.Exists('C', "Bad|Name"));
  EXPECT_EQ(dos::RmDir("C:\\NEWDIR"), 0);
  EXPECT_FALSE(Drives.Exists('C', "NewDir"));
}

TEST_F(DosDir, ADirectorySearchAlsoFindsOrdinaryFiles) {
  dos::SearchRec s;
  // The directory attribute widens a search to include directories; it does not leave out plain
  // files.
  ASSERT_EQ(dos::FindFirst("C:\\README.txt", dos::faDirectory, s), 0);
  EXPECT_EQ(s.Name, "readme.TXT");
  EXPECT_EQ(s.Attr & dos::faDirectory, 0);
  EXPECT_EQ(s.Size, 1);
  ASSERT_EQ(dos::FindFirst("C:\\sorelt30", dos::faDirectory, s), 0);
  EXPECT_EQ(s.Name, "Sorelt30");
  EXPECT_NE(s.Attr & dos::faDirectory, 0);
  // With a mask of 0 the directory is passed over, and the answer is the same as for a name that
  // does not exist.
  EXPECT_EQ(dos::FindFirst("C:\\sorelt30", 0, s), dos::deNoMoreFiles);
  EXPECT_EQ(dos::FindFirst("C:\\Nothing", dos::faDirectory, s), dos::deNoMoreFiles);
  // The root has no name to be found under, so this finds nothing. A missing parent directory,
  // tried next, is a different error from a missing name.
  EXPECT_EQ(dos::FindFirst("C:\\", dos::faDirectory, s), dos::deNoMoreFiles);
  EXPECT_EQ(dos::FindFirst("C:\\Missing\\X", dos::faDirectory, s), dos::dePathNotFound);
  EXPECT_EQ(dos::FindFirst("Q:\\X", dos::faDirectory, s), dos::deInvalidDrive);
}

TEST_F(DosDir, WildcardSearchHonoursTheAttributeMask) {
  Drives.WriteFile('C', "Sorelt30/b.dat", "bb");
  Drives.WriteFile('C', "Sorelt30/A.ini", "a");
  Drives.WriteFile('C', "Sorelt30/.hidden", "h");
  auto names = [](const char* pattern, std::uint8_t attr) {
    std::vector<std::string> found;
    dos::SearchRec s;
    // FindNext continues from the record that FindFirst filled in, so the same record has to be
    // passed throughout.
    for (int e = dos::FindFirst(pattern, attr, s); e == 0; e = dos::FindNext(s)) found.push_back(s.Name);
    return found;
  };
  using TNames = std::vector<std::string>;
  EXPECT_EQ(names("C:\\SORELT30\\*.*", 0), (TNames{"A.ini", "b.dat"}));
  // Names come in byte order, capitals before small letters, so Sub stands before b.dat. "*.*"
  // also matches Sub, which has no dot.
  EXPECT_EQ(names("C:\\SORELT30\\*.*", dos::faDirectory), (TNames{"A.ini", "Sub", "b.dat"}));
  // A name that starts with a dot counts as hidden and appears here because the mask asks for
  // everything.
  EXPECT_EQ(names("C:\\SORELT30\\*", dos::faAnyFile), (TNames{".hidden", "A.ini", "Sub", "b.dat"}));
  EXPECT_EQ(names("C:\\SORELT30\\?.INI", 0), (TNames{"A.ini"}));
  EXPECT_EQ(names("C:\\SORELT30\\*.exe", 0), TNames{});
}

TEST_F(DosDir, FreeSpaceIsCappedAndMinusOneForAMissingDrive) {
  // Static, so that the lambda can use both without capturing anything.
  static std::int64_t answer;
  static std::string asked;
  dos::SetDiskFreeQuery([](const std::string& folder) {
    asked = folder;
    return answer;
  });
  // The result is a signed 32-bit number: 2147483648 bytes, one more than it can hold, is reported
  // as 2147483647. A -1 from the host passes through as it is.
  const struct {
    std::int64_t Host;
    std::int32_t Dos;
  } cases[] = {{5000000000LL, 2147483647},
               {2147483648LL, 2147483647},
               {2147483647LL, 2147483647},
               {95000, 95000},
               {0, 0},
               {-1, -1}};
  for (const auto& c : cases) {
    answer = c.Host;
    EXPECT_EQ(dos::DiskFree(3), c.Dos) << c.Host;
  }
  EXPECT_EQ(asked, Drives.Root('C').string());
  answer = 123;
  ASSERT_TRUE(dos::SetCurDrive('D'));
  EXPECT_EQ(dos::DiskFree(0), 123);
  EXPECT_EQ(asked, Drives.Root('D').string());
  // Cleared so that the check below proves the query was not called at all for Q, which has no
  // folder, or for 27, which is past Z.
  asked.clear();
  EXPECT_EQ(dos::DiskFree(17), -1);  // Q
  EXPECT_EQ(dos::DiskFree(27), -1);
  EXPECT_EQ(asked, "");
  // Null takes the stub out, and DiskFree must then still give a usable answer for C.
  dos::SetDiskFreeQuery(nullptr);
  EXPECT_GE(dos::DiskFree(3), 0);
}

TEST_F(DosDir, ReadOnlyIsTheWritePermissionBits) {
  std::uint16_t attr = 0;
  ASSERT_EQ(dos::GetFAttr("C:\\readme.txt", attr), 0);
  EXPECT_EQ(attr, dos::faArchive);
  ASSERT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faReadOnly | dos::faArchive), 0);
  // The mask picks out the write bits of owner, group and others. Read-only means that none of the
  // three is left.
  EXPECT_EQ(std::filesystem::status(Drives.HostPath('C', "readme.TXT")).permissions() &
                std::filesystem::perms::all &
                (std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                 std::filesystem::perms::others_write),
            std::filesystem::perms::none);
  ASSERT_EQ(dos::GetFAttr("C:\\readme.txt", attr), 0);
  EXPECT_NE(attr & dos::faReadOnly, 0);
  dos::TFile f;
  // Emptying the file, opening it for writing and erasing it are all refused while it is
  // read-only, but the plain Reset further down still opens it.
  EXPECT_EQ(f.Rewrite("C:\\readme.txt"), dos::deAccessDenied);
  EXPECT_EQ(f.Reset("C:\\readme.txt", dos::fmReadWrite), dos::deAccessDenied);
  EXPECT_EQ(dos::Erase("C:\\readme.txt"), dos::deAccessDenied);
  EXPECT_EQ(f.Reset("C:\\readme.txt"), 0);
  f.Close();
  // Setting the archive attribute without read-only gives the write permission back, which the
  // Rewrite on the next line needs.
  ASSERT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faArchive), 0);
  EXPECT_EQ(f.Rewrite("C:\\readme.txt"), 0);
  ASSERT_EQ(dos::GetFAttr("C:\\Sorelt30", attr), 0);
  EXPECT_EQ(attr & dos::faDirectory, dos::faDirectory);
  // The directory attribute cannot be put on a file.
  EXPECT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faDirectory), dos::deAccessDenied);
  EXPECT_EQ(dos::SetFAttr("C:\\gone.txt", dos::faArchive), dos::deFileNotFound);
  EXPECT_EQ(dos::GetFAttr("C:\\gone\\x.txt", attr), dos::dePathNotFound);
}

TEST_F(DosDir, HiddenAndSystemAreKeptWhereTheFileSystemCan) {
  const std::string host = Drives.HostPath('C', "readme.TXT").string();
  const unsigned char probe = 0;
  // A trial attribute tells whether this file system takes extended attributes. Where it does not,
  // setting hidden must still report success, and the rest of the test is skipped.
  if (setxattr(host.c_str(), "user.probe", &probe, 1, 0) != 0) {
    EXPECT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faHidden), 0);  // accepted, ignored
    GTEST_SKIP() << "no extended attributes here";
  }
  ASSERT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faHidden | dos::faSysFile), 0);
  std::uint16_t attr = 0;
  ASSERT_EQ(dos::GetFAttr("C:\\readme.txt", attr), 0);
  // The new set replaces the old one whole, so the archive attribute is gone.
  EXPECT_EQ(attr, dos::faHidden | dos::faSysFile);
  dos::SearchRec s;
  // A hidden file is passed over unless the mask asks for it, even when its exact name is given.
  EXPECT_EQ(dos::FindFirst("C:\\readme.txt", dos::faDirectory, s), dos::deNoMoreFiles);
  EXPECT_EQ(dos::FindFirst("C:\\readme.txt", dos::faHidden | dos::faSysFile, s), 0);
  ASSERT_EQ(dos::SetFAttr("C:\\readme.txt", dos::faArchive), 0);
  ASSERT_EQ(dos::GetFAttr("C:\\readme.txt", attr), 0);
  EXPECT_EQ(attr, dos::faArchive);
}

// Attributes belong to files and folders: a pipe, a device or a socket in a file's
// place (a start-up file that is a link to one) keeps its mode and takes no mark.
TEST_F(DosDir, APipeADeviceOrASocketTakesNoAttributes) {
  Drives.MakeDir('C', "Odd");
  const std::filesystem::path pipe = Drives.HostPath('C', "Odd/pipe.bat"),
                              socket = Drives.HostPath('C', "Odd/socket.bat"),
                              node = Drives.HostPath('C', "Odd/null.bat");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0444), 0);
  ASSERT_TRUE(special_files::MakeSocket(socket));
  std::vector<std::string> names = {"pipe.bat", "socket.bat"};
  // Only a node of the test's own: the machine's is never asked to change.
  if (special_files::NullDevice(node) == node) names.push_back("null.bat");
  // All start without write permission. Setting the archive attribute on an ordinary file gives
  // that permission back, so a mode changed by mistake would show up in the comparison.
  for (const std::string& name : names) chmod(Drives.HostPath('C', "Odd/" + name).c_str(), 0444);
  std::filesystem::create_symlink(pipe, Drives.HostPath('C', "Odd/link.bat"));
  names.push_back("link.bat");
  // Taken once everything is in place, the link included, so that any difference at the end comes
  // from the SetFAttr calls.
  const std::vector<std::string> before = special_files::EntryStates(Drives.HostPath('C', "Odd"));
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    for (const std::uint16_t attr : {dos::faArchive, dos::faReadOnly, dos::faHidden})
      EXPECT_EQ(dos::SetFAttr("C:\\Odd\\" + name, attr), dos::deAccessDenied);
  }
  EXPECT_EQ(special_files::EntryStates(Drives.HostPath('C', "Odd")), before);
}

}  // namespace
