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
// A codeset of more than one byte a character that is not UTF-8, for what is read
// back in such a locale.
inline constexpr char Gb18030Locale[] = "zh_CN.GB18030";

// A locale made with localedef from its sources and charmap into a folder of its own.
struct TMadeLocale {
  std::string Path, Error;
  TMadeLocale(const std::string& name, const std::string& source, const std::string& charmap) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "sorelt30-locale-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      Error = "mkdtemp failed";
      return;
    }
    const std::string target = pattern + "/" + name;
    // -c: the sources warn about characters the charmap lacks; the locale is made all the same.
    const std::string command = "localedef -c -i " + source + " -f " + charmap + " '" + target + "' 2>&1";
    std::string said;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) said += buf;
      pclose(p);
    }
    std::error_code ec;
    if (!fs::exists(fs::path(target) / "LC_CTYPE", ec)) {
      Error = "localedef could not make " + name + " (Debian package locales): " + said;
      fs::remove_all(pattern, ec);
      return;
    }
    Path = pattern;
  }
  ~TMadeLocale() {
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove_all(Path, ec);
  }
  TMadeLocale(const TMadeLocale&) = delete;
  TMadeLocale& operator=(const TMadeLocale&) = delete;
};

// The folder to give as LOCPATH; empty when localedef failed, and then `error` says why.
inline std::string Latin1LocaleFolder(std::string* error = nullptr) {
  static TMadeLocale folder(Latin1Locale, "en_US", "ISO-8859-1");
  if (error) *error = folder.Error;
  return folder.Path;
}
inline std::string Gb18030LocaleFolder(std::string* error = nullptr) {
  static TMadeLocale folder(Gb18030Locale, "zh_CN", "GB18030");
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
