#pragma once
// One verse per login session: what `sorelt30-autoexec --once` decides before it runs a
// start-up file.
//
// DOS ran AutoExec.bat once at each start of the computer; on the host that is once
// per login session (a console login, an ssh login, `su -l`). The session's mark is
// the environment variable SORELT30_SESSION, set and exported by the login shell
// right after it has run `sorelt30-autoexec --once` (the system's login hook, or the line in
// the user's profile). Everything started inside the session inherits it: tmux and
// screen windows, `bash -l`, `sh -l`; a new login starts with a clean environment
// and so without it.

#include "autoexec/login_choice.h"

namespace autoexec {

constexpr char SessionMarkVariable[] = "SORELT30_SESSION";

// The mark is there and not empty.
bool SessionMarked();

enum class TOnceDecision {
  odRun,           // run the start-up file
  odPrint,         // print the verse as text: the reader chose plain
  odMarked,        // this session has had its verse
  odOff,           // the reader chose no verse at login
  odNoFullScreen,  // TERM cannot show a full-screen program: stay silent
  odNoDrive,       // the drive, or its folder, is missing: nothing to run
};

// What `sorelt30-autoexec --once` does for drive `letter`, in this order: the session's
// mark, the reader's choice (plain prints wherever there is a terminal, TERM aside),
// the terminal type, the drive. It asks the drive table with the programs' own
// rules (SORELT_DRIVES, the drives file, an XDG folder only when its value starts
// with "/") and never makes the default drive C's folder.
TOnceDecision DecideOnce(char letter, TLoginChoice choice);

}  // namespace autoexec
