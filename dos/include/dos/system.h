// The program's own path and name, the time of day, waiting.
#pragma once

#include <cstdint>
#include <string>

namespace dos {

// The running program's full path as a DOS path ("C:\SORELT30\SORELT30.EXE"): the
// path it was started by (argv[0], or its name found on PATH), with a link in its
// last name not followed, so that a program linked into a folder is of that folder;
// the host's record of the executable only where that path leads elsewhere. Empty
// when no drive holds it (only possible when the drive table names Z) or DOS cannot
// spell it.
std::string ProgramPath();

// The name the program was started by, without its folder or a DOS ".exe", for the
// messages it writes on its own ("Sorelt30: ...").
std::string ProgramName();

// The local time of day.
void GetTime(std::uint16_t& hour, std::uint16_t& minute, std::uint16_t& second, std::uint16_t& hundredths);

// Waits the given number of milliseconds.
void Delay(unsigned milliseconds);

}  // namespace dos
