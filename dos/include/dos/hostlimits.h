// What the host leaves a program: free file descriptors and room on the stack. A
// full-screen program checks both first of all, before it reads anything or takes
// the screen, so that running short is told as a run-time error instead of coming
// later as a file that seems missing, a terminal type that seems unknown or a crash
// without a word.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dos {

// Ends the program with a run-time error when the host leaves too little for a
// full-screen program of this system (the needs are measured, with a margin, in
// hostlimits.cpp): too few descriptors free below the descriptor limit is error 4
// (too many open files); a stack limit that leaves too little below what is in use
// now is error 8 (not enough memory). Either report names the limit and the need.
// A soft limit below the need is first raised to it, where the hard limit allows.
void CheckHostLimits();

// Whether the host would refuse a new descriptor now: the program's limit reached,
// or the system's table full.
bool OutOfDescriptors();

// The main stack: its upper end (above the arguments and the environment), 0 when
// the host does not tell it, and its limit in bytes, 0 for none.
struct TStackExtent {
  std::uintptr_t End = 0;
  std::size_t Limit = 0;
};
TStackExtent MainStackExtent();

}  // namespace dos
