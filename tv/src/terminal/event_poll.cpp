// The wait for the next event: see event_poll.h.
#include "event_poll.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "terminal_handover.h"
#include "terminal_signals.h"

namespace tty {

TEventPoll::TResult TEventPoll::Wait(TEvent& event, bool limited, std::uint64_t deadline) {
  for (;;) {
    if (KeyDecoder.Next(event)) return TResult::Event;
    std::uint64_t now = NowMs();
    int wait = -1;
    const bool escapePending = KeyDecoder.Pending();
    const std::uint64_t escapeDue = LastInputMs + TInputDecoder::EscapeDelayMs;
    if (escapePending) {
      if (now >= escapeDue) {
        KeyDecoder.Timeout(now);
        continue;
      }
      wait = static_cast<int>(escapeDue - now);
    }
    if (limited) {
      if (now >= deadline && !escapePending) {
        // One last look without waiting, so that a zero timeout still polls.
        wait = 0;
      } else {
        int rest = now >= deadline ? 0 : static_cast<int>(deadline - now);
        wait = wait < 0 ? rest : std::min(wait, rest);
      }
    }
    struct pollfd fds[2];
    fds[0] = {WakeFd(), POLLIN, 0};
    fds[1] = {InFd, POLLIN, 0};
    int r = poll(fds, 2, wait);
    if (r < 0) {
      if (errno == EINTR) continue;
      return TResult::Failed;
    }
    if (r > 0 && (fds[0].revents & POLLIN)) {
      char drain[64];
      while (::read(fds[0].fd, drain, sizeof drain) > 0) {
      }
      return TResult::Woken;
    }
    if (r > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
      char buf[4096];
      ssize_t n = ::read(InFd, buf, sizeof buf);
      if (n > 0) {
        EmptyReads = 0;
        LastInputMs = NowMs();
        KeyDecoder.Feed(std::string_view(buf, static_cast<std::size_t>(n)), LastInputMs);
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // Nothing to read after all (the input was flushed by a stop in between), unless
      // the terminal hung up or keeps saying so: then it is the end of input.
      if (n == 0 && !(fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && ++EmptyReads < 3) continue;
      if (InBackground(InFd)) {
        // Input refused to a background job that does not stop on it: wait, stopped,
        // for the shell to give the terminal back.
        GiveBack();
        raise(SIGSTOP);
        continue;
      }
      EndAsHungUp();  // end of input or an input error: the terminal is gone
    }
    if (r == 0) {
      now = NowMs();
      if (KeyDecoder.Pending() && now >= LastInputMs + TInputDecoder::EscapeDelayMs) {
        KeyDecoder.Timeout(now);
        continue;
      }
      if (limited && now >= deadline) return KeyDecoder.Next(event) ? TResult::Event : TResult::TimedOut;
    }
  }
}

}  // namespace tty
