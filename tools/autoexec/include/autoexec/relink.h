#pragma once
// `sorelt30-autoexec --relink [--if-same] PROGRAM`: the step of the Debian package's
// sorelt30-setup that makes a user's installation run the packaged verse program.
//
// Setup copies the verse program onto the user's drive, and a copy never gets the
// fixes of a newer package. This step puts in the copy's place a symbolic link to
// PROGRAM (the packaged Sorelt30.ex_), so that each login runs the program the
// package holds now, while the installation's own files (the rotation, the colours,
// the help and the verses) stay as they are.
//
// The installation is the one a login runs: each program named SORELT30.EXE (or
// SORELT30 without an extension) that a line of drive C's AutoExec.bat starts, and
// C:\SORELT30\SORELT30.EXE when no line does. With --if-same only a copy that is
// PROGRAM byte for byte is replaced (right after setup); without it any file there
// is, since an older package's program is what an installation normally holds.
// Only a regular file is replaced: a link (also one to elsewhere, the user's own),
// a folder or a device stays as it is. The link is made beside the file and renamed
// over it, so the name is never without a program. Where the folder holds no links
// (a file system without them), the copy stays and the message says so.
#include <string>
#include <vector>

namespace autoexec {

// What became of one installation's program.
enum class TRelinkOutcome {
  Linked,         // the copy is now a link to PROGRAM
  AlreadyLinked,  // a link to PROGRAM (or PROGRAM itself) already
  Different,      // --if-same, and the file is not PROGRAM byte for byte
  Missing,        // no file of that name
  NotAFile,       // a folder, a device, a link to elsewhere: left as it is
  NoLinksHere,    // the folder's file system holds no symbolic links
  Failed,         // the link could not be made or put in place
};

struct TRelinkResult {
  TRelinkOutcome Outcome = TRelinkOutcome::Failed;
  std::string DosPath;  // the program's DOS path, names in their on-disk case
  std::string Detail;   // for a message: what stands there, or the system's reason
};

// The DOS paths of the verse programs that drive `letter`'s AutoExec.bat starts, in
// the file's order, each once; C:\SORELT30\SORELT30.EXE when none does (also when
// the file or the drive's folder is missing; the folder is never made).
std::vector<std::string> InstalledPrograms(char letter = 'C');

// Replaces the program at `dosPath` by a link to `packaged`, an absolute host path.
TRelinkResult RelinkProgram(const std::string& dosPath, const std::string& packaged, bool ifSame);

// The whole mode: arguments after --relink; messages on standard output (a link
// made or there already) and standard error (anything left a copy), under
// sorelt30-setup's name, whose step this is. 0 when every installation found runs
// PROGRAM now (with --if-same: when nothing failed), 1 otherwise, 2 for bad
// arguments.
int RelinkMain(const std::vector<std::string>& args);

}  // namespace autoexec
