#pragma once
// What /proc says of a running process, for tests that stop, signal or stall one.
#include <fstream>
#include <string>

// The process's state letter from /proc: 'T' while stopped, 'S' while it sleeps; '?'
// when the process is gone.
inline char ProcessState(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  // One line: the programs' names hold no line break. The state follows the name,
  // which ends at the last ')'.
  std::string all;
  std::getline(in, all);
  const auto close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}
