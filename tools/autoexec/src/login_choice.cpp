/*
 * Turns the login setting between its stored word and a TLoginChoice. Reading and writing take the
 * path from the same dos::UserConfigFile call, and parsing compares against LoginChoiceWord, so a
 * word added there must also join the list in ParseLoginChoice to be read back. Failures travel as
 * message text, in Problem or as the return value, with file names quoted for a terminal.
 */
#include "autoexec/login_choice.h"

#include <filesystem>
#include <system_error>

#include "dos/printable.h"
#include "dos/user_config.h"
#include "tool_output/output_file.h"

namespace autoexec {

namespace {

constexpr char FileName[] = "login";

// Far more than a word needs: a longer file is no choice, and never read whole.
constexpr std::size_t Limit = 4096;

// The result is a view into the caller's bytes, so it must not outlive them; input of nothing but
// blanks gives an empty view.
std::string_view TrimSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Outside text in a message: quoted, and escaped where a terminal would obey it.
std::string Quoted(std::string_view text, std::size_t limit = std::string_view::npos) {
  std::string quoted(1, '"');
  quoted += dos::PrintableText(text, limit);
  quoted += '"';
  return quoted;
}

}  // namespace

std::string_view LoginChoiceWord(TLoginChoice choice) {
  switch (choice) {
    case TLoginChoice::Full: return "full";
    case TLoginChoice::Plain: return "plain";
    case TLoginChoice::Off: return "off";
  }
  // Reached when the value is none of the enumerators, for instance after a cast.
  return "full";
}

// The match is exact, case included: "plain" is taken, "Plain" and an empty word are not.
bool ParseLoginChoice(std::string_view word, TLoginChoice& choice) {
  for (TLoginChoice c : {TLoginChoice::Full, TLoginChoice::Plain, TLoginChoice::Off}) {
    if (word == LoginChoiceWord(c)) {
      choice = c;
      return true;
    }
  }
  return false;
}

TLoginChoiceRead ReadLoginChoice() {
  TLoginChoiceRead read;
  const std::string path = dos::UserConfigFile(FileName);
  // With no settings path the default Full stands, and no problem is reported.
  if (path.empty()) return read;
  std::string bytes;
  const std::string named = Quoted(path);
  switch (dos::ReadUserConfigFile(path, Limit, bytes)) {
    case dos::TConfigRead::Missing: break;
    case dos::TConfigRead::Unreadable: read.Problem = named + " cannot be read"; break;
    case dos::TConfigRead::TooLong: read.Problem = named + " is too long to hold a choice"; break;
    case dos::TConfigRead::Read:
      // "plain\n" is trimmed to "plain" and sets Plain; a failed parse leaves Choice at Full.
      if (!ParseLoginChoice(TrimSpace(bytes), read.Choice))
        read.Problem = named + " holds " + Quoted(TrimSpace(bytes), 40) + ", not full, plain or off";
      break;
  }
  return read;
}

std::string WriteLoginChoice(TLoginChoice choice) {
  const std::string path = dos::UserConfigFile(FileName);
  if (path.empty()) return "neither XDG_CONFIG_HOME nor HOME names a folder";
  const std::string named = Quoted(path);
  std::error_code ec;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  if (ec) return "cannot make the folder of " + named + ": " + ec.message();
  // A pipe or a device in its place would hold the write, or take it and keep nothing.
  const tools::TOutputTarget target = tools::ClassifyOutput(path);
  if (target.Kind == tools::TOutputKind::Refused) return "cannot write " + named + ": " + target.Refusal;
  if (target.Kind != tools::TOutputKind::File) return "cannot write " + named + ": it is no file";
  // The line end added here is trimmed again by ReadLoginChoice.
  const std::string failed = tools::ReplaceOutputFile(path, std::string(LoginChoiceWord(choice)) + "\n");
  if (!failed.empty()) return "cannot write " + named + ": " + failed;
  return {};
}

}  // namespace autoexec
