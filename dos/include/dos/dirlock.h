// A lock on a directory, shared by every program that takes one on it.
//
// TDirLock waits until no other program holds the directory's lock and keeps it
// until it is released or destroyed. It needs no right to write in the directory,
// only to read it; the lock of a program that ends, however it ends, goes with it.
// A directory that cannot be opened is not locked (Held() is then false), and the
// caller goes on as before locks were taken; so does one whose lock another program
// keeps for longer than waitMs, for anyone who may read a shared folder can lock it.
#pragma once

#include <string_view>

namespace dos {

class TDirLock {
 public:
  // Far longer than any start holds it: the files are small and nothing waits for the user.
  static constexpr int DefaultWaitMs = 5000;

  explicit TDirLock(std::string_view dosDirectory, int waitMs = DefaultWaitMs);
  ~TDirLock() { Release(); }
  TDirLock(const TDirLock&) = delete;
  TDirLock& operator=(const TDirLock&) = delete;

  bool Held() const { return Fd >= 0; }
  void Release();

 private:
  int Fd = -1;
};

}  // namespace dos
