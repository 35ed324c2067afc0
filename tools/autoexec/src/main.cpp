// autoexec [--quiet] [DRIVE]: runs DRIVE:\AutoExec.bat (C without an argument), as
// DOS does at every start, so that a login profile can show the verse. Without a
// terminal on standard input and output it does nothing, so a graphical or scripted
// login never waits on it. With --quiet it prints nothing of its own (echoed lines,
// ECHO texts, errors): the system's login hook runs it so for every user, and only
// the programs the file starts may show anything. The batch rules are in batch.h.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "autoexec/batch.h"
#include "dos/cp437.h"
#include "dos/drives.h"
#include "dos/exec.h"

namespace {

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
  char letter = 'C';
  bool quiet = false;
  int first = 1;
  if (argc > 1 && (std::strcmp(argv[1], "--quiet") == 0 || std::strcmp(argv[1], "-q") == 0)) {
    quiet = true;
    first = 2;
  }
  if (argc - first > 1 || (argc - first == 1 && !autoexec::ParseDriveArgument(argv[first], letter))) {
    std::fputs("usage: autoexec [--quiet] [DRIVE]\n", stderr);
    return 2;
  }
  if (!dos::InteractiveConsole() || LoginShellRanItAlready()) return 0;
  // The programs the file starts read the table again and tell its warnings.
  if (quiet) dos::LoadDriveTableQuietly();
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
