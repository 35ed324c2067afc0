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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += static_cast<char>(dos::Cp437UpCase(static_cast<unsigned char>(c)));
  return u;
}

// The ECHO command's part after the word ECHO ("ECHO." and "ECHO text" alike).
void ParseEcho(std::string_view rest, TBatchLine& b) {
  if (!rest.empty() && rest.front() == '.') {
    b.Kind = TBatchLine::blEcho;
    b.Text = std::string(rest.substr(1));
    return;
  }
  rest = SkipBlanks(rest);
  const std::string word = Upper(TrimTrailingBlanks(rest));
  if (word.empty()) {
    b.Kind = TBatchLine::blEchoState;
  } else if (word == "ON") {
    b.Kind = TBatchLine::blEchoOn;
  } else if (word == "OFF") {
    b.Kind = TBatchLine::blEchoOff;
  } else {
    b.Kind = TBatchLine::blEcho;
    b.Text = std::string(rest);
  }
}

// A program's arguments end at a NUL, so it would get something other than the line
// says; and setup never takes such a line for its start line.
bool HoldsNul(const TBatchLine& b) {
  auto nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  return nul(b.Text) || std::any_of(b.Args.begin(), b.Args.end(), nul);
}

}  // namespace

TBatchLine ParseBatchLine(std::string_view line) {
  TBatchLine b;
  line = SkipBlanks(line);
  while (!line.empty() && line.front() == '@') {
    b.Quiet = true;
    line = SkipBlanks(line.substr(1));
  }
  b.Shown = std::string(line);
  if (line.empty() || line.front() == ':') return b;

  std::size_t n = 0;
  while (n < line.size() && !IsBlank(line[n])) ++n;
  const std::string first = Upper(line.substr(0, n));
  if (first == "REM") {
    b.Kind = TBatchLine::blRem;
    return b;
  }
  if (first.starts_with("ECHO") && (first.size() == 4 || first[4] == '.')) {
    ParseEcho(line.substr(4), b);
    return b;
  }
  b.Kind = TBatchLine::blRun;
  b.Text = std::string(line.substr(0, n));
  std::string_view rest = line.substr(n);
  while (!(rest = SkipBlanks(rest)).empty()) {
    std::size_t w = 0;
    while (w < rest.size() && !IsBlank(rest[w])) ++w;
    b.Args.emplace_back(rest.substr(0, w));
    rest.remove_prefix(w);
  }
  return b;
}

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

int ReadBatchFile(const std::string& dosPath, std::vector<std::string>& lines) {
  lines.clear();
  // Read as bytes, not by the run-time's text-file rules: those keep a lone LF (as
  // a host editor writes lines) inside the line and cut a line at 255 characters,
  // which would swallow a start line added after such lines.
  dos::TFile file;
  if (int e = file.Reset(dosPath, dos::fmRead)) return e;
  std::string content;
  char buf[4096];
  while (std::size_t n = file.BlockRead(buf, sizeof buf)) content.append(buf, n);
  if (int e = file.IOResult()) return e;
  if (int e = file.Close()) return e;

  for (std::string_view line : dos::SplitBatchLines(content)) lines.emplace_back(line);
  return dos::deOk;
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
