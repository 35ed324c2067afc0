// The verse program puts the next position in force only once the verse's frame is
// out: the frame's write comes before the settings file's flush and rename, a
// commit that fails after the frame shows its box over the verse and leaves the old
// file whole, a terminal that takes no output keeps the folder locked for no more
// than a moment, and a signal while the folder is locked waits for the commit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace {

const std::string StraceExe = "/usr/bin/strace";

class VerseCommitTest : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // The program meets the stop's own action, whatever the test runner ignores.
    for (int sig : {SIGTSTP, SIGCONT}) signal(sig, SIG_DFL);
    InstallTwoVerses();
  }

  // The verse program as its start line runs it, with its output held from the start
  // when `held` (a terminal that takes nothing), through `wrapper` when given.
  std::unique_ptr<TPtySession> StartHeld(bool held, std::vector<std::string> wrapper = {}) {
    TPtyOptions o;
    o.Argv = std::move(wrapper);
    o.Argv.push_back((Program / "Sorelt30.exe").string());
    o.Argv.push_back("\\SORELT30");
    o.Held = held;
    return Start(o);
  }

  std::string Ini() { return ReadFile(Program / "Sorelt30.ini"); }

  // The settings file's new copy, while one is there.
  bool CopyThere() {
    for (const auto& e : std::filesystem::directory_iterator(Program))
      if (e.path().filename().string().rfind(".sorelt30-", 0) == 0) return true;
    return false;
  }

  // No other start holds the folder's lock.
  bool FolderFree() {
    const int fd = open(Program.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    return free;
  }
};

// Polls `done` without reading any terminal, every `stepMs`, for at most `timeoutMs`.
bool Within(const std::function<bool()>& done, int timeoutMs = 10000, int stepMs = 10) {
  for (int waited = 0; waited < timeoutMs; waited += stepMs) {
    if (done()) return true;
    struct timespec pause = {0, stepMs * 1000L * 1000L};
    nanosleep(&pause, nullptr);
  }
  return done();
}

// The process sleeps waiting for the terminal to take its frame: in write(2), or in
// poll(2) on the one descriptor (the wait for input polls two).
bool InWrite(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string fds, count;
  if (!(in >> number)) return false;
  const bool polls = (number == SYS_ppoll || number == SYS_poll) && in >> fds >> count && count == "0x1";
  return (number == SYS_write || polls) && ProcessState(pid) == 'S';
}

TEST_F(VerseCommitTest, TheFrameIsWrittenBeforeTheSettingsFileIsFlushedAndRenamed) {
  if (access(StraceExe.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  const std::filesystem::path log = Base / "trace";
  auto s = StartHeld(false, {StraceExe, "-f", "-qq", "-o", log.string(), "-e",
                             "trace=write,fsync,fdatasync,rename,renameat,renameat2"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("First verse.")) << s->ScreenText();
  ASSERT_TRUE(s->WaitUntil([&] { return Ini() == MovedOnIni; })) << Ini();
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));  // Alt+C: Continue
  ASSERT_TRUE(s->WaitForExit());
  std::ifstream in(log);
  std::string line;
  int at = 0, frame = -1, flush = -1, rename = -1;
  while (std::getline(in, line)) {
    ++at;
    // The first frame takes the terminal: its write starts with the screen switch.
    if (frame < 0 && line.find("write(1, \"\\33[?1049h") != std::string::npos) frame = at;
    if (flush < 0 && line.find("fsync(") != std::string::npos) flush = at;
    if (rename < 0 && line.find("rename") != std::string::npos &&
        line.find("Sorelt30.ini") != std::string::npos)
      rename = at;
  }
  ASSERT_GT(frame, 0) << "no frame in the trace";
  ASSERT_GT(rename, 0) << "no rename in the trace";
  EXPECT_LT(frame, flush);
  EXPECT_LT(frame, rename);
}

// A terminal that takes nothing holds the program's frame, but not the folder: after
// a moment the position moves on and another start takes the next verse, and the
// held one shows its own once its terminal takes output again.
TEST_F(VerseCommitTest, TwoStartsWithOneTerminalStoppedShowTwoVerses) {
  auto held = StartHeld(true);
  ASSERT_TRUE(held);
  ASSERT_TRUE(Within([&] { return Ini() == MovedOnIni && InWrite(held->Pid()); })) << Ini();
  EXPECT_FALSE(CopyThere());
  auto other = StartVerse();
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->WaitForText("Second verse.")) << other->ScreenText();
  held->HoldOutput(false);
  ASSERT_TRUE(held->WaitForText("First verse.")) << held->ScreenText();
  EXPECT_EQ(Ini(), StartIni);  // the second start went on from there, to the first again
  for (auto* s : {held.get(), other.get()}) {
    ASSERT_TRUE(s->Signal(SIGTERM));
    EXPECT_TRUE(s->WaitForExit());
  }
}

