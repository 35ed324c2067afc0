// The signals that end the program, stop and continue it and resize its terminal:
// see terminal_signals.h.
#include "terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/file.h"
#include "dos/hostlimits.h"
#include "dos/printable.h"
#include "dos/system.h"
#include "terminal_handover.h"

namespace tty {

namespace {

// What a caught signal does.
enum class TSignalKind {
  // Ends the program: the terminal is given back first, then the action the signal
  // had before the program took the terminal (the default, or a crash reporter's)
  // takes place.
  Fatal,
  // Job control: a stop gives the terminal back, a continue takes it again.
  Stop,
  Continue,
  Resize,
};

struct TSignalSlot {
  int Sig;
  TSignalKind Kind;
  struct sigaction Old;
  bool Caught;
};
TSignalSlot gSlots[] = {{SIGHUP, TSignalKind::Fatal, {}, false},
                        {SIGINT, TSignalKind::Fatal, {}, false},
                        {SIGQUIT, TSignalKind::Fatal, {}, false},
                        {SIGTERM, TSignalKind::Fatal, {}, false},
                        {SIGSEGV, TSignalKind::Fatal, {}, false},
                        {SIGBUS, TSignalKind::Fatal, {}, false},
                        {SIGFPE, TSignalKind::Fatal, {}, false},
                        {SIGILL, TSignalKind::Fatal, {}, false},
                        {SIGABRT, TSignalKind::Fatal, {}, false},
                        // Signals whose default action also ends the program: sent by mistake (kill -USR1,
                        // an alarm left by a parent, a CPU limit), they must give the terminal back too.
                        {SIGUSR1, TSignalKind::Fatal, {}, false},
                        {SIGUSR2, TSignalKind::Fatal, {}, false},
                        {SIGALRM, TSignalKind::Fatal, {}, false},
                        {SIGVTALRM, TSignalKind::Fatal, {}, false},
                        {SIGPROF, TSignalKind::Fatal, {}, false},
                        {SIGPIPE, TSignalKind::Fatal, {}, false},
                        {SIGXCPU, TSignalKind::Fatal, {}, false},
                        {SIGSYS, TSignalKind::Fatal, {}, false},
                        {SIGTSTP, TSignalKind::Stop, {}, false},
                        {SIGTTIN, TSignalKind::Stop, {}, false},
                        {SIGTTOU, TSignalKind::Stop, {}, false},
                        {SIGCONT, TSignalKind::Continue, {}, false},
                        {SIGWINCH, TSignalKind::Resize, {}, false}};

void PutBackOldAction(int sig) {
  for (TSignalSlot& s : gSlots)
    if (s.Sig == sig && s.Caught) {
      sigaction(sig, &s.Old, nullptr);
      s.Caught = false;
    }
}

// The one way out on a fatal signal or a lost terminal.
void EndBySignal(int sig) {
  dos::RemoveUnfinishedReplacements();
  GiveBack();
  PutBackOldAction(sig);
}

bool IsFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

// The handlers run on a stack of their own, so that a fault of the program's own
// stack running out still gives the terminal back; one that someone else set up
// (a sanitizer's) is used as it is.
alignas(16) char gSignalStack[64 * 1024];
bool gOwnSignalStack = false;

// What a fault says on standard error once the terminal is given back, made when the
// signals are caught: the handler only writes it.
enum TFaultText { StackOverflowText, SegvText, BusText, FpeText, IllText, FaultTextCount };
struct TFaultMessage {
  char Text[160];
  std::size_t Length;
};
TFaultMessage gFaultMessages[FaultTextCount];
// Where a fault counts as the stack running out: from the guard gap below the
// lowest address the stack limit allows to a little above it.
std::uintptr_t gOverflowLow = 0;
std::uintptr_t gOverflowHigh = 0;

void PrepareFaultMessage(TFaultText which, const std::string& text) {
  TFaultMessage& m = gFaultMessages[which];
  m.Length = std::min(text.size(), sizeof m.Text);
  std::memcpy(m.Text, text.data(), m.Length);
}

void PrepareFaultMessages() {
  const std::string name = dos::PrintableText(dos::ProgramName(), 60) + ": ";
  PrepareFaultMessage(SegvText, name + "ended by a segmentation fault\n");
  PrepareFaultMessage(BusText, name + "ended by a bus error\n");
  PrepareFaultMessage(FpeText, name + "ended by an arithmetic fault\n");
  PrepareFaultMessage(IllText, name + "ended by an illegal instruction\n");
  gOverflowLow = gOverflowHigh = 0;
  gFaultMessages[StackOverflowText].Length = 0;
  const dos::TStackExtent stack = dos::MainStackExtent();
  if (stack.End == 0 || stack.Limit == 0 || stack.Limit >= stack.End) return;
  // The kernel keeps 1 MB free below a growing stack (its guard gap); a large frame
  // may reach a little past it.
  constexpr std::uintptr_t GuardGap = 1024 * 1024 + 64 * 1024;
  constexpr std::uintptr_t Slack = 64 * 1024;
  const std::uintptr_t lowest = stack.End - stack.Limit;
  gOverflowLow = lowest > GuardGap ? lowest - GuardGap : 0;
  gOverflowHigh = lowest + Slack;
  PrepareFaultMessage(StackOverflowText, name + "ended by a stack overflow (ulimit -s is " +
                                             std::to_string(stack.Limit / 1024) + " KB)\n");
}

const TFaultMessage& FaultMessage(int sig, const siginfo_t* info) {
  if (sig == SIGSEGV && info != nullptr && info->si_code > 0 &&
      gFaultMessages[StackOverflowText].Length > 0) {
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (at >= gOverflowLow && at < gOverflowHigh) return gFaultMessages[StackOverflowText];
  }
  switch (sig) {
    case SIGBUS: return gFaultMessages[BusText];
    case SIGFPE: return gFaultMessages[FpeText];
    case SIGILL: return gFaultMessages[IllText];
    default: return gFaultMessages[SegvText];
  }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  EndBySignal(sig);
  // A crash never ends without a word, whatever the shell says of it.
  if (IsFault(sig)) {
    const TFaultMessage& m = FaultMessage(sig, info);
    WriteForSignal(STDERR_FILENO, m.Text, m.Length);
  }
  // A fault of the processor comes again when the instruction is retried, now to the
  // old action and with its own details; any other signal is sent again, and arrives
  // once this handler returns.
  if (!(IsFault(sig) && info != nullptr && info->si_code > 0)) raise(sig);
}

void OnStopSignal(int) {
  const int saved = errno;
  GiveBack();
  // A continue that came meanwhile waits, blocked, and would be lost to the stop: it
  // is left to take the terminal again once this handler returns.
  sigset_t pending;
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
    errno = saved;
    return;
  }
  // SIGSTOP, for the stop signals themselves are discarded in a process group that
  // no shell watches; the continue then runs OnContinue.
  raise(SIGSTOP);
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  TakeAgain();
  errno = saved;
}

void OnWinch(int) {
  const int saved = errno;
  Wake();
  errno = saved;
}

// The signals ignored now, as the kernel tells them (SigIgn of /proc/self/status,
// bit n - 1 for signal n); false when it cannot be read.
bool IgnoredSignals(std::uint64_t& mask) {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[4096];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - 1 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof buf - 1) break;
  }
  close(fd);
  buf[got] = '\0';
  const char* line = std::strstr(buf, "\nSigIgn:");
  if (line == nullptr) return false;
  char* end = nullptr;
  mask = std::strtoull(line + 9, &end, 16);
  return end != line + 9;
}

