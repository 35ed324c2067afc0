#pragma once
// The user's installation of the verse program, as drive C's start-up file names it:
// the sorelt30 command runs it, or reads its files, the way its start line does.
#include <string>
#include <string_view>
#include <vector>

#include "dos/batchlines.h"

namespace sorelt30 {

// Where setup puts the program and the start line it writes, when AutoExec.bat
// names none.
inline const char* const DefaultProgram = "C:\\SORELT30\\SORELT30.EXE";
inline const char* const DefaultDirectory = "\\SORELT30";

struct TInstallation {
  std::string Program;            // a DOS path (CP437)
  std::vector<std::string> Args;  // the program's folder first, as setup writes it
};

// Whether a batch line runs the verse program: its program's last name is
// SORELT30, with or without .EXE, in any case.
bool RunsVerseProgram(const dos::TBatchLine& line);

// The first line of C:\AutoExec.bat that runs the verse program, else setup's
// default. Needs drive C present.
TInstallation FindInstallation();

// The host file that the installation's program, a symbolic link, leads to when
// that file is gone (the packaged program of a removed package); "" when the
// program is no such link. A start line's name without .EXE is taken as DOS takes
// it. Needs drive C present.
std::string MissingLinkTarget(const TInstallation& installation);

// Makes drive C current with its root as current directory, as the batch runner
// does before the start line, then enters the folder the program is given, as the
// program does with its argument (none: the root itself). A DOS error number.
int EnterInstallation(const TInstallation& installation);

}  // namespace sorelt30