// A hangup, a termination or a stop that comes while the frame waits for a terminal
// that takes nothing, the folder locked and the new copy written, acts only once the
// position has moved on and the folder is free again.
class VerseCommitSignal : public VerseCommitTest, public ::testing::WithParamInterface<int> {};

TEST_P(VerseCommitSignal, ASignalWhileTheFolderIsLockedWaitsForTheCommit) {
  const int sig = GetParam();
  // The moment lasts as long as the frame waits, 50 ms: a start that a loaded
  // machine let through it unseen is tried again.
  bool caught = false;
  for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
    WriteFile(Program / "Sorelt30.ini", StartIni);
    auto s = StartHeld(true);
    ASSERT_TRUE(s);
    caught = Within([&] { return CopyThere() && InWrite(s->Pid()) && Ini() == StartIni; }, 2000, 1);
    if (!caught) continue;
    ASSERT_TRUE(s->Signal(sig));
    if (sig == SIGTSTP) {
      ASSERT_TRUE(Within([&] { return ProcessState(s->Pid()) == 'T'; })) << "not stopped";
      EXPECT_TRUE(FolderFree());
    } else {
      ASSERT_TRUE(s->WaitForExitUnread());
      EXPECT_EQ(s->TermSignal(), sig);
    }
    EXPECT_EQ(Ini(), MovedOnIni);
    EXPECT_FALSE(CopyThere());
    if (sig == SIGTSTP) {
      s->Signal(SIGCONT);
      s->Signal(SIGKILL);
      s->WaitForExitUnread();
    }
  }
  EXPECT_TRUE(caught) << "the folder was never seen locked while the frame waited";
}

INSTANTIATE_TEST_SUITE_P(Signals, VerseCommitSignal, ::testing::Values(SIGHUP, SIGTERM, SIGTSTP));

// The rename that puts the new copy in force fails after the frame (the settings
// file is a mount point of its own, in a mount namespace of the test's): the box
// stands over the verse, the old file is whole and the copy gone. Needs the right
// to make a mount namespace (root, as CI runs the tests).
TEST_F(VerseCommitTest, ACommitThatFailsAfterTheFrameShowsItsBoxOverTheVerse) {
  if (unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "no mount namespace can be made here";
  ASSERT_EQ(mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0);
  const std::filesystem::path ini = Program / "Sorelt30.ini";
  const std::filesystem::path outside = Base / "bound.ini";
  WriteFile(outside, StartIni);
  ASSERT_EQ(mount(outside.c_str(), ini.c_str(), nullptr, MS_BIND, nullptr), 0);
  auto s = StartVerse();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Error Found In File Sorelt30.ini.")) << s->ScreenText();
  EXPECT_NE(s->ScreenText().find("First verse."), std::string::npos) << s->ScreenText();
  EXPECT_EQ(Ini(), StartIni);
  EXPECT_FALSE(CopyThere());
  ASSERT_TRUE(s->Signal(SIGTERM));
  EXPECT_TRUE(s->WaitForExit());
  umount2(ini.c_str(), MNT_DETACH);
}

}  // namespace
