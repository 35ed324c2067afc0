// The installer stopped in the middle of a copy, on a pseudo-terminal: a hang-up or
// a termination leaves no temporary file in the target directory, and the file that
// a kill leaves there (no program can clean up after SIGKILL) goes with the next
// installation. The data file in the source folder is large, so that the copy is
// caught while its temporary file is being written.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Leftovers(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.path().filename().string().starts_with(".sorelt30-")) names.push_back(e.path().string());
  return names;
}

class InstallerInterruptE2E : public TProgramFolderTest {
 protected:
  // An empty C:\SORELT30, and a data file to copy that is large enough to stop setup
  // in the middle of it.
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    fs::remove_all(Program);
    fs::create_directories(Program);
    std::ofstream data(Source / "Sorelt30.dat", std::ios::binary | std::ios::trunc);
    const std::string block(1 << 20, 'v');
    for (int i = 0; i < 64; ++i) data.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  void TearDown() override {
    Session.reset();
    TProgramFolderTest::TearDown();
  }

  void StartSetup() {
    TPtyOptions o;
    o.Argv = {SETUP_EXE};
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}};
    o.Cwd = (Base / "src").string();
    std::string error;
    Session = TPtySession::Start(o, &error);
    ASSERT_NE(Session, nullptr) << error;
    ASSERT_TRUE(Session->WaitForText("Always Serving The Lord")) << Session->ScreenText();
    ASSERT_TRUE(Session->Send("\x1b"));
    ASSERT_TRUE(Session->WaitUntil(
        [&] { return Session->ScreenText().find("Always Serving") == std::string::npos; }));
    ASSERT_TRUE(Session->Send("\x1bi"));
    ASSERT_TRUE(Session->WaitForText("<> Installation Menu <>")) << Session->ScreenText();
  }

  // Starts an installation with the defaults and stops setup as soon as the first
  // copy has made its temporary file; that file's path. The stop may land anywhere
  // after the creation, even before setup has registered the file for removal: the
  // signals it ends by are held back until it has, so a hang-up or termination sent
  // while it is stopped is handled only once the file is known.
  std::string StopInTheFirstCopy() {
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    EXPECT_GE(inotify_add_watch(watch, (Base / "c" / "SORELT30").c_str(), IN_CREATE), 0);
    std::string name;
    EXPECT_TRUE(Session->Send("\r"));
    for (int tries = 0; name.empty() && tries < 20000; ++tries) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 0) == 1) {
        alignas(inotify_event) char buf[4096];
        const ssize_t n = read(watch, buf, sizeof buf);
        for (ssize_t at = 0; at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
          if (e->len > 0 && std::string(e->name).starts_with(".sorelt30-")) {
            kill(Session->Pid(), SIGSTOP);
            name = e->name;
            break;
          }
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
      } else {
        Session->Pump(1);  // setup must not block on its output meanwhile
      }
    }
    close(watch);
    return name.empty() ? name : (Base / "c" / "SORELT30" / name).string();
  }

  std::unique_ptr<TPtySession> Session;
};

TEST_F(InstallerInterruptE2E, HangUpOrTerminationDuringTheCopyLeavesNoTemporaryFile) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    StartSetup();
    const std::string temp = StopInTheFirstCopy();
    ASSERT_FALSE(temp.empty()) << "no temporary file came\n" << Session->ScreenText();
    // Caught in the middle: the busy box is up and the copy not yet in place.
    ASSERT_TRUE(fs::exists(temp)) << "the copy ended before setup was stopped";
    EXPECT_FALSE(fs::exists(Base / "c" / "SORELT30" / "Sorelt30.dat"));
    Session->Pump(50);
    EXPECT_NE(Session->ScreenText().find("Please wait ...."), std::string::npos) << Session->ScreenText();
    ASSERT_TRUE(Session->Signal(sig));
    ASSERT_TRUE(Session->Signal(SIGCONT));
    ASSERT_TRUE(Session->WaitForExit());
    EXPECT_EQ(Session->TermSignal(), sig);
    EXPECT_EQ(Leftovers(Base / "c"), std::vector<std::string>{});
    EXPECT_TRUE(Session->TermiosRestored());
    Session.reset();
  }
}

TEST_F(InstallerInterruptE2E, FileLeftByAKillGoesWithTheNextInstallation) {
  StartSetup();
  const std::string temp = StopInTheFirstCopy();
  ASSERT_FALSE(temp.empty()) << "no temporary file came\n" << Session->ScreenText();
  ASSERT_TRUE(Session->Signal(SIGKILL));
  ASSERT_TRUE(Session->WaitForExit());
  ASSERT_EQ(Leftovers(Base / "c"), std::vector<std::string>{temp});
  Session.reset();

  StartSetup();
  ASSERT_TRUE(Session->Send("\r"));
  ASSERT_TRUE(Session->WaitForText("Setup is about to add the following line", 60000))
      << Session->ScreenText();
  ASSERT_TRUE(Session->Send("\r"));  // Don't Add
  ASSERT_TRUE(Session->WaitForText("has not been changed")) << Session->ScreenText();
  ASSERT_TRUE(Session->Send("\r"));  // Continue
  ASSERT_TRUE(Session->WaitForText("Installation Complete.")) << Session->ScreenText();
  EXPECT_EQ(Leftovers(Base / "c"), std::vector<std::string>{});
  EXPECT_EQ(fs::file_size(Base / "c" / "SORELT30" / "Sorelt30.dat"), 64u << 20);
  ASSERT_TRUE(Session->Send("\x1bx"));
  ASSERT_TRUE(Session->WaitForExit(20000));
  EXPECT_EQ(Session->ExitCode(), 0);
}

}  // namespace
