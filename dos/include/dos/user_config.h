// The user's own settings files of the platform, read where the drive table's file
// is: $XDG_CONFIG_HOME/sorelt30/NAME, or ~/.config/sorelt30/NAME. XDG_CONFIG_HOME
// counts only when it starts with "/", as for every folder the programs take from
// the environment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// The file's host path; empty when neither XDG_CONFIG_HOME nor HOME names a folder.
std::string UserConfigFile(std::string_view name);

enum class TConfigRead {
  Read,        // all its bytes are read
  Missing,     // no such file, or no such folder
  Unreadable,  // not a file (a folder, a pipe, a device), or a read failed
  TooLong,     // longer than the limit
};

// Reads all of a small settings file. Something other than a file is never
// waited on, so a pipe in the file's place cannot hold a login.
TConfigRead ReadUserConfigFile(const std::string& path, std::size_t limit, std::string& bytes);

}  // namespace dos
