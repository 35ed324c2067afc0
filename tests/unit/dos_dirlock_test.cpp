// The lock on a directory: one holder at a time, across processes; it needs only
// the right to read the directory, and goes with a holder that is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dos/dirlock.h"
#include "support/dos_temp_drives.h"
#include "support/shared_folder.h"

namespace {

class DosDirLock : public ::testing::Test {
 protected:
  void SetUp() override {
    Drives.MakeDir('C', "Sorelt30");
    Drives.WriteFile('C', "Sorelt30/Sorelt30.ini", "verse line = 0000000000\r\n");
  }
  dos_test::TTempDrives Drives{"C"};
};

TEST_F(DosDirLock, OneHolderAtATime) {
  dos::TDirLock first("C:\\SORELT30");
  ASSERT_TRUE(first.Held());
  EXPECT_FALSE(dos::TDirLock("C:\\Sorelt30", 0).Held());
  EXPECT_TRUE(dos::TDirLock("C:\\", 0).Held());  // another directory's lock
  first.Release();
  EXPECT_FALSE(first.Held());
  EXPECT_TRUE(dos::TDirLock("C:\\Sorelt30", 0).Held());
}

TEST_F(DosDirLock, NothingToLockIsNotHeld) {
  for (const char* path : {"C:\\Missing", "C:\\Sorelt30\\Sorelt30.ini", "C:\\Bad|Name", "Q:\\"})
    EXPECT_FALSE(dos::TDirLock(path, 0).Held()) << path;
}

TEST_F(DosDirLock, AKilledHolderLetsItGo) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(ready[0]);
    dos::TDirLock held("C:\\Sorelt30");
    const char c = held.Held() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  EXPECT_EQ(c, 'y');
  EXPECT_FALSE(dos::TDirLock("C:\\Sorelt30", 0).Held());
  kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(dos::TDirLock("C:\\Sorelt30", 0).Held());
}

// A shared installation's folder, which the user may read but not write.
TEST_F(DosDirLock, AFolderTheUserMayOnlyReadIsLocked) {
  const auto folder = Drives.HostPath('C', "Sorelt30");
  shared_folder::CloseFolder(Drives.Base(), folder);
  const int result = shared_folder::RunAsUser([] { return dos::TDirLock("C:\\Sorelt30", 0).Held() ? 0 : 1; });
  shared_folder::ReopenFolder(folder);
  EXPECT_EQ(result, 0);
}

}  // namespace
