// sorelt30 [--print [--again]]: the user's verse program, as drive C's start line
// runs it (full screen, the next verse), or the next verse as plain text on standard
// output for whatever has no full screen: a screen reader, a message of the day, a
// notification, a script. The text goes out, and is flushed, before the rotation
// moves past it, so a verse that could not be written comes again.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/exec.h"
#include "dos/printable.h"
#include "rotation/plain_verse.h"
#include "rotation/verse_rotation.h"
#include "sorelt30/installation.h"
#include "tool_info/help_version.h"
#include "tool_info/standard_output.h"

namespace {

constexpr char Program[] = "sorelt30";
constexpr char Usage[] = "usage: sorelt30 [--print [--again]]\n";

constexpr char Help[] =
    "Usage: sorelt30 [--print [--again]]\n"
    "Shows the next Bible verse of Sorelt30: runs the verse program that drive C's\n"
    "AutoExec.bat starts (else C:\\SORELT30\\SORELT30.EXE) full screen, as at login.\n"
    "\n"
    "      --print   write the next verse as plain text on standard output instead,\n"
    "                in the locale's characters; no terminal is needed\n"
    "      --again   with --print: the verse shown last, again; the rotation stays\n"
    "      --help    show this help and exit\n"
    "      --version show the version and exit\n"
    "\n"
    "Exit status: the verse program's own when it ran; 0 when the verse was written;\n"
    "1 when there is no installation (run sorelt30-setup) or its program is gone, no\n"
    "verse, or the verse could not be written; 2 for bad arguments.\n"
    "See sorelt30(1).\n";

void Say(const std::string& message) { std::fprintf(stderr, "%s: %s\n", Program, message.c_str()); }

// A DOS path (CP437) as a message shows it.
std::string Shown(std::string_view dosPath) { return dos::PrintableText(dos::Cp437ToUtf8(dosPath)); }

int NotInstalled(const sorelt30::TInstallation& installation) {
  Say("no installation of Sorelt30 on drive C (" + Shown(installation.Program) +
      " not found); install it with sorelt30-setup");
  return 1;
}

// The file of the installation's folder, for a message.
std::string InFolder(std::string_view name) {
  std::string dir;
  dos::GetDir(0, dir);
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return Shown(dir + std::string(name));
}

// Tells why no verse was written: 0 when one was, else 1.
int Outcome(const TRotationStep& step, bool empty, int writeError) {
  switch (step.Kind) {
    case TRotationStep::Moved:
    case TRotationStep::Staged: return 0;  // TakeNextVerse commits every staged step
    case TRotationStep::NoSettings: Say("cannot open " + InFolder(SettingsFileName)); break;
    case TRotationStep::NoPosition: Say(InFolder(SettingsFileName) + " holds no verse position"); break;
    case TRotationStep::NoData: Say("cannot open " + InFolder(DataFileName)); break;
    case TRotationStep::NoTerminator:
      Say("no verse ends at the stored position of " + InFolder(DataFileName) + ": the file is damaged");
      break;
    case TRotationStep::Fault:
      Say("cannot read " + Shown(step.FaultName) + ": " + dos::DosErrorText(step.Error));
      break;
    case TRotationStep::Undelivered:
      if (empty) {
        Say("the verse at the stored position of " + InFolder(DataFileName) + " is empty");
      } else {
        Say(std::string("cannot write to standard output: ") + std::strerror(writeError));
      }
      break;
    case TRotationStep::NotStored:
      Say("cannot store the next position in " + InFolder(SettingsFileName) + ": this verse comes again");
      break;
  }
  return 1;
}

int PrintNext() {
  TVerseWindowBytes window{};
  bool empty = false;
  int writeError = 0;
  const TRotationStep step = TakeNextVerse(window, [&](std::string_view record) {
    empty = record.empty();
    if (empty) return false;
    writeError = PrintVerse(record);
    return writeError == 0;
  });
  return Outcome(step, empty, writeError);
}

int PrintAgain() {
  TRotationStep step = FindLastVerse();
  if (step.Kind != TRotationStep::Moved) return Outcome(step, false, 0);
  if (step.Record.empty()) {
    step.Kind = TRotationStep::Undelivered;
    return Outcome(step, true, 0);
  }
  if (const int e = PrintVerse(step.Record)) {
    step.Kind = TRotationStep::Undelivered;
    return Outcome(step, false, e);
  }
  return 0;
}

// A program that is a link to a file that is gone: the packaged program, by its
// name in the distribution folder, once the package is removed, else a file of the
// user's own.
int LinkLeadsNowhere(const sorelt30::TInstallation& installation, const std::string& target) {
  const std::string link = Shown(installation.Program);
  if (target.ends_with("/Sorelt30.ex_")) {
    Say("the verse program " + dos::PrintableText(target) + " that " + link +
        " leads to is gone: reinstall the sorelt30 package (apt install sorelt30), or run sorelt30-setup "
        "again");
  } else {
    Say(link + " is a link to " + dos::PrintableText(target) +
        ", which is gone; run sorelt30-setup to install the verse program again");
  }
  return 1;
}

int Run(const sorelt30::TInstallation& installation) {
  if (dos::ChDir("C:\\") != dos::deOk) return NotInstalled(installation);
  if (const std::string target = sorelt30::MissingLinkTarget(installation); !target.empty())
    return LinkLeadsNowhere(installation, target);
  int exitCode = 0;
  const int e = dos::Exec(installation.Program, installation.Args, exitCode);
  if (e == dos::deFileNotFound || e == dos::dePathNotFound) return NotInstalled(installation);
  if (e != dos::deOk) {
    Say("cannot run " + Shown(installation.Program) + ": " + dos::DosErrorText(e));
    return 1;
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardStreams();
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, Program, Help); status >= 0) return status;
  bool print = false;
  bool again = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--print") {
      print = true;
    } else if (arg == "--again") {
      again = true;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (again && !print) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // The verse program reads the table again and tells its warnings itself.
  if (print) dos::LoadDriveTable();
  else dos::LoadDriveTableQuietly();
  // Asked without making drive C's folder: a user who never ran setup gets nothing.
  if (!dos::DriveFolderPresent('C')) {
    Say("no installation of Sorelt30: drive C has no folder; install it with sorelt30-setup");
    return 1;
  }
  const sorelt30::TInstallation installation = sorelt30::FindInstallation();
  if (!print) return Run(installation);
  if (sorelt30::EnterInstallation(installation) != dos::deOk) return NotInstalled(installation);
  return again ? PrintAgain() : PrintNext();
}
