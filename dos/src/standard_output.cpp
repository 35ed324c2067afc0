/*
 * Writes all the bytes to standard output, going on after partial writes and interruptions, and
 * returns 0 or an errno value.
 */
#include "dos/standard_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "internal.h"

namespace dos {

int WriteStandardOutput(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = detail::WriteWithoutPipeSignal(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A non-blocking descriptor that is full is waited for without spinning. The result of poll
      // is not needed, as the next write reports any error.
      pollfd out{STDOUT_FILENO, POLLOUT, 0};
      poll(&out, 1, -1);
      continue;
    }
    // A write that returns 0 sets no errno, so EIO stands for it.
    return n < 0 ? errno : EIO;
  }
  return 0;
}

}  // namespace dos
