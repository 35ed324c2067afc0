// The login hook for the shells that read neither /etc/profile nor /etc/profile.d:
// zsh, whose users source the POSIX hook from ~/.zprofile as README.Debian says, and
// fish, which reads the package's own hook from its vendor configuration. One verse
// per login session on a terminal, nothing in a shell started inside it, nothing
// where the shell is not an interactive login. Each shell reads only the files the
// test gives it: a private ZDOTDIR without the global rc files, a private
// XDG_DATA_DIRS and home for fish; the machine's hooks, or an installed package's,
// take no part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/screen_at_exit.h"

namespace {

namespace fs = std::filesystem;

const char* const ZshPath = "/usr/bin/zsh";
const char* const FishPath = "/usr/bin/fish";

class OtherShellsLogin : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::create_directories(Drive / "BIN");
    const fs::path say = Drive / "BIN" / "SAY.COM";
    std::ofstream(say, std::ios::binary) << "#!/bin/sh\necho \"SAID $*\"\n";
    fs::permissions(say, fs::perms::owner_exec, fs::perm_options::add);
    std::ofstream(Drive / "AUTOEXEC.BAT", std::ios::binary) << "C:\\BIN\\SAY.COM one\r\n";

    Home = Base / "home";
    fs::create_directories(Home / ".config" / "sorelt30");
    std::ofstream(Home / ".config" / "sorelt30" / "drives") << "C=" << Drive.string() << "\n";
    // PATH: links to what the shells and the test start by name.
    Path = Base / "path";
    fs::create_directories(Path);
    for (const char* tool : {"/bin/sh", "/bin/cat", ZshPath, FishPath})
      fs::create_symlink(tool, Path / fs::path(tool).filename());
    fs::create_symlink(AUTOEXEC_EXE, Path / "sorelt30-autoexec");

    // zsh: the README.Debian line in ~/.zprofile, and no global rc file after
    // /etc/zsh/zshenv.
    ZDotDir = Base / "zdotdir";
    fs::create_directories(ZDotDir);
    std::ofstream(ZDotDir / ".zshenv") << "unsetopt GLOBAL_RCS\n";
    std::ofstream(ZDotDir / ".zprofile")
        << "emulate sh -c '. " SORELT_SOURCE_DIR "/debian/profile.d/sorelt30.sh'\n";
    // fish: the package's hook where the vendor configuration is read; same name, so
    // an installed copy would be passed over for it.
    DataDir = Base / "share";
    fs::create_directories(DataDir / "fish" / "vendor_conf.d");
    fs::copy_file(SORELT_SOURCE_DIR "/debian/fish/sorelt30.fish",
                  DataDir / "fish" / "vendor_conf.d" / "sorelt30.fish");
  }

  bool HaveShell(const char* path) const { return fs::exists(path); }

  // What the shell started with `args` on a pseudo-terminal in the home left on the
  // screen (ScreenAtExit).
  std::string Login(const char* shell, const std::vector<std::string>& args,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
    TPtyOptions o;
    o.Argv = {shell};
    o.Argv.insert(o.Argv.end(), args.begin(), args.end());
    o.Env = {{"HOME", Home.string()},
             {"PATH", Path.string()},
             {"ZDOTDIR", ZDotDir.string()},
             {"XDG_DATA_DIRS", DataDir.string()},
             {"XDG_CONFIG_HOME", ""},
             {"XDG_DATA_HOME", ""},
             {"SORELT_DRIVES", ""},
             {"SORELT30_SESSION", ""},
             {"ENV", ""},
             {"HISTFILE", (Base / "history").string()},
             {"fish_greeting", ""}};
    o.Env.insert(o.Env.end(), env.begin(), env.end());
    o.Cwd = Home.string();
    return ScreenAtExit(o);
  }

  fs::path Home, Path, ZDotDir, DataDir;
};

struct TShellCase {
  const char* Shell;
  const char* Nested;  // a login shell started inside the login, as a tmux window does
  const char* Status;  // the shell's last exit status
};

const TShellCase Cases[] = {{ZshPath, "zsh -lic 'echo IN'", "$?"},
                            {FishPath, "fish -lic 'echo IN'", "$status"}};

TEST_F(OtherShellsLogin, OneVersePerLoginSessionOnATerminal) {
  for (const TShellCase& c : Cases) {
    SCOPED_TRACE(c.Shell);
    if (!HaveShell(c.Shell)) GTEST_SKIP() << c.Shell << " is not installed (scripts/deps.sh installs it)";
    const std::string login = Login(c.Shell, {"-l", "-i", "-c", std::string(c.Nested) + "; echo END"});
    EXPECT_EQ(Said(login), 1) << login;
    EXPECT_NE(login.find("IN\nEND\n"), std::string::npos) << login;
    // A session that has had its verse already.
    const std::string marked = Login(c.Shell, {"-l", "-i", "-c", "echo END"}, {{"SORELT30_SESSION", "1"}});
    EXPECT_EQ(Said(marked), 0) << marked;
  }
}

TEST_F(OtherShellsLogin, NothingOutsideAnInteractiveLogin) {
  for (const TShellCase& c : Cases) {
    SCOPED_TRACE(c.Shell);
    if (!HaveShell(c.Shell)) GTEST_SKIP() << c.Shell << " is not installed (scripts/deps.sh installs it)";
    // A command run over a login (`zsh -lc`, as scp and rsync run theirs) and an
    // interactive shell that is no login.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-l", "-c", "echo END"}, std::vector<std::string>{"-i", "-c", "echo END"}})
      EXPECT_EQ(Login(c.Shell, args), "END\n") << args[0];
    // An interactive login whose output is not the terminal.
    EXPECT_EQ(Login("/bin/sh", {"-c", std::string(c.Nested) + " | cat"}), "IN\n");
  }
}

TEST_F(OtherShellsLogin, AMissingAutoexecFailsNothing) {
  fs::remove(Path / "sorelt30-autoexec");
  for (const TShellCase& c : Cases) {
    SCOPED_TRACE(c.Shell);
    if (!HaveShell(c.Shell)) GTEST_SKIP() << c.Shell << " is not installed (scripts/deps.sh installs it)";
    EXPECT_EQ(Login(c.Shell, {"-l", "-i", "-c", std::string("echo END ") + c.Status}), "END 0\n");
  }
}

}  // namespace
