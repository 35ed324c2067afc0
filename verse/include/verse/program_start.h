#pragma once
// The directory changes around the program's run. A failed change is not foreseen: it
// ends the program with its run-time error (3 path not found, 15 invalid drive).
#include <string>
#include <string_view>

#include "dos/dir.h"

// The drive and directory current when the program started, kept so that they are
// given back exactly, whatever the directory's host name.
extern dos::TSavedDir StartDirectory;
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
// Enters ProgramDirectory again (nothing when it is empty): by the place entered at
// start when it still names that one, whatever its host name.
void ReenterProgramDirectory();
// Changes back to StartDirectory, drive included.
void ReturnToStartDirectory();
// Changes to dir, or ends the program with the run-time error.
void ChangeDirectoryOrStop(std::string_view dir);
// The current drive and directory, and the change back to them that ends the
// program with the run-time error when it fails.
dos::TSavedDir CurrentDirectory();
void ReturnToDirectoryOrStop(const dos::TSavedDir& dir);
