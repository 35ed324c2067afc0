#pragma once
// The test program's own mkostemp, in place of the C library's: it makes the file as
// the C library's does, then sends a chosen signal the moment the file exists, the
// earliest a signal can come while a file is being replaced. It defines the
// function, so one source file of a test program includes it, no more.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

// The signal mkostemp sends once it has made the file; 0 sends none.
inline volatile sig_atomic_t SignalOnCreate = 0;

extern "C" int mkostemp(char* pattern, int flags) {
  static unsigned nameCount = 0;
  const std::size_t n = std::strlen(pattern);
  if (n < 6) return errno = EINVAL, -1;
  for (int tries = 0; tries < 1000; ++tries) {
    unsigned v = static_cast<unsigned>(getpid()) * 7919u + ++nameCount;
    for (std::size_t i = n - 6; i < n; ++i, v /= 26) pattern[i] = static_cast<char>('a' + v % 26);
    const int fd = open(pattern, O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0 && SignalOnCreate != 0) raise(SignalOnCreate);
    return fd;
  }
  return errno = EEXIST, -1;
}
