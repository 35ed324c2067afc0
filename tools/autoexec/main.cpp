// autoexec [DRIVE]: runs DRIVE:\AutoExec.bat (C without an argument), as DOS does at
// every start, so that a login profile can show the verse. Without a terminal on
// standard input and output it does nothing, so a graphical or scripted login never
// waits on it. The batch rules are in batch.h.
#include <cstdio>
#include <string>

#include "dos/cp437.h"
#include "dos/exec.h"
#include "tools/autoexec/batch.h"

int main(int argc, char** argv) {
  char letter = 'C';
  if (argc > 2 || (argc == 2 && !autoexec::ParseDriveArgument(argv[1], letter))) {
    std::fputs("usage: autoexec [DRIVE]\n", stderr);
    return 2;
  }
  if (!dos::InteractiveConsole()) return 0;
  autoexec::TConsole console;
  console.WriteLine = [](std::string_view cp437) {
    const std::string line = dos::Cp437ToUtf8(cp437) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  };
  console.Run = dos::Exec;
  return autoexec::RunStartupFile(letter, console);
}
