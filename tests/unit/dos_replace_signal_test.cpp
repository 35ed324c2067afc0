// A replacement's temporary file and the signals a program ends by: however soon
// after its creation one comes, the file is known to RemoveUnfinishedReplacements
// by the time the signal's handler runs. The test's own mkostemp, which TFile::Replace
// calls, sends the signal the moment the file exists.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/file.h"
#include "support/dos_temp_drives.h"
#include "support/signal_on_create.h"

namespace {

// The handler of a program that ends by the signal: it removes what it was writing.
void EndBySignal(int sig) {
  dos::RemoveUnfinishedReplacements();
  signal(sig, SIG_DFL);
  raise(sig);  // arrives once this handler returns
}

TEST(DosReplaceSignal, ASignalRightAfterTheCreationStillRemovesTheTemporaryFile) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    dos_test::TTempDrives drives("C");
    drives.MakeDir('C', "Sorelt30");
    drives.WriteFile('C', "Sorelt30/Color.Pal", "old content");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      signal(sig, EndBySignal);
      SignalOnCreate = sig;
      dos::ReplaceFile("C:\\Sorelt30\\Color.Pal", "new content");
      _exit(0);  // the signal never came
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(drives.HostPath('C', "Sorelt30")))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Color.Pal"});
    EXPECT_EQ(drives.ReadFile('C', "Sorelt30/Color.Pal"), "old content");
  }
}

}  // namespace
