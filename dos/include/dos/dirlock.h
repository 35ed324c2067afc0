// A lock on a directory, shared by every program that takes one on it.
//
// TDirLock waits until no other program holds the directory's lock and keeps it
// until it is released or destroyed. It needs no right to write in the directory,
// only to read it; the lock of a program that ends, however it ends, goes with it.
// A directory that cannot be opened is not locked (Held() is then false), and the
// caller goes on as before locks were taken; so does one whose lock another program
// keeps for longer than waitMs, for anyone who may read a shared folder can lock it.
#pragma once

#include <signal.h>

#include <string_view>

namespace dos {

// What a hangup, an interrupt, a termination or a terminal stop does while the lock
// is kept: act at once, or wait for its release, so that what the holder began under
// the lock is finished before the program stops or ends.
enum class TLockSignals { Act, Wait };

class TDirLock {
 public:
  // Far longer than any start holds it: the files are small and nothing waits for the user.
  static constexpr int DefaultWaitMs = 5000;

  explicit TDirLock(std::string_view dosDirectory, int waitMs = DefaultWaitMs,
                    TLockSignals signals = TLockSignals::Act);
  ~TDirLock() { Release(); }
  TDirLock(const TDirLock&) = delete;
  TDirLock& operator=(const TDirLock&) = delete;

  bool Held() const { return Fd >= 0; }
  // Lets the lock go; signals that waited for it act now.
  void Release();

 private:
  int Fd = -1;
  bool SignalsWait = false;
  sigset_t SavedMask{};
};

}  // namespace dos
