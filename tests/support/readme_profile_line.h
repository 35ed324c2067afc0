#pragma once
// The profile line that README.md tells users to add, as it stands there, so that
// the tests follow the document: the first line naming sorelt30-autoexec after the
// words that introduce it.
#include <fstream>
#include <string>

inline std::string ReadmeProfileLine() {
  std::ifstream readme(SORELT_SOURCE_DIR "/README.md");
  std::string line;
  bool introduced = false;
  while (std::getline(readme, line)) {
    if (line.find("line at the end of your login profile") != std::string::npos) introduced = true;
    const std::size_t start = line.find_first_not_of(' ');
    if (introduced && start != std::string::npos && line.find("sorelt30-autoexec") != std::string::npos)
      return line.substr(start);
  }
  return {};
}
