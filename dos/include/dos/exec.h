// Running a program, as DOS's EXEC does.
//
// The program is a DOS path, found through the drive table like any other file.
// It runs directly as a host process, never through a shell: its arguments reach
// it as given, one each, so redirection, pipes, quotes and variables mean nothing
// here. It starts in the host folder of the current DOS directory and inherits the
// environment (the drive table with it), the terminal and the standard streams.
#pragma once

#include <string>
#include <vector>

namespace dos {

// Runs the program and waits for it to end. The name is tried as given and, when
// its last name has no extension, then with .COM and then with .EXE, as DOS
// searches; the first regular file found that the host can run is taken. A batch
// file (.BAT) is not a host program and is never run here.
//
// Arguments are CP437 and reach the program as UTF-8. Returns 0 when the program
// ran, `exitCode` then holding its exit code (128 + the signal number when a
// signal ended it); otherwise a DOS error number and `exitCode` is left alone:
// deFileNotFound (nothing found), dePathNotFound (a missing directory or an
// invalid name, also when the current directory has gone), deInvalidDrive,
// deAccessDenied (found but not runnable), deNotEnoughMemory (no new process),
// deTooManyOpenFiles (no descriptor free to start it with).
//
// While the program runs, Ctrl+C and Ctrl+\ reach the program only, not the caller.
int Exec(const std::string& dosProgramPath, const std::vector<std::string>& args, int& exitCode);

// Runs a host command by its name, found through PATH as a shell finds it (an
// empty entry is the current folder; the first regular file the host can run is
// taken), with the arguments as given, in the current folder. Returns and reports
// as Exec: deFileNotFound when no folder of PATH has it, or PATH is not set.
int ExecHostCommand(const std::string& name, const std::vector<std::string>& args, int& exitCode);

// Whether standard input and standard output are both a terminal: only then is
// there a user for an interactive program.
bool InteractiveConsole();

}  // namespace dos
