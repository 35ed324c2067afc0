// autoexec [--quiet] [--once] [DRIVE]: runs DRIVE:\AutoExec.bat (C without an
// argument), as DOS does at every start, so that a login profile can show the verse.
// Without a terminal on standard input and output it does nothing, so a graphical or
// scripted login never waits on it. With --quiet it prints nothing of its own (echoed
// lines, ECHO texts, errors): the system's login hook runs it so for every user, and
// only the programs the file starts may show anything. With --once it runs the file
// only once per login session, and stays silent where no full-screen program can
// run (session.h). The batch rules are in batch.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "autoexec/batch.h"
#include "autoexec/relink.h"
#include "autoexec/session.h"
#include "dos/cp437.h"
#include "dos/drives.h"
#include "dos/exec.h"
#include "tool_info/help_version.h"

namespace {

constexpr char Usage[] = "usage: autoexec [--quiet] [--once] [DRIVE]\n";

constexpr char Help[] =
    "Usage: autoexec [--quiet] [--once] [DRIVE]\n"
    "Runs DRIVE:\\AutoExec.bat (C:\\AutoExec.bat without DRIVE), as DOS does at every\n"
    "start, so that a login shows the verse of Sorelt30. Does nothing without a\n"
    "terminal.\n"
    "\n"
    "  -q, --quiet   print nothing of its own: no echoed lines, ECHO texts or errors\n"
    "      --once    run the file only when this login session has not had its verse\n"
    "                (SORELT30_SESSION not set); nothing at all where TERM cannot show\n"
    "                a full-screen program, or where the drive is missing\n"
    "      --help    show this help and exit\n"
    "      --version show the version and exit\n"
    "\n"
    "autoexec --relink [--if-same] PROGRAM is the Debian package's sorelt30-setup's\n"
    "step that links an installation to its verse program; see autoexec(1).\n"
    "\n"
    "The line for ~/.profile, safe also once autoexec is removed:\n"
    "  command -v autoexec >/dev/null && autoexec --once; export SORELT30_SESSION=1\n"
    "\n"
    "Exit status: 0, also when there is no batch file; 1 for an invalid drive or a\n"
    "batch file that cannot be read; 2 for bad arguments.\n"
    "See autoexec(1).\n";

// The system's login hook runs the batch file itself and then leaves the login
// shell's process id in this variable. A user's own profile line, run by that same
// shell, then does nothing, so a login shows one verse, not two; a run from any
// other shell is not affected.
bool LoginShellRanItAlready() {
  const char* mark = std::getenv("SORELT30_AUTOEXEC_DONE");
  return mark != nullptr && *mark != '\0' && std::string(mark) == std::to_string(getppid());
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, "autoexec", Help); status >= 0) return status;
  // sorelt30-setup's step after setup (relink.h), with arguments of its own.
  if (argc > 1 && std::string_view(argv[1]) == "--relink")
    return autoexec::RelinkMain(std::vector<std::string>(argv + 2, argv + argc));
  char letter = 'C';
  bool quiet = false;
  bool once = false;
  bool haveDrive = false;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--quiet" || arg == "-q")) {
      quiet = true;
    } else if (options && arg == "--once") {
      once = true;
    } else if (!haveDrive && autoexec::ParseDriveArgument(arg, letter)) {
      haveDrive = true;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (!dos::InteractiveConsole()) return 0;
  // The programs the file starts read the table again and tell its warnings.
  if (quiet) dos::LoadDriveTableQuietly();
  if (once) {
    if (autoexec::DecideOnce(letter) != autoexec::TOnceDecision::odRun) return 0;
  } else if (LoginShellRanItAlready()) {
    return 0;
  }
  autoexec::TConsole console;
  console.WriteLine = [quiet](std::string_view cp437) {
    if (quiet) return;
    const std::string line = dos::Cp437ToUtf8(cp437) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };
  console.Run = dos::Exec;
  return autoexec::RunStartupFile(letter, console);
}
