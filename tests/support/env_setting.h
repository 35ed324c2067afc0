#pragma once
// An environment variable set, or removed, for one scope.
#include <stdlib.h>

#include <optional>
#include <string>

class TEnvSetting {
 public:
  // `value` null removes the variable.
  TEnvSetting(const char* name, const char* value) : Name(name) {
    if (const char* old = getenv(name)) Saved = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~TEnvSetting() {
    if (Saved) {
      setenv(Name, Saved->c_str(), 1);
    } else {
      unsetenv(Name);
    }
  }
  TEnvSetting(const TEnvSetting&) = delete;
  TEnvSetting& operator=(const TEnvSetting&) = delete;

 private:
  const char* Name;
  std::optional<std::string> Saved;
};
