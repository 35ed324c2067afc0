/*
 * Saves the start and program directories as places that can be restored, and ends the program
 * when a change fails. SaveStartDirectory has to run before EnterProgramDirectory, or the place to
 * return to would be the program's own.
 */
#include "verse/program_start.h"

#include "dos/errors.h"
#include "dos/runerror.h"

dos::TSavedDir StartDirectory;
std::string ProgramDirectory;

namespace {
// Where EnterProgramDirectory went, kept as exactly as StartDirectory.
dos::TSavedDir gProgramPlace;
}  // namespace

dos::TSavedDir CurrentDirectory() {
  dos::TSavedDir dir;
  dos::SaveDir(dir);
  return dir;
}

void SaveStartDirectory() { StartDirectory = CurrentDirectory(); }

void ChangeDirectoryOrStop(std::string_view dir) {
  if (int e = dos::ChDir(dir)) dos::RunError(e, dir);
}

void ReturnToDirectoryOrStop(const dos::TSavedDir& dir) {
  if (int e = dos::RestoreDir(dir)) dos::RunError(e, dir.DosPath);
}

void EnterProgramDirectory(std::string_view argument) {
  ProgramDirectory.clear();
  if (argument.empty()) return;
  ChangeDirectoryOrStop(argument);
  gProgramPlace = CurrentDirectory();
  ProgramDirectory = gProgramPlace.DosPath;
}

void ReenterProgramDirectory() {
  if (ProgramDirectory.empty()) return;
  // ProgramDirectory can be assigned from outside. The saved place counts only while both agree;
  // otherwise the path itself is entered.
  if (ProgramDirectory == gProgramPlace.DosPath) {
    ReturnToDirectoryOrStop(gProgramPlace);
  } else {
    ChangeDirectoryOrStop(ProgramDirectory);
  }
}

void ReturnToStartDirectory() { ReturnToDirectoryOrStop(StartDirectory); }
