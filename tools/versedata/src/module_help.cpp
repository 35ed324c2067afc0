/*
 * Compiles one embedded help source into a help file, either as it stands or with a module's
 * description filled in for the Bible's name. The description is first turned into code page 437,
 * with single blanks and a bounded length. The compiler's status goes back to the caller
 * unchanged.
 */
#include "versedata/module_help.h"

#include "helpc/helpc.h"
#include "versedata/module_text.h"

namespace versedata {
namespace {

constexpr char HelpSource[] = {
#include "help_source.inc"
};

// The fill-in of the help source that names the Bible.
constexpr const char* BibleFill = "Bible";

// The text of code page 437 with every control code a blank, blanks made one and
// trimmed.
std::string CollapsedBlanks(std::string_view cp437) {
  std::string out;
  for (const char c : cp437) {
    const bool blank = static_cast<unsigned char>(c) <= ' ' || c == '\x7F';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string HelpDescription(std::string_view description, bool latin1, std::string_view name) {
  std::string text =
      CollapsedBlanks(ToCp437(latin1 ? Latin1ToUtf8(description) : std::string(description)).Text);
  // A description that is empty or all blanks gives way to the name, which is converted as UTF-8
  // whatever latin1 says.
  if (text.empty()) text = CollapsedBlanks(ToCp437(name).Text);
  if (text.size() <= MaxHelpDescription) return text;
  // Room for the dots comes off first, so the result never exceeds the limit; a cut text without a
  // blank is kept whole.
  text.resize(MaxHelpDescription - 3);
  if (const std::size_t blank = text.rfind(' '); blank != std::string::npos && blank > 0) text.resize(blank);
  return text + "...";
}

tools::TStatus ModuleHelpFile(std::string_view description, bool latin1, std::string_view name,
                              std::string& file) {
  return helpc::CompileHelp(std::string_view(HelpSource, sizeof HelpSource), file,
                            {{BibleFill, HelpDescription(description, latin1, name)}});
}

tools::TStatus DeliveredHelpFile(std::string& file) {
  return helpc::CompileHelp(std::string_view(HelpSource, sizeof HelpSource), file);
}

}  // namespace versedata
