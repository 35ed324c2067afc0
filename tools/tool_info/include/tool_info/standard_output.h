#pragma once
// Standard output of the host commands. What a command lists or answers there is its
// result, so a write that fails (a full disk, a closed output, a pipe nobody reads) is
// a failure with a message and exit status 1, never a silent success.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace tools {

// A standard stream the command was started without (fd 0, 1 or 2 closed) is opened
// on /dev/null for reading only: writes to it still fail, and no file the command
// opens later takes its number, where a listing or a message would land in it.
inline void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY | O_NOCTTY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// Writes `text` to standard output and flushes it: 0 when all of it is out, else 1
// after a message that `program` cannot write there.
inline int WriteStandardOutput(const char* program, std::string_view text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  const bool flushed = std::fflush(stdout) == 0;
  if (written && flushed && !std::ferror(stdout)) return 0;
  const int why = errno;
  std::fprintf(stderr, "%s: cannot write to standard output%s%s\n", program, why != 0 ? ": " : "",
               why != 0 ? std::strerror(why) : "");
  return 1;
}

}  // namespace tools
