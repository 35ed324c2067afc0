#pragma once
// An ISO-8859-1 locale for the tests, which a build machine seldom has installed: made
// once per test program with localedef (Debian's locales package holds its sources)
// into a folder of its own, found through LOCPATH, removed when the program ends.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline constexpr char Latin1Locale[] = "en_US.ISO-8859-1";

// The folder to give as LOCPATH; empty when localedef failed, and then `error` says why.
inline std::string Latin1LocaleFolder(std::string* error = nullptr) {
  struct TFolder {
    std::string Path, Error;
    TFolder() {
      namespace fs = std::filesystem;
      std::string pattern = (fs::temp_directory_path() / "sorelt30-locale-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) {
        Error = "mkdtemp failed";
        return;
      }
      const std::string target = pattern + "/" + Latin1Locale;
      // -c: the en_US sources warn about characters ISO-8859-1 lacks; the locale is made all the same.
      const std::string command = "localedef -c -i en_US -f ISO-8859-1 '" + target + "' 2>&1";
      std::string said;
      if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) said += buf;
        pclose(p);
      }
      std::error_code ec;
      if (!fs::exists(fs::path(target) / "LC_CTYPE", ec)) {
        Error =
            "localedef could not make " + std::string(Latin1Locale) + " (Debian package locales): " + said;
        fs::remove_all(pattern, ec);
        return;
      }
      Path = pattern;
    }
    ~TFolder() {
      std::error_code ec;
      if (!Path.empty()) std::filesystem::remove_all(Path, ec);
    }
  };
  static TFolder folder;
  if (error) *error = folder.Error;
  return folder.Path;
}

// A test suite in which the ISO-8859-1 locale is there: LOCPATH names its folder while
// the suite runs.
class TLatin1LocaleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    Folder = Latin1LocaleFolder(&error);
    ASSERT_FALSE(Folder.empty()) << error;
    setenv("LOCPATH", Folder.c_str(), 1);
  }
  static inline std::string Folder;
};
