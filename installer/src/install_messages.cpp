/*
 * Shows the installer's errors as modal Turbo Vision boxes with a single OK button, so there is no
 * answer to return. In their texts a leading character 3 centres a line and \r ends it.
 */
#include "installer/install_messages.h"

#include <string>

#include "tv/app.h"
#include "tv/desktop.h"
#include "tv/msgbox.h"

namespace {
constexpr ushort ErrorBox = mfError | mfOKButton;
}

void InvalidDriveMessage() {
  MessageBox(
      "\x03The Specified Drive Name\r"
      "\x03Is Not Valid.",
      ErrorBox);
}

void NoSpaceMessage() {
  MessageBox(
      "\x03There Is Not Enough Space\r"
      "\x03To Install Application,\r"
      "\x03On The Specified Drive.",
      ErrorBox);
}

void DirectoryErrorMessage() {
  // The literals are split because a hex escape takes in every hex digit that follows:
  // "\x03Directory" would begin with 0x3D, an equals sign.
  MessageBox(
      "\x03"
      "Cannot Creat The Specified\r"
      "\x03"
      "Directory On The Specified\r"
      "\x03"
      "Drive Name",
      ErrorBox);
}

void CopyErrorMessage() {
  // Taller than the standard box: five lines of text.
  TRect r(0, 0, 40, 11);
  // Centres the box: on a desktop 80 columns wide it moves right by 20.
  r.Move((Desktop->Size.x - 40) / 2, (Desktop->Size.y - 11) / 2);
  MessageBoxRect(r,
                 "\x03"
                 "Cannot Copy Files On The\r"
                 "\x03Specified Directory.\r"
                 "\r"
                 "\x03Make Sure That The Needed Files\r"
                 "\x03"
                 "Are In The Current Directory.",
                 ErrorBox);
}

void FileCreateErrorMessage() {
  MessageBox(
      "\x03"
      "Cannot Creat File.",
      ErrorBox);
}

void FileReadErrorMessage(std::string_view fileName) {
  std::string text =
      "\x03"
      "Cannot Read The File\r\x03";
  text += fileName;
  text += "\r\x03It Has Not Been Changed.";
  MessageBox(text, ErrorBox);
}
