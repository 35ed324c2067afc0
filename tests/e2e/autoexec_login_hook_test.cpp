// What the system's login hook relies on in sorelt30-autoexec: --quiet leaves only the
// started programs' output on the terminal, and plain sorelt30-autoexec always runs the file.
// Then the hook itself, sourced by an interactive shell on a pseudo-terminal: one
// verse per login session, silence where no full screen can show, and the programs'
// own rules for the XDG folders; and the README's profile line, as the README has it.
// The shells read only what the test gives them (PATH, the hook), never the
// machine's: a sorelt30-autoexec or a login hook installed there takes no part.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

class AutoexecHook : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(Base / "c" / "BIN");
    const fs::path say = Base / "c" / "BIN" / "SAY.COM";
    std::ofstream(say, std::ios::binary) << "#!/bin/sh\necho \"SAID $*\"\n";
    fs::permissions(say, fs::perms::owner_exec, fs::perm_options::add);
    // Echo on, an ECHO text, a missing program, then one that runs.
    std::ofstream(Base / "c" / "AUTOEXEC.BAT", std::ios::binary)
        << "ECHO Hello\r\nC:\\NOWHERE\\MISSING.EXE\r\nC:\\BIN\\SAY.COM one\r\n";
  }

  // The screen's text once sorelt30-autoexec has ended, without blank rows and trailing blanks.
  std::string Run(const std::vector<std::string>& args,
                  std::vector<std::pair<std::string, std::string>> env = {}) {
    TPtyOptions o;
    o.Argv = {AUTOEXEC_EXE};
    o.Argv.insert(o.Argv.end(), args.begin(), args.end());
    // No login choice of the user's running the test: the full screen.
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()},
             {"XDG_CONFIG_HOME", (Base / "config").string()}};
    o.Env.insert(o.Env.end(), env.begin(), env.end());
    o.Cwd = Base.string();
    return Screen(o);
  }

  // The screen's text once o.Argv has ended (with status 0), without blank rows and
  // trailing blanks. No mark of the test's own session reaches it.
  std::string Screen(TPtyOptions o) {
    o.Env.insert(o.Env.begin(), {"SORELT30_SESSION", ""});
    return ScreenAtExit(o);
  }
};

TEST_F(AutoexecHook, QuietShowsOnlyWhatTheProgramsPrint) {
  const std::string loud = Run({});
  EXPECT_NE(loud.find("Hello"), std::string::npos) << loud;
  EXPECT_NE(loud.find("Bad command or file name"), std::string::npos) << loud;
  EXPECT_NE(loud.find("SAID one"), std::string::npos) << loud;
  for (const char* option : {"--quiet", "-q"}) EXPECT_EQ(Run({option}), "SAID one\n") << option;
  EXPECT_EQ(Run({"--quiet", "c:"}), "SAID one\n");
  // Options in any order, and "--" before the drive.
  EXPECT_EQ(Run({"c", "--once", "-q"}), "SAID one\n");
  EXPECT_EQ(Run({"--quiet", "--", "C:"}), "SAID one\n");
}

TEST_F(AutoexecHook, PlainAutoexecRunsTheFileWhateverTheSessionsMarks) {
  // The session's parent is this test process, which stands for the login shell
  // that has shown its verse: the session marked, and the shell's id in the
  // variable that older hooks left.
  const std::vector<std::pair<std::string, std::string>> marked = {
      {"SORELT30_SESSION", "1"}, {"SORELT30_AUTOEXEC_DONE", std::to_string(getpid())}};
  for (const char* option : {"--quiet", "c:"})
    EXPECT_NE(Run({option}, marked).find("SAID one"), std::string::npos);
  EXPECT_EQ(Run({"--once", "--quiet"}, marked), "");
}

// An interactive shell as the tests start it, and the command line that starts
// it again from a script: bash without its rc files (the machine's
// /etc/bash.bashrc), dash reading none as ENV is unset.
struct TShell {
  const char* Path;
  std::vector<std::string> Options;

