// The program's own path and name, the time of day, waiting.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// The running program's full path as a DOS path ("Z:\USR\BIN\SORELT30"), taken from
// the host's record of the executable, not from argv[0]. Empty when no drive
// holds it (only possible when the drive table names Z).
std::string ProgramPath();

// The name the program was started by, without its folder or a DOS ".exe", for the
// messages it writes on its own ("Sorelt30: ...").
std::string ProgramName();

// The local time of day.
void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);

// Waits the given number of milliseconds.
void Delay(unsigned milliseconds);

}  // namespace dos
