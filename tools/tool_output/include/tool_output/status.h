#pragma once
// What a build tool's step gives back: success, or a message for the user.
#include <string>
#include <utility>

namespace tools {

struct TStatus {
  bool Succeeded = true;
  std::string Error;  // for the user; "line N: ..." for a fault in a source line
  static TStatus Ok() { return {}; }
  static TStatus Fail(std::string message) { return {false, std::move(message)}; }
};

}  // namespace tools