  std::string Command() const {
    std::string command = Path;
    for (const std::string& o : Options) command += " " + o;
    return command;
  }
};

const TShell Shells[] = {{"/bin/sh", {}}, {"/bin/bash", {"--norc"}}};
const TShell& Sh = Shells[0];

// A home of its own, and the login hook sourced by an interactive shell in it.
class LoginHook : public AutoexecHook {
 protected:
  void SetUp() override {
    AutoexecHook::SetUp();
    if (HasFatalFailure()) return;
    Home = Base / "home";
    fs::create_directories(Home);
    Path = Base / "path";
    PathWithoutAutoexec = Base / "path-without-autoexec";
    // The PATH folders: links to what the scripts start by name, with and without
    // the build's sorelt30-autoexec.
    for (const fs::path& folder : {Path, PathWithoutAutoexec}) {
      fs::create_directories(folder);
      fs::create_symlink("/bin/sh", folder / "sh");
    }
    fs::create_symlink(AUTOEXEC_EXE, Path / "sorelt30-autoexec");
  }

  // `shell -ic SCRIPT` in the home, with sorelt30-autoexec on PATH and only the variables
  // given (empty: removed) on top of a login's usual ones.
  // `mode` "-c" runs the script in a shell that is not interactive.
  std::string Login(const TShell& shell, const std::string& script,
                    std::vector<std::pair<std::string, std::string>> env = {},
                    std::vector<std::string> prefix = {}, const char* mode = "-ic") {
    TPtyOptions o;
    o.Argv = prefix;
    o.Argv.push_back(shell.Path);
    o.Argv.insert(o.Argv.end(), shell.Options.begin(), shell.Options.end());
    o.Argv.insert(o.Argv.end(), {mode, script});
    o.Env = {{"HOME", Home.string()},
             {"PATH", Path.string()},
             {"HOOK", Hook},
             {"SORELT_DRIVES", ""},
             {"XDG_CONFIG_HOME", ""},
             {"XDG_DATA_HOME", ""},
             {"ENV", ""},
             {"HISTFILE", (Base / "history").string()}};
    o.Env.insert(o.Env.end(), env.begin(), env.end());
    o.Cwd = Home.string();
    return Screen(o);
  }

  void WriteDrivesFile(const fs::path& configHome) {
    fs::create_directories(configHome / "sorelt30");
    std::ofstream(configHome / "sorelt30" / "drives") << "C=" << (Base / "c").string() << "\n";
  }

  // A stand-in for the verse program's host command: it shows that it ran, and with
  // which arguments.
  static void WritePrintCommand(const fs::path& folder) {
    std::ofstream(folder / "sorelt30") << "#!/bin/sh\necho \"PRINTED $*\"\n";
    fs::permissions(folder / "sorelt30", fs::perms::owner_exec, fs::perm_options::add);
  }

  const std::string Hook = SORELT_SOURCE_DIR "/debian/profile.d/sorelt30.sh";
  fs::path Home, Path, PathWithoutAutoexec;
};

TEST_F(LoginHook, ARelativeXdgConfigHomeIsIgnoredAsTheProgramsIgnoreIt) {
  // The drives file where the programs look: a relative value does not move it.
  WriteDrivesFile(Home / ".config");
  for (const TShell& shell : Shells)
    EXPECT_EQ(Said(Login(shell, ". \"$HOOK\"", {{"XDG_CONFIG_HOME", "cfg"}})), 1) << shell.Path;
}

