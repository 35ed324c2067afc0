#pragma once
// The directory changes around the program's run. A failed change is not foreseen: it
// ends the program with its run-time error (3 path not found, 15 invalid drive).
#include <string>
#include <string_view>

// The drive and directory current when the program started ("C:\" form).
extern std::string StartDirectory;
// The program's own directory: the first argument as the full DOS path it names
// (empty when there was none). Resolved once, so that a relative argument is not
// entered twice.
extern std::string ProgramDirectory;

// Saves the current drive and directory in StartDirectory.
void SaveStartDirectory();
// Enters the directory named by the argument (a drive letter first makes that drive
// current) and keeps its full path in ProgramDirectory. An empty argument changes
// nothing.
void EnterProgramDirectory(std::string_view argument);
// Changes back to StartDirectory, drive included.
void ReturnToStartDirectory();
// Changes to dir, or ends the program with the run-time error.
void ChangeDirectoryOrStop(std::string_view dir);
