#pragma once
// The start-up batch file of a drive, run the way DOS's command interpreter runs the
// simple lines an installation writes.
//
// A line is read as follows, after leading blanks and tabs:
//   "@" first        the line is not echoed (several "@" and blanks may follow)
//   empty, ":label"  skipped, never echoed
//   REM ...          does nothing
//   ECHO ON / OFF    turns echoing on or off (any case, blanks around allowed)
//   ECHO             prints "ECHO is on" or "ECHO is off"
//   ECHO text        prints the text; "ECHO." prints an empty line
//   PROGRAM words    runs the program (a DOS path; .COM and .EXE optional) with the
//                    words as its arguments, then goes on with the next line
// Words are separated by blanks and tabs; every other character is taken as it
// stands: there is no redirection, no pipe, no variable and no quoting. A program
// that cannot be run, or a line holding a NUL byte, prints "Bad command or file
// name" and the next line follows; one that the host has no descriptor or memory to
// start prints "Cannot run PROGRAM: too many open files" (or "not enough memory").
// While echo is on (the start), each line other than the skipped ones is shown
// first after the prompt, the current directory and ">", e.g. "C:\>ECHO OFF".
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/batchlines.h"

namespace autoexec {

// The line kinds, and the reading of a line, are the DOS services' (dos/batchlines.h),
// which the sorelt30 command reads the start line with too.
using dos::ParseBatchLine;
using dos::TBatchLine;

// The program's argument: a drive letter, with or without its colon, in either
// case. False for anything else.
bool ParseDriveArgument(std::string_view arg, char& letter);

// Where the interpreter's output goes, one CP437 line at a time without its line
// end, and how it runs a program (dos::Exec outside of tests).
struct TConsole {
  std::function<void(std::string_view)> WriteLine;
  std::function<int(const std::string&, const std::vector<std::string>&, int&)> Run;
};

// Runs the lines in order; echo starts on.
void RunBatchLines(const std::vector<std::string>& lines, TConsole& console);

using dos::ReadBatchFile;

// What the program does for drive `letter`: makes it the current drive with its
// root as current directory, then runs its AutoExec.bat. Returns the exit code: 0,
// also when the file is missing; 1 after "Invalid drive" or a file
// that exists but cannot be read.
int RunStartupFile(char letter, TConsole& console);

}  // namespace autoexec
