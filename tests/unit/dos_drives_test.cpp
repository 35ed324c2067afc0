/*
 * Tests the drive table: how it is read from an environment variable, what stands in when that is
 * unset, and how the host's current directory picks the starting drive. The table outlives a
 * single lookup, so the guards change the environment or the current directory, call ResetDrives
 * to have it read afresh, and undo both when they go. Each guard is declared after the temporary
 * drives it relies on and is therefore destroyed before them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/paths.h"
#include "support/dos_temp_drives.h"

namespace {

// Sets an environment variable for the test's lifetime and re-reads the drive table.
class TEnvGuard {
 public:
  TEnvGuard(const char* name, const char* value) : Name(name) {
    // The old value is copied, as getenv's pointer may go stale once setenv or unsetenv runs. An
    // unset variable leaves Saved empty, which the destructor can tell from one set to "".
    if (const char* old = std::getenv(name)) Saved = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
    dos::ResetDrives();
  }
  ~TEnvGuard() {
    if (Saved) {
      setenv(Name, Saved->c_str(), 1);
    } else {
      unsetenv(Name);
    }
    dos::ResetDrives();
  }

 private:
  // Held as a bare pointer, so the name must outlive the guard; the tests pass literals.
  const char* Name;
  std::optional<std::string> Saved;
};

class TCwdGuard {
 public:
  explicit TCwdGuard(const std::filesystem::path& dir) : Saved(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
    dos::ResetDrives();
  }
  ~TCwdGuard() {
    std::filesystem::current_path(Saved);
    dos::ResetDrives();
  }

 private:
  std::filesystem::path Saved;
};

TEST(DosDrives, BadEntriesAreReportedOnceAndSkipped) {
  dos_test::TTempDrives base("");
  const std::string good = (base.Base()).string();
  // C is named twice: the first entry wins and "c=/again" is reported as bad.
  const std::string table = "c=" + good + ";Q;7=/x;D=relative;E=;" + "c=/again";
  TEnvGuard env("SORELT_DRIVES", table.c_str());
  ::testing::internal::CaptureStderr();
  // The capture began after the guard's reset, so the reports are expected from these lookups and
  // not from ResetDrives.
  EXPECT_TRUE(dos::DriveExists('C'));
  EXPECT_TRUE(dos::DriveExists('c'));
  EXPECT_FALSE(dos::DriveExists('D'));
  EXPECT_FALSE(dos::DriveExists('E'));
  EXPECT_FALSE(dos::DriveExists('Q'));
  EXPECT_EQ(dos::DriveRoot('C'), good);
  const std::string err = ::testing::internal::GetCapturedStderr();
  for (const char* bad : {"\"Q\"", "\"7=/x\"", "\"D=relative\"", "\"E=\"", "\"c=/again\""}) {
    const auto at = err.find(bad);
    EXPECT_NE(at, std::string::npos) << bad << " not reported in: " << err;
    // If the entry was not found, at + 1 wraps round to 0 and this search fails as well, so only
    // the check above complains.
    EXPECT_EQ(err.find(bad, at + 1), std::string::npos) << bad << " reported twice";
  }
  EXPECT_EQ(err.find(good), std::string::npos) << "good entry reported";
}

TEST(DosDrives, ZIsTheHostRootUnlessTheTableNamesIt) {
  {
    dos_test::TTempDrives drives("C");
    EXPECT_EQ(dos::DriveRoot('Z'), "/");
    EXPECT_FALSE(dos::DriveExists('A'));
  }
  dos_test::TTempDrives drives("CZ");
  EXPECT_EQ(dos::DriveRoot('Z'), drives.Root('Z').string());
}

TEST(DosDrives, WithoutTheVariableDriveCIsMadeUnderTheDataDirectory) {
  dos_test::TTempDrives home("");
  TEnvGuard data("XDG_DATA_HOME", home.Base().c_str());
  TEnvGuard config("XDG_CONFIG_HOME", home.Base().c_str());  // no drive table file there
  TEnvGuard env("SORELT_DRIVES", nullptr);
  const auto expected = home.Base() / "sorelt30" / "drive_c";
  // Checked before the first lookup: the reset alone must not make the folder, DriveRoot does.
  EXPECT_FALSE(std::filesystem::exists(expected));
  EXPECT_EQ(dos::DriveRoot('C'), expected.string());
  EXPECT_TRUE(std::filesystem::is_directory(expected));
  EXPECT_FALSE(dos::DriveExists('D'));
  EXPECT_EQ(dos::DriveRoot('Z'), "/");
  EXPECT_EQ(dos::MkDir("C:\\SORELT30"), 0);
  EXPECT_TRUE(std::filesystem::is_directory(expected / "SORELT30"));
}

TEST(DosDrives, AskingWhetherADrivesFolderIsThereMakesNothing) {
  dos_test::TTempDrives home("");
  TEnvGuard data("XDG_DATA_HOME", home.Base().c_str());
  TEnvGuard config("XDG_CONFIG_HOME", home.Base().c_str());
  TEnvGuard env("SORELT_DRIVES", nullptr);
  const auto driveC = home.Base() / "sorelt30" / "drive_c";
  EXPECT_TRUE(dos::DriveExists('C'));
  // DriveExists answers from the table, DriveFolderPresent from the disk, so C can exist without a
  // folder.
  EXPECT_FALSE(dos::DriveFolderPresent('C'));
  EXPECT_FALSE(std::filesystem::exists(driveC));
  EXPECT_FALSE(dos::DriveFolderPresent('D'));  // not in the table
  EXPECT_TRUE(dos::DriveFolderPresent('Z'));
  std::filesystem::create_directories(driveC);
  // No reset in between: the folder's presence is looked up again on each call.
  EXPECT_TRUE(dos::DriveFolderPresent('C'));
}

TEST(DosDrives, TheStartingDriveHoldsTheHostsCurrentDirectory) {
  dos_test::TTempDrives drives("CD");
  drives.MakeDir('D', "Data/Deep");
  drives.MakeDir('C', "Other");
  {
    TCwdGuard cwd(drives.HostPath('D', "Data/Deep"));
    EXPECT_EQ(dos::GetCurDrive(), 'D');
    std::string dir;
    EXPECT_EQ(dos::GetDir(0, dir), 0);
    EXPECT_EQ(dir, "D:\\Data\\Deep");
    // Drive 0 is the current one and 3 is C, counting from A as 1. C was not started in, so it
    // stands at its root.
    EXPECT_EQ(dos::GetDir(3, dir), 0);
    EXPECT_EQ(dir, "C:\\");
  }
  {
    TCwdGuard cwd(drives.Base());  // outside C and D: the host root's drive
    EXPECT_EQ(dos::GetCurDrive(), 'Z');
    std::string dir, host;
    EXPECT_EQ(dos::GetDir(0, dir), 0);
    ASSERT_TRUE(dos::HostToDosPath(drives.Base().string(), host));
    EXPECT_EQ(dir, host);
  }
}

TEST(DosDrives, SetCurDriveRefusesAMissingDrive) {
  dos_test::TTempDrives drives("CD");
  EXPECT_EQ(dos::GetCurDrive(), 'C');
  EXPECT_TRUE(dos::SetCurDrive('d'));
  EXPECT_EQ(dos::GetCurDrive(), 'D');
  EXPECT_FALSE(dos::SetCurDrive('Q'));
  EXPECT_FALSE(dos::SetCurDrive('1'));
  // The refused changes leave D current.
  EXPECT_EQ(dos::GetCurDrive(), 'D');
}

}  // namespace
