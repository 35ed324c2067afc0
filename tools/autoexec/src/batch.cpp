#include "autoexec/batch.h"

#include <algorithm>

#include "dos/batchlines.h"
#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/file.h"

namespace autoexec {

namespace {

// A program's arguments end at a NUL, so it would get something other than the line
// says; and setup never takes such a line for its start line.
bool HoldsNul(const TBatchLine& b) {
  auto nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  return nul(b.Text) || std::any_of(b.Args.begin(), b.Args.end(), nul);
}

}  // namespace

bool ParseDriveArgument(std::string_view arg, char& letter) {
  if (arg.size() == 2 && arg[1] == ':') arg.remove_suffix(1);
  if (arg.size() != 1) return false;
  const char c = arg[0];
  if (c >= 'a' && c <= 'z') {
    letter = static_cast<char>(c - 'a' + 'A');
    return true;
  }
  if (c >= 'A' && c <= 'Z') {
    letter = c;
    return true;
  }
  return false;
}

void RunBatchLines(const std::vector<std::string>& lines, TConsole& console) {
  bool echo = true;
  for (const std::string& text : lines) {
    const TBatchLine b = ParseBatchLine(text);
    if (b.Kind == TBatchLine::blSkip) continue;
    if (echo && !b.Quiet) {
      std::string prompt;
      dos::GetDir(0, prompt);
      console.WriteLine(prompt + ">" + b.Shown);
    }
    switch (b.Kind) {
      case TBatchLine::blSkip:
      case TBatchLine::blRem: break;
      case TBatchLine::blEchoOn: echo = true; break;
      case TBatchLine::blEchoOff: echo = false; break;
      case TBatchLine::blEchoState: console.WriteLine(echo ? "ECHO is on" : "ECHO is off"); break;
      case TBatchLine::blEcho: console.WriteLine(b.Text); break;
      case TBatchLine::blRun: {
        // The program's exit code is not used: there is no ERRORLEVEL test here.
        int exitCode = 0;
        const int e = HoldsNul(b) ? dos::deFileNotFound : console.Run(b.Text, b.Args, exitCode);
        if (e == dos::deTooManyOpenFiles || e == dos::deNotEnoughMemory)
          console.WriteLine("Cannot run " + b.Text + ": " + dos::DosErrorText(e));
        else if (e != dos::deOk) console.WriteLine("Bad command or file name");
        break;
      }
    }
  }
}

int RunStartupFile(char letter, TConsole& console) {
  if (!ParseDriveArgument(std::string_view(&letter, 1), letter) || !dos::DriveExists(letter)) {
    console.WriteLine("Invalid drive");
    return 1;
  }
  const std::string root = std::string(1, letter) + ":\\";
  // A drive whose folder is missing has no start-up file either.
  if (dos::ChDir(root) != dos::deOk) return 0;
  const std::string path = root + "AutoExec.bat";
  std::vector<std::string> lines;
  const int e = ReadBatchFile(path, lines);
  if (e == dos::deFileNotFound || e == dos::dePathNotFound) return 0;
  if (e != dos::deOk) {
    console.WriteLine("Cannot read " + path + ": " + dos::DosErrorText(e));
    return 1;
  }
  RunBatchLines(lines, console);
  return 0;
}

}  // namespace autoexec
