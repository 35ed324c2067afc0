// Sorelt30: shows the next verse of its data file at each start. Its one argument is
// the directory that holds its files.
#include <string>

#include "dos/cp437.h"
#include "dos/drives.h"
#include "dos/hostlimits.h"
#include "rotation/plain_verse.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"

int main(int argc, char* argv[]) {
  dos::CheckHostLimits();
  dos::LoadDriveTable();
  SaveStartDirectory();
  std::string argument = argc > 1 ? dos::Utf8ToCp437(argv[1]) : std::string();
  if (argument.size() > 255) argument.resize(255);
  EnterProgramDirectory(argument);
  TVerseApp app;
  app.Run();
  const std::string unseen = app.UnseenVerse();
  app.Done();
  ReturnToStartDirectory();
  // On a screen too small for it the verse goes on after the shell's screen is back,
  // so the next prompt stands under it. What cannot be written is not the
  // program's failure: it showed what fitted.
  if (!unseen.empty()) PrintVerse(unseen);
  return 0;
}
