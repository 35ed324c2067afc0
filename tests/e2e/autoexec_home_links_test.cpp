// A login whose home, data or config folder is named through a link, or with doubled
// or trailing slashes or "/./": the user's default drive C is still the folder the
// start line runs in, so the verse shows, run as the login hook runs sorelt30-autoexec and
// through the hook itself.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using TEnvList = std::vector<std::pair<std::string, std::string>>;

// The verse program installed on the default drive C of a home, Base / "home", which
// Base / "up" / "home" names too ("up" leads back to Base, as /home may be a link).
class AutoexecHomeLinks : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    const fs::path share = Base / "home" / ".local" / "share" / "sorelt30";
    fs::create_directories(share);
    fs::rename(Drive, share / "drive_c");
    Drive = share / "drive_c";
    WriteFile(Drive / "AutoExec.bat", "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n");
    fs::create_directory_symlink(Base, Base / "up");
    fs::create_directories(Base / "elsewhere");  // a home without a drive
    fs::create_directories(Base / "cfg" / "sorelt30");
    WriteFile(Base / "cfg" / "sorelt30" / "drives",
              "C=" + Base.string() + "/up//home/.local/share/sorelt30/drive_c/\n");
    // The shell finds sorelt30-autoexec here and nothing of the machine's.
    fs::create_directories(Base / "bin");
    fs::create_symlink(AUTOEXEC_EXE, Base / "bin" / "sorelt30-autoexec");
  }

  // Runs argv in the home as a login would, with only `env` of the drive settings:
  // the verse shows, and Alt+C ends the program without an error.
  void ExpectVerse(const std::vector<std::string>& argv, const TEnvList& env) {
    TPtyOptions o;
    o.Argv = argv;
    o.Env = {{"SORELT_DRIVES", ""},
             {"XDG_DATA_HOME", ""},
             {"XDG_CONFIG_HOME", ""},
             {"SORELT30_SESSION", ""},
             {"ENV", ""},
             {"PATH", (Base / "bin").string()},
             {"HOOK", SORELT_SOURCE_DIR "/debian/profile.d/sorelt30.sh"}};
    o.Env.insert(o.Env.end(), env.begin(), env.end());
    o.Cwd = (Base / "up" / "home").string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    ASSERT_NE(s, nullptr) << error;
    s->WaitUntil([&] {
      const std::string screen = s->ScreenText();
      return screen.find("A verse.") != std::string::npos ||
             screen.find("Runtime error") != std::string::npos;
    });
    ASSERT_NE(s->ScreenText().find("A verse."), std::string::npos) << s->ScreenText();
    ASSERT_TRUE(
        s->Send("\x1b"
                "c"));
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    EXPECT_EQ(s->ScreenText().find("Runtime error"), std::string::npos) << s->ScreenText();
  }
};

TEST_F(AutoexecHomeLinks, TheVerseShowsWhereverTheFoldersNamesRunThrough) {
  const std::string base = Base.string(), elsewhere = base + "/elsewhere";
  const struct {
    const char* Label;
    TEnvList Env;
  } cases[] = {
      {"HOME through a link", {{"HOME", base + "/up/home"}}},
      {"HOME with doubled slashes and a dot", {{"HOME", base + "//up/./home/"}}},
      {"XDG_DATA_HOME through a link, ending in a slash",
       {{"HOME", elsewhere}, {"XDG_DATA_HOME", base + "/up/home/.local/share/"}}},
      {"XDG_DATA_HOME with doubled slashes and a dot",
       {{"HOME", elsewhere}, {"XDG_DATA_HOME", base + "/up//home/./.local/share"}}},
      {"XDG_CONFIG_HOME through a link", {{"HOME", elsewhere}, {"XDG_CONFIG_HOME", base + "/up/./cfg/"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // As the login hook runs it, and the hook itself in an interactive shell.
    ExpectVerse({AUTOEXEC_EXE, "--once", "--quiet"}, c.Env);
    ExpectVerse({"/bin/sh", "-ic", ". \"$HOOK\""}, c.Env);
  }
}

}  // namespace
