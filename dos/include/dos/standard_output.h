// The program's standard output, for text that is its result rather than a screen.
#pragma once

#include <string_view>

namespace dos {

// Writes all of `bytes` to standard output, waiting as long as it takes (also where
// another program left it non-blocking), and without the signal of a pipe whose
// reader has gone: 0 once all is out, else the host's error number (EPIPE, ENOSPC,
// EBADF, ...).
int WriteStandardOutput(std::string_view bytes);

}  // namespace dos