void RemoveSignals() {
  for (TSignalSlot& s : gSlots)
    if (s.Caught) {
      sigaction(s.Sig, &s.Old, nullptr);
      s.Caught = false;
    }
  if (gOwnSignalStack) {
    stack_t off;
    std::memset(&off, 0, sizeof off);
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    gOwnSignalStack = false;
  }
}

void UseSignalStack() {
  stack_t now;
  if (sigaltstack(nullptr, &now) != 0 || !(now.ss_flags & SS_DISABLE)) return;
  stack_t ours;
  std::memset(&ours, 0, sizeof ours);
  ours.ss_sp = gSignalStack;
  ours.ss_size = sizeof gSignalStack;
  gOwnSignalStack = sigaltstack(&ours, nullptr) == 0;
}

}  // namespace

void InstallSignals() {
  PrepareFaultMessages();
  UseSignalStack();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  for (const TSignalSlot& s : gSlots) sigaddset(&sa.sa_mask, s.Sig);
  // Which signals are ignored is read once for all, so that each is then set with a
  // single call, which also keeps its old action.
  std::uint64_t ignoredMask = 0;
  const bool knownIgnored = IgnoredSignals(ignoredMask);
  for (TSignalSlot& s : gSlots) {
    s.Caught = false;
    const bool jobOrFatal = s.Kind == TSignalKind::Fatal || s.Kind == TSignalKind::Stop;
    // A signal ignored by whoever started the program stays ignored (nohup, a
    // background job of a shell without job control), and is never caught, not even
    // for a moment.
    if (knownIgnored) {
      if (jobOrFatal && (ignoredMask >> (s.Sig - 1) & 1u)) continue;
    } else {
      if (sigaction(s.Sig, nullptr, &s.Old) != 0) continue;
      if (jobOrFatal && !(s.Old.sa_flags & SA_SIGINFO) && s.Old.sa_handler == SIG_IGN) continue;
    }
    sa.sa_flags = SA_RESTART | SA_ONSTACK;
    sa.sa_handler = nullptr;
    switch (s.Kind) {
      case TSignalKind::Fatal:
        sa.sa_flags |= SA_SIGINFO;
        sa.sa_sigaction = OnFatalSignal;
        break;
      case TSignalKind::Stop: sa.sa_handler = OnStopSignal; break;
      case TSignalKind::Continue: sa.sa_handler = OnContinue; break;
      case TSignalKind::Resize: sa.sa_handler = OnWinch; break;
    }
    s.Caught = sigaction(s.Sig, &sa, knownIgnored ? &s.Old : nullptr) == 0;
  }
}

void GiveBackForGood() {
  // No stop or continue between giving the terminal back and putting the old
  // actions back: a continue would take it again. A fatal signal still ends the
  // program while the give-back waits for a terminal that does not take it.
  sigset_t jobControl, before;
  sigemptyset(&jobControl);
  for (const TSignalSlot& s : gSlots)
    if (s.Kind == TSignalKind::Stop || s.Kind == TSignalKind::Continue) sigaddset(&jobControl, s.Sig);
  sigprocmask(SIG_BLOCK, &jobControl, &before);
  GiveBack(false);
  RemoveSignals();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

[[noreturn]] void EndAsHungUp() {
  EndBySignal(SIGHUP);
  raise(SIGHUP);
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

}  // namespace tty
