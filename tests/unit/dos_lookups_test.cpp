// How often the host is asked about a path: its folders in one look and its last
// name in one more, per call, however deep and however the path is opened. Counted by tracing the system
// calls of a child that does one operation; nothing is kept between calls, so the next call looks again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "dos/dir.h"
#include "dos/file.h"
#include "dos/textfile.h"
#include "support/dos_temp_drives.h"

namespace {

bool IsStatCall(long nr) {
  switch (nr) {
#ifdef SYS_stat
    case SYS_stat:
#endif
#ifdef SYS_lstat
    case SYS_lstat:
#endif
#ifdef SYS_newfstatat
    case SYS_newfstatat:
#endif
#ifdef SYS_statx
    case SYS_statx:
#endif
      return true;
    default: return false;
  }
}

// The stat calls (of any kind, on paths or descriptors) that `operation` makes, or -1
// when the host does not let the test trace.
int CountStatCalls(const std::function<void()>& operation) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
    raise(SIGSTOP);
    operation();
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int count = 0;
  bool entering = true;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr) != 0) return -1;
    if (waitpid(pid, &status, 0) != pid) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? count : -1;
    if (!WIFSTOPPED(status) || WSTOPSIG(status) != (SIGTRAP | 0x80)) continue;
#if defined(__x86_64__)
    user_regs_struct regs{};
    if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0) return -1;
    if (entering && IsStatCall(static_cast<long>(regs.orig_rax))) ++count;
#else
    return -1;
#endif
    entering = !entering;
  }
}

TEST(DosLookups, APathIsLookedUpInTheSameFewLooksHoweverDeep) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "One/Two/Three/Four/Five/File.txt", "x");
  drives.MakeDir('C', "One/Two/Three/Four/Five/Six");
  ASSERT_EQ(dos::ChDir("C:\\ONE\\TWO\\THREE"), 0);
  constexpr int kLevels = 6;  // One ... File.txt
  const struct {
    const char* Label;
    std::function<void()> Operation;
  } cases[] = {
      {"open for reading, by its full path",
       [] {
         dos::TFile f;
         f.Reset("C:\\One\\Two\\Three\\Four\\Five\\File.txt");
       }},
      {"open for reading, below the current directory",
       [] {
         dos::TFile f;
         f.Reset("Four\\Five\\File.txt");
       }},
      {"open as text",
       [] {
         dos::TTextFile f;
         f.Reset("Four\\Five\\File.txt");
       }},
      {"replace",
       [] {
         dos::TFile f;
         f.Replace("Four\\Five\\File.txt");
       }},
      {"create",
       [] {
         dos::TFile f;
         f.Rewrite("Four\\Five\\New.txt");
       }},
      {"enter a directory", [] { dos::ChDir("Four\\Five\\Six"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const int count = CountStatCalls(c.Operation);
    if (count < 0) GTEST_SKIP() << "system calls cannot be traced here";
    // However deep: one look at the folders above the last name, one at that name,
    // and at most one more (the open file). A level-by-level walk takes kLevels.
    EXPECT_LE(count, 3) << "of " << kLevels << " levels";
    EXPECT_GE(count, 2) << "the path was not looked at";
  }
}

}  // namespace
