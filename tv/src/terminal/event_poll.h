#pragma once
// The wait for the next event: the terminal's input and the wake pipe polled
// together, the bytes fed to the decoder, a lone ESC let go after the escape delay. A
// signal's wake (a resize, a continue) ends the wait, for the terminal to act on it;
// an input that is gone ends the program, as a hangup would.
#include <cstdint>

#include "tv/input_decoder.h"

namespace tty {

class TEventPoll {
 public:
  enum class TResult { Event, TimedOut, Woken, Failed };

  void SetInput(int fd) { InFd = fd; }
  TInputDecoder& Decoder() { return KeyDecoder; }

  // Waits for an event until `deadline` (NowMs's clock) when `limited`, else for as
  // long as it takes. Woken: a signal wrote to the wake pipe (emptied now). Failed:
  // poll(2) failed.
  TResult Wait(TEvent& event, bool limited, std::uint64_t deadline);

 private:
  TInputDecoder KeyDecoder;
  int InFd = 0;
  std::uint64_t LastInputMs = 0;
  int EmptyReads = 0;  // reads in a row that found nothing although poll said there was
};

}  // namespace tty
