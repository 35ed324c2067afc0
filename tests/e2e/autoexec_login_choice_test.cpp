// The reader's login choice: `sorelt30-setup --login full|plain|off` keeps it, with
// sorelt30-autoexec --set-login, and `sorelt30-autoexec --once` reads it. Run on a pseudo-terminal
// whose type can show a full screen, so that only the choice decides; the verse
// program's host command is a stand-in on the test's own PATH, and the start-up file
// runs a program that says it ran.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/readme_profile_line.h"
#include "support/screen_at_exit.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

using TEnvList = std::vector<std::pair<std::string, std::string>>;

class LoginChoice : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(Drive / "BIN");
    const fs::path say = Drive / "BIN" / "SAY.COM";
    std::ofstream(say, std::ios::binary) << "#!/bin/sh\necho \"SAID $*\"\n";
    fs::permissions(say, fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(Drive / "AUTOEXEC.BAT", std::ios::binary) << "@ECHO OFF\r\nC:\\BIN\\SAY.COM one\r\n";
    Config = Base / "config";
    Home = Base / "home";
    Bin = Base / "bin";
    fs::create_directories(Home);
    fs::create_directories(Bin);
    // What sorelt30-setup starts by name, from the host's own folders.
    for (const char* tool : {"sh", "dirname", "readlink", "grep", "cut", "cat"}) {
      for (const char* folder : {"/usr/bin/", "/bin/"}) {
        const fs::path found = std::string(folder) + tool;
        if (access(found.c_str(), X_OK) == 0) {
          fs::create_symlink(found, Bin / tool);
          break;
        }
      }
    }
    std::ofstream(Bin / "sorelt30") << "#!/bin/sh\necho \"PRINTED $*\"\n";
    fs::permissions(Bin / "sorelt30", fs::perms::owner_exec, fs::perm_options::add);
  }

  fs::path ChoiceFile() const { return Config / "sorelt30" / "login"; }

  void WriteChoice(const std::string& bytes) const {
    fs::create_directories(ChoiceFile().parent_path());
    std::ofstream(ChoiceFile(), std::ios::binary) << bytes;
  }

  TEnvList Env() const {
    return {{"SORELT_DRIVES", "C=" + Drive.string()},
            {"XDG_CONFIG_HOME", Config.string()},
            {"HOME", Home.string()},
            {"PATH", Bin.string()},
            {"SORELT30_SESSION", ""}};
  }

  // The screen once sorelt30-autoexec has ended (ScreenAtExit); wide, so that a message
  // naming a path stays on its row.
  std::string Run(const std::vector<std::string>& args, const TEnvList& extra = {}) {
    TPtyOptions o;
    o.Width = 250;
    o.Argv = {AUTOEXEC_EXE};
    o.Argv.insert(o.Argv.end(), args.begin(), args.end());
    o.Env = Env();
    o.Env.insert(o.Env.end(), extra.begin(), extra.end());
    o.Cwd = Home.string();
    return ScreenAtExit(o);
  }

  THostRun Host(const std::vector<std::string>& argv, const TEnvList& extra = {}) const {
    THostOptions o;
    o.Env = Env();
    o.Env.insert(o.Env.end(), extra.begin(), extra.end());
    return RunWithoutTerminal(argv, o);
  }

  const std::string Setup = SORELT_BINARY_DIR "/tools/sorelt30-setup";
  fs::path Config, Home, Bin;
};

TEST_F(LoginChoice, OnceDoesWhatTheChoiceFileSays) {
  const std::string full = "SAID one\n";
  const std::string plain = "PRINTED --print\n";
  struct TCase {
    const char* What;
    const char* Bytes;  // nullptr: no file
    std::string Shown;
  };
  const TCase cases[] = {
      {"absent", nullptr, full},
      {"full", "full\n", full},
      {"plain", "plain\n", plain},
      {"off", "off\n", ""},
      {"blanks around", "  plain \r\n\n", plain},
      {"no line end", "off", ""},
      {"garbage", "verbose\n", full},
      {"two words", "plain off\n", full},
      {"another case", "PLAIN\n", full},
      {"empty", "", full},
      {"too long", nullptr, full},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    std::error_code ec;
    fs::remove_all(Config, ec);
    if (c.Bytes != nullptr) WriteChoice(c.Bytes);
    if (std::string(c.What) == "too long") WriteChoice(std::string(5000, ' ') + "off\n");
    EXPECT_EQ(Run({"--once", "--quiet"}), c.Shown);
    // Typed by hand, sorelt30-autoexec runs the file whatever the choice.
    EXPECT_EQ(Run({"--quiet"}), full);
  }
}

