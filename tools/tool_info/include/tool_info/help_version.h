#pragma once
// --help and --version of the host commands, as GNU programs answer them: the text
// on standard output and exit status 0, whatever else the command line holds and
// whether or not there is a terminal. A failed write (a full disk, a closed pipe)
// is an error, exit status 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "tool_info/standard_output.h"

#ifndef SORELT_VERSION
#error "SORELT_VERSION is defined by the build"
#endif

namespace tools {

// The exit status when the command line asks for help or the version (the text has
// been written), otherwise -1. Arguments after "--" are not options.
inline int AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* help) {
  const char* text = nullptr;
  bool version = false;
  for (int i = 1; i < argc && text == nullptr && !version; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0) text = help;
    else if (std::strcmp(argv[i], "--version") == 0) version = true;
  }
  if (text == nullptr && !version) return -1;
  if (!version) return WriteStandardOutput(program, text);
  std::string answer = std::string(program) + " (Sorelt 3.0) " + SORELT_VERSION + "\n";
  answer +=
      "Copyright (c) 2026 Sorelt 3.0 developers\n"
      "License Expat (MIT): <https://opensource.org/license/mit>\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return WriteStandardOutput(program, answer);
}

}  // namespace tools
