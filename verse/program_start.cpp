/*
 * Keeps the start directory as a path and moves to and from the program's own. GetDir runs after
 * the change, so ProgramDirectory holds the path reached, not the argument.
 */
#include "verse/program_start.h"

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/runerror.h"

std::string StartDirectory;
std::string ProgramDirectory;

void SaveStartDirectory() { dos::GetDir(0, StartDirectory); }

void ChangeDirectoryOrStop(std::string_view dir) {
  if (int e = dos::ChDir(dir)) dos::RunError(e, dir);
}

void EnterProgramDirectory(std::string_view argument) {
  ProgramDirectory.clear();
  if (argument.empty()) return;
  ChangeDirectoryOrStop(argument);
  dos::GetDir(0, ProgramDirectory);
}

void ReturnToStartDirectory() { ChangeDirectoryOrStop(StartDirectory); }
