// Running a program by its DOS path: the search, the arguments, the directory it
// starts in and the results. The programs are small shell scripts that the kernel
// starts by their "#!" line; each one writes what it was given into a log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/exec.h"
#include "support/dos_temp_drives.h"

namespace {

namespace fs = std::filesystem;

// EkData and EkNotAProgram hold the same text and differ only in the execute permission, so the
// tests can tell a file that may not be run from one that may but that the kernel cannot start.
enum TEntryKind { EkProgram, EkData, EkNotAProgram, EkDirectory };

// Relative uses host spelling with forward slashes and keeps its case, since the tests compare the
// name on disk with a DOS path written in another case.
struct TEntry {
  const char* Relative;  // on drive C
  TEntryKind Kind;
};

// The script puts this path between single quotes, so the base folder's name must not contain one.
std::string LogPath(const dos_test::TTempDrives& drives) { return (drives.Base() / "log").string(); }

// The program logs its own name, its working directory and its arguments, one a line.
void MakeEntry(const dos_test::TTempDrives& drives, const TEntry& e, const std::string& tail = "exit 7\n") {
  // The file name is written into the script when it is made, so the log tells which file ran, not
  // the name it was called by. The single ">" replaces the log on each run, "pwd -P" gives the
  // directory with links resolved, and the quoted "$@" keeps an argument with blanks in one piece.
  // The tail runs after the log is written and decides how the program ends.
  const fs::path host = drives.HostPath('C', e.Relative);
  switch (e.Kind) {
    // Returns before the permission change below, which is meant for files.
    case EkDirectory: drives.MakeDir('C', e.Relative); return;
    case EkProgram:
      drives.WriteFile('C', e.Relative,
                       "#!/bin/sh\n{ echo " + host.filename().string() +
                           "; pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                           LogPath(drives) + "'\n" + tail);
      break;
    case EkData:
    case EkNotAProgram: drives.WriteFile('C', e.Relative, "plain text, not a program\r\n"); break;
  }
  const auto x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // Permissions are added or removed, not replaced, so the read and write bits stay as WriteFile
  // left them.
  fs::permissions(host, x, e.Kind == EkData ? fs::perm_options::remove : fs::perm_options::add);
}

// A log that was not written gives an empty list, which the failure cases read as proof that
// nothing ran.
std::vector<std::string> LogLines(const dos_test::TTempDrives& drives) {
  std::ifstream in(LogPath(drives));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The rows fix the order of the search. With both SHOW.COM and SHOW.EXE there, SHOW runs the .COM.
// A plain SHOW that is a directory or lacks the execute permission is passed over if a .COM or
// .EXE can run, but a lone SHOW without the permission gives access denied, not file not found. A
// name with an extension is not tried with another one, and a .BAT is refused even as a working
// script.
TEST(AutoexecExec, ProgramIsFoundAsGivenThenAsComThenAsExe) {
  struct {
    std::vector<TEntry> Entries;
    const char* Path;
    int Error;
    const char* Ran;  // the name the program logged
  } cases[] = {
      {{{"BIN/show", EkProgram}}, "C:\\BIN\\SHOW", dos::deOk, "show"},
      {{{"BIN/SHOW.EXE", EkProgram}, {"BIN/SHOW.COM", EkProgram}}, "c:\\bin\\show", dos::deOk, "SHOW.COM"},
      {{{"BIN/Show.Exe", EkProgram}}, "C:\\BIN\\SHOW", dos::deOk, "Show.Exe"},
      {{{"BIN/Show.Exe", EkProgram}}, "C:\\BIN\\SHOW.EXE", dos::deOk, "Show.Exe"},
      {{{"BIN/SHOW.EXE", EkProgram}}, "BIN\\SHOW", dos::deOk, "SHOW.EXE"},
      {{{"BIN/SHOW", EkData}, {"BIN/SHOW.EXE", EkProgram}}, "\\BIN\\SHOW", dos::deOk, "SHOW.EXE"},
      {{{"BIN/SHOW", EkDirectory}, {"BIN/SHOW.COM", EkProgram}}, "\\BIN\\SHOW", dos::deOk, "SHOW.COM"},
      {{{"BIN/SHOW.EXE", EkProgram}}, "C:\\BIN\\SHOW.COM", dos::deFileNotFound, ""},
      {{{"BIN/SHOW.EXE", EkProgram}}, "C:\\BIN\\SHOW.EXE.EXE", dos::deFileNotFound, ""},
      {{{"BIN/SHOW.BAT", EkProgram}}, "C:\\BIN\\SHOW", dos::deFileNotFound, ""},
      {{}, "C:\\BIN\\SHOW", dos::deFileNotFound, ""},
      {{}, "", dos::deFileNotFound, ""},
      {{{"BIN/SHOW", EkData}}, "C:\\BIN\\SHOW", dos::deAccessDenied, ""},
      {{{"BIN/SHOW.EXE", EkNotAProgram}}, "C:\\BIN\\SHOW", dos::deAccessDenied, ""},
      {{{"BIN/SHOW.BAT", EkProgram}}, "C:\\BIN\\SHOW.BAT", dos::deAccessDenied, ""},
      {{}, "C:\\MISSING\\SHOW", dos::dePathNotFound, ""},
      {{}, "C:\\BIN\\SH>OW", dos::dePathNotFound, ""},
      {{}, "Q:\\SHOW", dos::deInvalidDrive, ""},
  };
  for (const auto& c : cases) {
    // New drives for each row, so that no program or log is left over from the row before.
    dos_test::TTempDrives drives("C");
    drives.MakeDir('C', "BIN");
    for (const TEntry& e : c.Entries) MakeEntry(drives, e);
    // -1 is a mark that must survive a failed Exec; a successful one replaces it with the 7 of
    // MakeEntry's default tail.
    int exitCode = -1;
    EXPECT_EQ(dos::Exec(c.Path, {}, exitCode), c.Error) << c.Path;
    const std::vector<std::string> log = LogLines(drives);
    if (c.Error == dos::deOk) {
      EXPECT_EQ(exitCode, 7) << c.Path;
      EXPECT_FALSE(log.empty() || log[0] != c.Ran) << c.Path << " ran " << (log.empty() ? "nothing" : log[0]);
    } else {
      EXPECT_EQ(exitCode, -1) << c.Path;
      // The message is built only when the check fails, and then the log has a first line to show.
      EXPECT_TRUE(log.empty()) << c.Path << " ran " << log[0];
    }
  }
}

TEST(AutoexecExec, ArgumentsArriveAsGivenWithNothingInterpreted) {
  dos_test::TTempDrives drives("C");
  MakeEntry(drives, {"BIN/SHOW.COM", EkProgram});
  // Each of these would be changed or acted on if a shell or a COMMAND.COM style parser saw the
  // line. The last one is in code page 437.
  const std::vector<std::string> args = {"$HOME", "a>out.txt",  "|",        "`touch x`", "$(touch y)",
                                         "*",     "\"a b\"",    "'q'",      "%PATH%",    ";",
                                         "&&",    "\\SORELT30", "\x82t\x82"};
  int exitCode = -1;
  ASSERT_EQ(dos::Exec("C:\\BIN\\SHOW", args, exitCode), 0);
  std::vector<std::string> expected = {"SHOW.COM", drives.Root('C').string()};
  // The first twelve arguments must come back byte for byte; the last is left out here because it
  // arrives as UTF-8.
  expected.insert(expected.end(), args.begin(), args.end() - 1);
  expected.push_back("\xC3\xA9t\xC3\xA9");  // CP437 130 is é
  EXPECT_EQ(LogLines(drives), expected);
  // The files that a redirection or a touch would have left, looked for in the directory the
  // program started in and in the program's own.
  for (const char* name : {"out.txt", "x", "y", "BIN/x", "BIN/y", "BIN/out.txt"})
    EXPECT_FALSE(drives.Exists('C', name)) << name;
}

TEST(AutoexecExec, ProgramStartsInTheCurrentDosDirectory) {
  dos_test::TTempDrives drives("CD");
  MakeEntry(drives, {"BIN/SHOW.EXE", EkProgram});
  drives.MakeDir('C', "Work/Sub");
  drives.MakeDir('D', "Data");
  ASSERT_EQ(dos::ChDir("C:\\WORK\\SUB"), 0);
  int exitCode = -1;
  ASSERT_EQ(dos::Exec("\\BIN\\SHOW", {}, exitCode), 0);
  EXPECT_EQ(LogLines(drives).at(1), drives.HostPath('C', "Work/Sub").string());
  ASSERT_EQ(dos::ChDir("D:\\DATA"), 0);
  // The drive letter is needed now: the current drive is D, and the program is on C. The new log
  // replaces the first one.
  ASSERT_EQ(dos::Exec("C:\\BIN\\SHOW", {}, exitCode), 0);
  EXPECT_EQ(LogLines(drives).at(1), drives.HostPath('D', "Data").string());
}

TEST(AutoexecExec, ExitCodeIsTheProgramsOwn) {
  struct {
    const char* Tail;
    // A program ended by a signal has no exit code of its own and reports 128 plus the signal's
    // number, so signal 9 gives 137.
    int ExitCode;
  } cases[] = {{"exit 0\n", 0}, {"exit 42\n", 42}, {"kill -9 $$\n", 128 + 9}};
  for (const auto& c : cases) {
    dos_test::TTempDrives drives("C");
    MakeEntry(drives, {"PROG", EkProgram}, c.Tail);
    int exitCode = -1;
    ASSERT_EQ(dos::Exec("C:\\PROG", {}, exitCode), 0) << c.Tail;
    EXPECT_EQ(exitCode, c.ExitCode) << c.Tail;
  }
}

}  // namespace