TEST_F(LoginChoice, AChoiceFileThatCannotBeReadLeavesTheFullScreen) {
  // A folder, a pipe (never waited on) and, where permissions hold, a file that
  // may not be read, in the file's place.
  fs::create_directories(ChoiceFile());
  EXPECT_EQ(Run({"--once", "--quiet"}), "SAID one\n");
  const std::string shown = Run({"--once"});
  EXPECT_NE(shown.find("sorelt30-autoexec: \"" + ChoiceFile().string() +
                       "\" cannot be read; the login shows the full screen"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find("SAID one"), std::string::npos) << shown;
  fs::remove(ChoiceFile());
  ASSERT_EQ(mkfifo(ChoiceFile().c_str(), 0600), 0);
  EXPECT_EQ(Run({"--once", "--quiet"}), "SAID one\n");
  fs::remove(ChoiceFile());
  WriteChoice("off\n");
  fs::permissions(ChoiceFile(), fs::perms::none);
  if (access(ChoiceFile().c_str(), R_OK) != 0) {
    EXPECT_EQ(Run({"--once", "--quiet"}), "SAID one\n");
  }
  // A word it does not know is named, escaped, without --quiet.
  fs::permissions(ChoiceFile(), fs::perms::owner_read | fs::perms::owner_write);
  WriteChoice("\x1b[2Jloud\n");
  const std::string named = Run({"--once"});
  EXPECT_NE(named.find("holds \"\\x1B[2Jloud\", not full, plain or off"), std::string::npos) << named;
}

TEST_F(LoginChoice, PlainRunsOnlySorelt30PrintFromPath) {
  WriteChoice("plain\n");
  // Where no full screen can show, and for a user without a drive.
  for (const TEnvList& extra :
       {TEnvList{{"TERM", "dumb"}}, TEnvList{{"SORELT_DRIVES", "C=/nonexistent-sorelt"}}})
    EXPECT_EQ(Run({"--once", "--quiet"}, extra), "PRINTED --print\n") << extra[0].second;
  // A drive given, or --quiet left out, is not passed on.
  EXPECT_EQ(Run({"--once", "c"}), "PRINTED --print\n");
  // Once per session, and nothing without a terminal.
  EXPECT_EQ(Run({"--once", "--quiet"}, {{"SORELT30_SESSION", "1"}}), "");
  const THostRun scripted = Host({AUTOEXEC_EXE, "--once"});
  EXPECT_EQ(scripted.Status, 0);
  EXPECT_EQ(scripted.Out + scripted.Err, "");
  // Without the command: silent with --quiet, named without it.
  fs::remove(Bin / "sorelt30");
  EXPECT_EQ(Run({"--once", "--quiet"}), "");
  EXPECT_EQ(Run({"--once"}), "sorelt30-autoexec: no sorelt30 command on PATH\n");
}

TEST_F(LoginChoice, SetupKeepsTheChoiceAndRunsNothingElse) {
  struct TCase {
    const char* Choice;
    const char* Told;
  };
  const TCase cases[] = {
      {"plain", "the verse as plain text"}, {"off", "no verse"}, {"full", "the verse program's full screen"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Choice);
    // No terminal: setup, which needs one, would fail.
    const THostRun r = Host({Setup, "--login", c.Choice});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, std::string("sorelt30-setup: login set to ") + c.Choice + ": each login session shows " +
                         c.Told + "\n");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(ReadFile(ChoiceFile()), std::string(c.Choice) + "\n");
  }
  // ~/.config when XDG_CONFIG_HOME is not an absolute path.
  for (const char* xdg : {"", "relative"}) {
    const THostRun r = Host({Setup, "--login", "off"}, {{"XDG_CONFIG_HOME", xdg}});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFile(Home / ".config/sorelt30/login"), "off\n") << xdg;
    EXPECT_FALSE(fs::exists(Home / "relative")) << xdg;
  }
}

