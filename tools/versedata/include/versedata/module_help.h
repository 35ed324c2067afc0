#pragma once
// The help file of an installation whose verses come from a Bible module: the
// delivered help source (data/help.txt, carried in the tool) compiled with the
// module's description where it names the Bible, so that the help speaks of the
// verses the reader sees.
#include <cstddef>
#include <string>
#include <string_view>

#include "tool_output/status.h"

namespace versedata {

// The longest description the help shows whole; a longer one is cut at a blank and
// ends in "...".
constexpr std::size_t MaxHelpDescription = 120;

// A module's description (its conf's, Latin-1 or UTF-8 as the conf is stored) as the
// help shows it: in code page 437 as ToCp437 makes it, control codes taken out
// (each where it stood a blank, as between two words), runs of blanks made one, and
// cut to MaxHelpDescription. `name` stands in for a description that leaves nothing.
std::string HelpDescription(std::string_view description, bool latin1, std::string_view name);

// The bytes of Help.hlp for a module of that description.
tools::TStatus ModuleHelpFile(std::string_view description, bool latin1, std::string_view name,
                              std::string& file);

// The same for the Bible the delivered help names: the delivered Help.hlp.
tools::TStatus DeliveredHelpFile(std::string& file);

}  // namespace versedata