TEST_F(LoginHook, ARelativeXdgFolderMakesNothingInAHomeThatNeverRanSetup) {
  // A drives file, or a drive C folder, under the relative name: the programs do
  // not see them, so the login shows nothing and makes no default drive C.
  WriteDrivesFile(Home / "cfg");
  fs::create_directories(Home / "data" / "sorelt30" / "drive_c");
  std::ofstream(Home / "data" / "sorelt30" / "drive_c" / "AUTOEXEC.BAT", std::ios::binary)
      << "C:\\NOWHERE.EXE\r\n";
  for (const TShell& shell : Shells) {
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      const std::string value = variable[4] == 'C' ? "cfg" : "data";
      EXPECT_EQ(Login(shell, ". \"$HOOK\"; echo END", {{variable, value}}), "END\n")
          << shell.Path << " " << variable;
      EXPECT_FALSE(fs::exists(Home / ".local")) << shell.Path << " " << variable;
    }
  }
  // Given as absolute paths, the same folders are the user's.
  EXPECT_EQ(Said(Login(Sh, ". \"$HOOK\"", {{"XDG_CONFIG_HOME", (Home / "cfg").string()}})), 1);
}

TEST_F(LoginHook, OneVersePerLoginSession) {
  WriteDrivesFile(Home / ".config");
  for (const TShell& shell : Shells) {
    // A login shell started inside the session (a tmux window, `bash -l`) runs
    // the hook again and shows nothing; nor does `sorelt30-autoexec --once` after the hook.
    // (": " last, so that no shell runs its last command in its own place.)
    const std::string nested = ". \"$HOOK\"; sorelt30-autoexec --once; sorelt30-autoexec --once --quiet; " +
                               shell.Command() + " -ic '. \"$HOOK\"; sorelt30-autoexec --once; :'";
    EXPECT_EQ(Said(Login(shell, nested)), 1) << shell.Path;
    // The session's mark, inherited.
    EXPECT_EQ(Login(shell, ". \"$HOOK\"; echo END", {{"SORELT30_SESSION", "1"}}), "END\n") << shell.Path;
  }
  // Without sorelt30-autoexec on PATH the hook fails nothing.
  EXPECT_EQ(Login(Sh, ". \"$HOOK\"; echo END $?", {{"PATH", PathWithoutAutoexec.string()}}), "END 0\n");
}

TEST_F(LoginHook, AutoexecTypedByHandInALoginShellThatHadItsVerseRunsTheFile) {
  WriteDrivesFile(Home / ".config");
  for (const TShell& shell : Shells) {
    // In the login shell itself, with a hook of older days' mark too, and in a
    // shell started inside the session.
    const std::string typed =
        ". \"$HOOK\"; sorelt30-autoexec; SORELT30_AUTOEXEC_DONE=$$ sorelt30-autoexec; " + shell.Command() +
        " -ic 'sorelt30-autoexec; :'";
    EXPECT_EQ(Said(Login(shell, typed)), 4) << shell.Path;
  }
}

TEST_F(LoginHook, SilentWhereNoFullScreenCanShow) {
  WriteDrivesFile(Home / ".config");
  const std::vector<std::vector<std::string>> terms = {{"/usr/bin/env", "-u", "TERM"},
                                                       {"/usr/bin/env", "TERM="},
                                                       {"/usr/bin/env", "TERM=dumb"},
                                                       {"/usr/bin/env", "TERM=no-such-terminal-type"}};
  for (const TShell& shell : Shells) {
    for (const auto& term : terms) {
      EXPECT_EQ(Login(shell, ". \"$HOOK\"; sorelt30-autoexec --once; echo END", {}, term), "END\n")
          << shell.Path << " " << term.back();
      // Typed by hand, sorelt30-autoexec runs the file whatever the terminal.
      EXPECT_EQ(Said(Login(shell, "sorelt30-autoexec", {}, term)), 1) << shell.Path << " " << term.back();
    }
  }
}