TEST_F(LoginChoice, ABadChoiceIsABadArgument) {
  WriteChoice("plain\n");
  const std::vector<std::vector<std::string>> bad = {{"--login", "loud"},         {"--login"},
                                                     {"--login", "Plain"},        {"--login", ""},
                                                     {"--login", "off", "extra"}, {"--login", "--help"}};
  for (const std::vector<std::string>& args : bad) {
    std::vector<std::string> argv = {Setup};
    argv.insert(argv.end(), args.begin(), args.end());
    const THostRun r = Host(argv);
    EXPECT_EQ(r.Status, 2) << args.back();
    EXPECT_EQ(r.Out, "") << args.back();
    EXPECT_NE(r.Err.find("usage: sorelt30-setup"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadFile(ChoiceFile()), "plain\n") << args.back();
  }
  EXPECT_NE(Host({Setup, "--login", "loud"}).Err.find("--login takes full, plain or off"), std::string::npos);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--set-login", "loud"}, {"--set-login"}, {"--set-login", "off", "c"}}) {
    std::vector<std::string> argv = {AUTOEXEC_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    EXPECT_EQ(Host(argv).Status, 2) << args.back();
  }
  EXPECT_EQ(ReadFile(ChoiceFile()), "plain\n");
}

TEST_F(LoginChoice, TheChoiceIsWrittenAsTheOtherUserFilesAre) {
  // A link to the file stays a link, and the file it leads to gets the choice.
  const fs::path kept = Base / "dotfiles" / "login";
  fs::create_directories(kept.parent_path());
  std::ofstream(kept) << "full\n";
  fs::create_directories(ChoiceFile().parent_path());
  fs::create_symlink(kept, ChoiceFile());
  THostRun r = Host({Setup, "--login", "plain"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_TRUE(fs::is_symlink(ChoiceFile()));
  EXPECT_EQ(ReadFile(kept), "plain\n");
  // Nothing left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(kept.parent_path())) ++entries;
  EXPECT_EQ(entries, 1);
  // A pipe in its place is refused, never waited on, and so is a folder.
  fs::remove(ChoiceFile());
  ASSERT_EQ(mkfifo(ChoiceFile().c_str(), 0600), 0);
  r = Host({Setup, "--login", "off"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Out, "");
  EXPECT_NE(r.Err.find("sorelt30-autoexec: cannot write \"" + ChoiceFile().string() + "\""),
            std::string::npos)
      << r.Err;
  fs::remove(ChoiceFile());
  fs::create_directories(ChoiceFile());
  EXPECT_EQ(Host({Setup, "--login", "off"}).Status, 1);
  fs::remove(ChoiceFile());
  // A message that cannot be written is an error.
  if (access("/dev/full", W_OK) == 0) {
    WriteChoice("plain\n");
    const THostRun full = Host({"/bin/sh", "-c", "exec \"$0\" --login off >/dev/full", Setup});
    EXPECT_EQ(full.Status, 1) << full.Err;
  }
}

// What a profile line that shows the verse wrongly is told: one that runs the
// command without --once, or one that runs it by its former name, autoexec, which
// runs nothing now, whether with --once or not.
TEST_F(LoginChoice, SetupWarnsOfAProfileLineThatRunsItWithoutOnceOrByItsFormerName) {
  const std::string withoutOnce = "runs sorelt30-autoexec without --once";
  const std::string formerName = "runs autoexec, which is now sorelt30-autoexec";
  struct TCase {
    const char* File;
    std::string Line;
    std::string Warning;  // "": none
  };
  const TCase cases[] = {
      {".profile", "\"$HOME/.local/bin/sorelt30-autoexec\"", withoutOnce},
      {".bash_profile", "~/.local/bin/sorelt30-autoexec --quiet", withoutOnce},
      {".bash_login", "[ -t 1 ] && sorelt30-autoexec", withoutOnce},
      {".profile", "\"$HOME/.local/bin/autoexec\"", formerName},
      {".bash_profile", "~/.local/bin/autoexec --quiet", formerName},
      {".bash_login", "[ -t 1 ] && autoexec", formerName},
      {".profile", "command -v autoexec >/dev/null && autoexec --once; export SORELT30_SESSION=1",
       formerName},
      {".profile",
       "case $- in *i*) [ -t 0 ] && [ -t 1 ] && command -v autoexec >/dev/null && autoexec --once --quiet; "
       "export SORELT30_SESSION=1 ;; esac",
       formerName},
      {".profile", ReadmeProfileLine(), ""},
      {".profile",
       "command -v sorelt30-autoexec >/dev/null && sorelt30-autoexec --once; export SORELT30_SESSION=1", ""},
      {".profile", "# autoexec", ""},
      {".profile", "# sorelt30-autoexec", ""},
      {".profile", "alias autoexecute=true", ""},
      {".profile", "my-autoexec", ""},
      {".bashrc", "autoexec", ""},
      {".bashrc", "sorelt30-autoexec", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) + ": " + c.Line);
    std::error_code ec;
    for (const char* name : {".profile", ".bash_profile", ".bash_login", ".bashrc"})
      fs::remove(Home / name, ec);
    std::ofstream(Home / c.File) << "PATH=\"$HOME/bin:$PATH\"\n" << c.Line << "\n";
    const THostRun r = Host({Setup, "--login", "full"});
    EXPECT_EQ(r.Status, 0);
    if (c.Warning.empty()) {
      EXPECT_EQ(r.Err, "");
      continue;
    }
    // One warning, of its kind, with the line to put in its place.
    EXPECT_EQ(r.Err,
              "sorelt30-setup: warning: " + (Home / c.File).string() + ", line 2, " + c.Warning +
                  (c.Warning == withoutOnce ? ": a login then shows a second verse, or one despite --login"
                                            : ": the line runs nothing, or an old copy") +
                  "; change it to\n  " + ReadmeProfileLine() + "\n");
  }
}

}  // namespace
