/*
 * Decides what a login run does: the session mark comes first, then the kept choice, and only the
 * full choice depends on the terminal and the drive.
 */
#include "autoexec/session.h"

#include <cstdlib>

#include "dos/drives.h"
#include "tv/terminal_type.h"

namespace autoexec {

bool SessionMarked() {
  const char* mark = std::getenv(SessionMarkVariable);
  // A mark set to an empty text counts as not set.
  return mark != nullptr && *mark != '\0';
}

TOnceDecision DecideOnce(char letter, TLoginChoice choice) {
  if (SessionMarked()) return TOnceDecision::odMarked;
  if (choice == TLoginChoice::Off) return TOnceDecision::odOff;
  if (choice == TLoginChoice::Plain) return TOnceDecision::odPrint;
  if (!TerminalTypeCanShowFullScreen()) return TOnceDecision::odNoFullScreen;
  if (!dos::DriveFolderPresent(letter)) return TOnceDecision::odNoDrive;
  return TOnceDecision::odRun;
}

}  // namespace autoexec