TEST_F(LoginHook, TheReadmesProfileLineShowsOneVerseOnlyInAnInteractiveShell) {
  WriteDrivesFile(Home / ".config");
  const std::string line = ReadmeProfileLine();
  ASSERT_NE(line.find("sorelt30-autoexec --once"), std::string::npos) << line;
  std::ofstream(Home / ".profile") << line << "\n";
  const std::string profile = ". \"$HOME/.profile\"; ";
  for (const TShell& shell : Shells) {
    // A login on a terminal, a login shell started inside it, the line run twice:
    // one verse, and quiet (no echoed line, no "Bad command or file name").
    EXPECT_EQ(Login(shell, profile + profile + shell.Command() + " -ic '" + profile + ":'"), "SAID one\n")
        << shell.Path;
    // `bash -lc "echo hi"` on a terminal: the profile read by a shell that is not
    // interactive.
    EXPECT_EQ(Login(shell, profile + "echo hi", {}, {}, "-c"), "hi\n") << shell.Path;
    // Once sorelt30-autoexec is removed the line fails nothing.
    EXPECT_EQ(Login(shell, profile + "echo END $?", {{"PATH", PathWithoutAutoexec.string()}}), "END 0\n")
        << shell.Path;
  }
  // The line sorelt30-autoexec --help shows is the README's.
  const THostRun help = RunWithoutTerminal({AUTOEXEC_EXE, "--help"});
  EXPECT_NE(help.Out.find("  " + line + "\n"), std::string::npos) << help.Out;
}

// The plain choice on a terminal that shows no full screen (a console read by a
// screen reader): the verse as `sorelt30 --print` prints it, once per login
// session, and nothing in a shell that is not interactive or has no terminal.
TEST_F(LoginHook, PlainPrintsTheVerseOncePerSessionWhereNoFullScreenCanShow) {
  WriteDrivesFile(Home / ".config");
  WritePrintCommand(Path);
  fs::create_directories(Home / ".config" / "sorelt30");
  std::ofstream(Home / ".config" / "sorelt30" / "login") << "plain\n";
  const std::vector<std::string> dumb = {"/usr/bin/env", "TERM=dumb"};
  for (const TShell& shell : Shells) {
    const std::string nested =
        ". \"$HOOK\"; sorelt30-autoexec --once; " + shell.Command() + " -ic '. \"$HOOK\"; :'; echo END";
    EXPECT_EQ(Login(shell, nested, {}, dumb), "PRINTED --print\nEND\n") << shell.Path;
    EXPECT_EQ(Login(shell, ". \"$HOOK\"; echo END", {}, dumb, "-c"), "END\n") << shell.Path;
    // No terminal: a script's, scp's or rsync's shell.
    THostOptions o;
    o.Env = {{"HOME", Home.string()}, {"PATH", Path.string()},  {"HOOK", Hook}, {"TERM", "dumb"},
             {"XDG_CONFIG_HOME", ""}, {"SORELT30_SESSION", ""}, {"ENV", ""}};
    std::vector<std::string> argv = {shell.Path};
    argv.insert(argv.end(), shell.Options.begin(), shell.Options.end());
    argv.insert(argv.end(), {"-ic", ". \"$HOOK\"; sorelt30-autoexec --once; echo END"});
    const THostRun r = RunWithoutTerminal(argv, o);
    EXPECT_EQ(r.Out, "END\n") << shell.Path << r.Err;
  }
}

// A bad entry in the drive table at a quiet login: sorelt30-autoexec says nothing of it, and
// the verse program it starts tells it once, after giving the screen back.
class AutoexecQuietTable : public TProgramFolderTest {
 protected:
  void CheckToldOnce(const std::vector<std::string>& argv);
};

TEST_F(AutoexecQuietTable, TheDriveTableIsToldOnceByTheProgramItStarts) {
  // Also as the login hook runs it, with --once.
  for (const char* once : {"--quiet", "--once"}) {
    SCOPED_TRACE(once);
    CheckToldOnce({AUTOEXEC_EXE, "--quiet", once});
  }
}

