#include "dos/hostlimits.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/runerror.h"

namespace dos {

namespace {

// The most descriptors a full-screen program of this system holds at once besides
// the standard three: the terminal back end's wake-up pipe (2), a file being
// replaced with its directory's lock or with the file it is copied from (2), and the
// terminal itself when standard output is not it (1). With standard output the
// terminal, Sorelt30 and setup run through every box and an installation with a
// limit of 7, and at 6 take the settings file for missing.
constexpr int ProgramDescriptors = 5;

// The most stack such a program uses below the point of the check, with a margin
// of more than half. The deepest calls are ncurses' reading of the terminfo entry as
// the terminal is taken: started from a shell with a small environment, Sorelt30 and
// setup fail there with a limit of 108 KB and run with 112 KB (128 KB in the
// sanitizer build), through help, colours, an installation and every box.
constexpr std::size_t ProgramStackBytes = 256 * 1024;

// The lowest descriptor limit that leaves `enough` free: a new descriptor takes the
// lowest number free, and the limit bounds the number, so those open below it count
// (also above a limit set lower than the ones already open).
rlim_t LimitLeaving(int enough) {
  int found = 0;
  rlim_t fd = 0;
  for (; found < enough; ++fd)
    if (fcntl(static_cast<int>(fd), F_GETFD) < 0 && errno == EBADF) ++found;
  return fd;
}

// The report's place is the program, whose DOS path comes from the drive table. Read
// now without its warnings: short of descriptors its file may be unreadable, and a
// warning about it would point the user the wrong way.
[[noreturn]] void Refuse(int code, const std::string& detail) {
  LoadDriveTableQuietly();
  RunErrorWithDetail(code, {}, detail);
}

void CheckDescriptors() {
  struct rlimit lim;
  if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
  const rlim_t need = LimitLeaving(ProgramDescriptors);
  if (lim.rlim_cur >= need) return;
  if (lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= need) {
    struct rlimit raised = lim;
    raised.rlim_cur = need;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) return;
  }
  Refuse(deTooManyOpenFiles, "ulimit -n is " + std::to_string(lim.rlim_cur) + " with " +
                                 std::to_string(need - ProgramDescriptors) + " open; this program needs " +
                                 std::to_string(need));
}

struct TStackShortage {
  std::size_t Limit;
  std::size_t Need;
};

[[noreturn]] void RefuseStack(const TStackShortage& shortage) {
  constexpr std::size_t Kb = 1024;
  Refuse(deNotEnoughMemory, "ulimit -s is " + std::to_string(shortage.Limit / Kb) +
                                " KB; this program needs " + std::to_string((shortage.Need + Kb - 1) / Kb) +
                                " KB");
}

// Room for the report: finding the program's DOS path and writing the line may need
// more than a small stack has left. A static stack costs no memory until it is used.
alignas(16) char gReportStack[ProgramStackBytes];
const TStackShortage* gShortage = nullptr;

void ReportOnItsOwnStack(int) { RefuseStack(*gShortage); }

// The report is made in a signal handler on a stack of its own, raised here and so
// run at once, where nothing else is under way: it may call what a handler that
// interrupts the program could not. (A thread would serve too, but would link the
// threads' machinery, resolver and all, into programs that never start one.)
[[noreturn]] void RefuseStackWithRoom(const TStackShortage& shortage) {
  gShortage = &shortage;
  constexpr int ReportSignal = SIGUSR2;
  stack_t room{};
  room.ss_sp = gReportStack;
  room.ss_size = sizeof gReportStack;
  struct sigaction report {};
  report.sa_handler = ReportOnItsOwnStack;
  report.sa_flags = SA_ONSTACK;
  sigfillset(&report.sa_mask);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, ReportSignal);
  if (sigaltstack(&room, nullptr) == 0 && sigaction(ReportSignal, &report, nullptr) == 0 &&
      sigprocmask(SIG_UNBLOCK, &only, nullptr) == 0)
    raise(ReportSignal);  // never returns: the handler ends the program
  RefuseStack(shortage);
}

void CheckStack() {
  const TStackExtent stack = MainStackExtent();
  if (stack.Limit == 0 || stack.End == 0) return;
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::size_t used = here < stack.End ? stack.End - here : 0;
  const std::size_t need = used + ProgramStackBytes;
  if (stack.Limit >= need) return;
  struct rlimit lim;
  if (getrlimit(RLIMIT_STACK, &lim) == 0 && (lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= need)) {
    lim.rlim_cur = need;
    if (setrlimit(RLIMIT_STACK, &lim) == 0) return;
  }
  static TStackShortage shortage;
  shortage = {stack.Limit, need};
  RefuseStackWithRoom(shortage);
}

}  // namespace

TStackExtent MainStackExtent() {
  TStackExtent e;
  struct rlimit lim;
  if (getrlimit(RLIMIT_STACK, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY)
    e.Limit = static_cast<std::size_t>(lim.rlim_cur);
  // The kernel puts the program's file name last, at the top of the stack, with one
  // pointer's room above it; the stack ends at the next page boundary.
  const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  const unsigned long page = getauxval(AT_PAGESZ);
  if (name != nullptr && page != 0) {
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(name) + std::strlen(name) + 1;
    e.End = (last + page - 1) / page * page;
  }
  return e;
}

void CheckHostLimits() {
  CheckDescriptors();
  CheckStack();
}

bool OutOfDescriptors() {
  const int fd = open("/", O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    close(fd);
    return false;
  }
  return errno == EMFILE || errno == ENFILE;
}

}  // namespace dos
