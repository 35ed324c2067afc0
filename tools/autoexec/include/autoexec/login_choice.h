#pragma once
// What a login shows, as the reader chose it (sorelt30-setup --login): the full
// screen of the verse program, the verse as plain text (`sorelt30 --print`, for a
// console with a screen reader or a terminal that shows no full screen), or
// nothing. The choice is one word in the user's settings file
// $XDG_CONFIG_HOME/sorelt30/login (or ~/.config/sorelt30/login), blanks and line
// ends around it allowed; without the file a login shows the full screen.
#include <string>
#include <string_view>

namespace autoexec {

enum class TLoginChoice { Full, Plain, Off };

// "full", "plain", "off".
std::string_view LoginChoiceWord(TLoginChoice choice);

// False, and `choice` unchanged, for anything but one of the words.
bool ParseLoginChoice(std::string_view word, TLoginChoice& choice);

struct TLoginChoiceRead {
  TLoginChoice Choice = TLoginChoice::Full;
  // Why the file was not taken, for a message; empty when it was, or there is none.
  // A file that is not taken leaves the full screen, as when there is none.
  std::string Problem;
};

TLoginChoiceRead ReadLoginChoice();

// Keeps the choice: the file is replaced whole or not at all, and a link in its
// place stays a link to the file it leads to. Empty, or why it was not kept.
std::string WriteLoginChoice(TLoginChoice choice);

}  // namespace autoexec