void AutoexecQuietTable::CheckToldOnce(const std::vector<std::string>& argv) {
  std::ofstream(Drive / "AUTOEXEC.BAT", std::ios::binary)
      << "@ECHO OFF\r\nC:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n";
  const std::string warning = "SORELT_DRIVES: entry \"Q=relative\" ignored";
  TPtyOptions o;
  o.Argv = argv;
  o.Env = {{"SORELT_DRIVES", "C=" + Drive.string() + ";Q=relative"},
           {"XDG_CONFIG_HOME", (Base / "config").string()},
           {"SORELT30_SESSION", ""}};
  o.Cwd = Base.string();
  std::string error;
  auto s = TPtySession::Start(o, &error);
  ASSERT_NE(s, nullptr) << error;
  ASSERT_TRUE(s->WaitForText("A verse.")) << s->ScreenText();
  EXPECT_EQ(s->Output().find(warning), std::string::npos) << "told before the program ran";
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  const std::string& out = s->Output();
  const std::size_t first = out.find(warning);
  ASSERT_NE(first, std::string::npos) << s->ScreenText();
  EXPECT_EQ(out.find(warning, first + 1), std::string::npos) << "told twice:\n" << s->ScreenText();
}

// The plain choice with the real sorelt30 command on the login's PATH: a login on a
// terminal of type dumb, by the system's hook or by the README's profile line,
// prints the installation's next verse once, and the rotation moves on from login
// to login, round to the first verse again.
class PlainLogin : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallTwoVerses();
    Home = Base / "home";
    Path = Base / "path";
    fs::create_directories(Home / ".config" / "sorelt30");
    std::ofstream(Home / ".config" / "sorelt30" / "drives") << "C=" << Drive.string() << "\n";
    std::ofstream(Home / ".config" / "sorelt30" / "login") << "plain\n";
    std::ofstream(Home / ".profile") << ReadmeProfileLine() << "\n";
    fs::create_directories(Path);
    fs::create_symlink("/bin/sh", Path / "sh");
    fs::create_symlink(AUTOEXEC_EXE, Path / "sorelt30-autoexec");
    fs::create_symlink(SORELT30_COMMAND_EXE, Path / "sorelt30");
  }

  // A login's screen: `shell -ic SCRIPT` under TERM=dumb, with a shell started inside
  // the session that reads the same start again.
  std::string Login(const TShell& shell, const std::string& start) {
    TPtyOptions o;
    o.Argv = {"/usr/bin/env", "TERM=dumb", shell.Path};
    o.Argv.insert(o.Argv.end(), shell.Options.begin(), shell.Options.end());
    o.Argv.insert(o.Argv.end(),
                  {"-ic", start + "; " + shell.Command() + " -ic '" + start + "; :'; echo END"});
    o.Env = {{"HOME", Home.string()},
             {"PATH", Path.string()},
             {"HOOK", Hook},
             {"SORELT_DRIVES", ""},
             {"XDG_CONFIG_HOME", ""},
             {"XDG_DATA_HOME", ""},
             {"ENV", ""},
             {"SORELT30_SESSION", ""},
             {"HISTFILE", (Base / "history").string()}};
    o.Cwd = Home.string();
    return ScreenAtExit(o);
  }

  const std::string Hook = SORELT_SOURCE_DIR "/debian/profile.d/sorelt30.sh";
  fs::path Home, Path;
};

TEST_F(PlainLogin, EachLoginPrintsTheNextVerseOnceAndTheRotationMovesOn) {
  const std::string first = "First verse.\nOne 1:1\nEND\n";  // the blank row between is left out
  const std::string second = "Second verse.\nEND\n";
  for (const char* start : {". \"$HOOK\"", ". \"$HOME/.profile\""}) {
    for (const TShell& shell : Shells) {
      SCOPED_TRACE(std::string(shell.Path) + ": " + start);
      WriteFile(Program / "Sorelt30.ini", StartIni);
      EXPECT_EQ(Login(shell, start), first);
      EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), MovedOnIni);
      EXPECT_EQ(Login(shell, start), second);
      EXPECT_EQ(Login(shell, start), first);
      EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), MovedOnIni);
    }
  }
}

}  // namespace
