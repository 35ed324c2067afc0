// sorelt30-autoexec [--quiet] [--once] [DRIVE]: runs DRIVE:\AutoExec.bat (C without
// an argument), as DOS does at every start, so that a login profile can show the verse.
// Without a terminal on standard input and output it does nothing, so a graphical or
// scripted login never waits on it. With --quiet it prints nothing of its own (echoed
// lines, ECHO texts, errors): the system's login hook runs it so for every user, and
// only the programs the file starts may show anything. With --once it does what the
// reader chose for a login (login_choice.h), only once per login session, and stays
// silent where that cannot show (session.h). The batch rules are in batch.h.
// `sorelt30-autoexec --set-login CHOICE` keeps the choice, for sorelt30-setup --login.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "autoexec/batch.h"
#include "autoexec/login_choice.h"
#include "autoexec/relink.h"
#include "autoexec/session.h"
#include "dos/cp437.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/exec.h"
#include "tool_info/help_version.h"

namespace {

constexpr char Usage[] =
    "usage: sorelt30-autoexec [--quiet] [--once] [DRIVE]\n"
    "       sorelt30-autoexec --set-login full|plain|off\n";

constexpr char Help[] =
    "Usage: sorelt30-autoexec [--quiet] [--once] [DRIVE]\n"
    "       sorelt30-autoexec --set-login full|plain|off\n"
    "Runs DRIVE:\\AutoExec.bat (C:\\AutoExec.bat without DRIVE), as DOS does at every\n"
    "start, so that a login shows the verse of Sorelt30. Does nothing without a\n"
    "terminal; without --once it always runs the file.\n"
    "\n"
    "  -q, --quiet   print nothing of its own: no echoed lines, ECHO texts or errors\n"
    "      --once    once per login session (SORELT30_SESSION not set), as the login\n"
    "                choice says: full runs the file where TERM can show a full\n"
    "                screen and the drive is there; plain runs `sorelt30 --print`,\n"
    "                found through PATH; off does nothing\n"
    "      --set-login CHOICE  keep the login choice (full when none is kept)\n"
    "      --relink  the Debian package's step of sorelt30-setup (see the manual)\n"
    "      --help    show this help and exit\n"
    "      --version show the version and exit\n"
    "\n"
    "The line for ~/.profile, for an interactive shell on a terminal:\n"
    "  case $- in *i*) [ -t 0 ] && [ -t 1 ] && command -v sorelt30-autoexec >/dev/null && "
    "sorelt30-autoexec --once --quiet; export SORELT30_SESSION=1 ;; esac\n"
    "\n"
    "Exit status: 0, also when there is no batch file; 1 for an invalid drive, a\n"
    "batch file that cannot be read, or a choice not kept; 2 for bad arguments.\n"
    "See sorelt30-autoexec(1).\n";

void Complain(const std::string& text) {
  std::fprintf(stderr, "sorelt30-autoexec: %s\n", text.c_str());
  std::fflush(stderr);
}

// The plain choice: the verse as the verse program's own command prints it. It is
// given nothing but --print, so that its output is all a screen reader hears.
int PrintVerse(bool quiet) {
  int exitCode = 0;
  const int e = dos::ExecHostCommand("sorelt30", {"--print"}, exitCode);
  if (e != dos::deOk && !quiet)
    Complain(e == dos::deFileNotFound ? "no sorelt30 command on PATH"
                                      : std::string("cannot run sorelt30: ") + dos::DosErrorText(e));
  return 0;
}

int SetLogin(const char* word) {
  autoexec::TLoginChoice choice;
  if (!autoexec::ParseLoginChoice(word, choice)) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (const std::string failed = autoexec::WriteLoginChoice(choice); !failed.empty()) {
    Complain(failed);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, "sorelt30-autoexec", Help); status >= 0)
    return status;
  if (argc >= 2 && std::strcmp(argv[1], "--set-login") == 0) {
    if (argc != 3) {
      std::fputs(Usage, stderr);
      return 2;
    }
    return SetLogin(argv[2]);
  }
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
    const autoexec::TLoginChoiceRead read = autoexec::ReadLoginChoice();
    if (!read.Problem.empty() && !quiet) Complain(read.Problem + "; the login shows the full screen");
    switch (autoexec::DecideOnce(letter, read.Choice)) {
      case autoexec::TOnceDecision::odRun: break;
      case autoexec::TOnceDecision::odPrint: return PrintVerse(quiet);
      default: return 0;
    }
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
