// The Debian package's way with an installation: the build installed into a
// temporary prefix with the package's sorelt30-setup laid over the installed one.
// After setup, and with --relink for an installation that holds an older copy, the
// installation's Sorelt30.exe becomes a link to the packaged program, found as a
// login runs it, and nothing else of the installation changes. A login whose link
// leads nowhere (the package removed) shows nothing.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace {

namespace fs = std::filesystem;

#if defined(SETUP_EXE) && defined(SORELT30_EXE)

// Every entry below a folder: a file's size, a digest of its bytes and its
// modification time, a link's target, a folder as such.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keys are paths relative to the folder and values are plain text, so two snapshots compare with
  // == and a failed comparison prints the differing entries.
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    // lstat describes a link itself and not its target, so a link that leads nowhere is recorded
    // like one that works.
    struct stat st {};
    lstat(e.path().c_str(), &st);
    std::string what = "folder";
    if (S_ISLNK(st.st_mode)) {
      what = "link to " + fs::read_symlink(e.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      // The digest finds changed bytes of equal length, and the nanosecond time finds a file
      // rewritten with the same bytes. A folder gets no time, so replacing an entry in it does not
      // show up as a change to the folder itself.
      what = std::to_string(st.st_size) + " bytes, digest " +
             std::to_string(std::hash<std::string>{}(ReadFile(e.path()))) + ", time " +
             std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    entries[e.path().lexically_relative(dir).string()] = what;
  }
  return entries;
}

// The immutable attribute on a folder for the scope: nothing can be made in it, and
// the kernel refuses a link there with EPERM, as a file system without links does.
class TImmutableFolder {
 public:
  explicit TImmutableFolder(const fs::path& dir) : Fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    int flags = 0;
    // On a failure here Set stays false, and the destructor then changes no attribute and just
    // closes a descriptor that was opened.
    if (Fd < 0 || ioctl(Fd, FS_IOC_GETFLAGS, &flags) != 0) return;
    // The flag is added to those read from the folder, because SETFLAGS writes the whole set and
    // would drop the others.
    flags |= FS_IMMUTABLE_FL;
    Set = ioctl(Fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~TImmutableFolder() {
    int flags = 0;
    // The flags are read again so that just this one is cleared. While it stays set, entries
    // cannot be removed from the folder, so the temporary tree could not be deleted.
    if (Set && ioctl(Fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(Fd, FS_IOC_SETFLAGS, &flags);
    }
    if (Fd >= 0) close(Fd);
  }
  // A copy would close the same descriptor a second time and lift the attribute while the first
  // object still counts on it.
  TImmutableFolder(const TImmutableFolder&) = delete;
  TImmutableFolder& operator=(const TImmutableFolder&) = delete;
  bool IsSet() const { return Set; }

 private:
  int Fd;
  bool Set = false;
};

class AutoexecRelink : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // install would go on with folders that may not exist.
    if (HasFatalFailure()) return;
    Prefix = Base / "prefix";
    ASSERT_EQ(RunQuietly({CMAKE_EXE, "--install", SORELT_BINARY_DIR, "--prefix", Prefix.string()}), 0);
    // canonical throws if the install did not put the program there. It also resolves links in the
    // temporary path, and the tests compare this resolved form with the link's target and with the
    // wrapper's message.
    Packaged = fs::canonical(Prefix / "lib/sorelt30/Sorelt30.ex_");
    fs::copy_file(SORELT_BINARY_DIR "/tools/packaged/sorelt30-setup", Prefix / "bin/sorelt30-setup",
                  fs::copy_options::overwrite_existing);
  }

  // An installation as an older package's setup left it, the rotation moved on.
  void InstallOlderCopy(const fs::path& dir) {
    // The folder must not hold Color.Pal or Help.hlp yet: copy_file below is called without an
    // overwrite option and throws on an existing file.
    fs::create_directories(dir);
    // The appended text makes size and digest differ from the packaged program, so an untouched
    // copy can be told from a replaced one.
    WriteFile(dir / "Sorelt30.exe", ReadFile(SORELT30_EXE) + "an older build");
    chmod((dir / "Sorelt30.exe").c_str(), 0755);
    WriteFile(dir / "Sorelt30.dat", Scramble("First verse.\r\n\r\nOne 1:1$") + Scramble("Second verse.$"));
    WriteFile(dir / "Sorelt30.ini", MovedOnIni);
    for (const char* f : {"Color.Pal", "Help.hlp"}) fs::copy_file(fs::path(SORELT_DIST_DIR) / f, dir / f);
  }
  // 24 is the length of the first text in Sorelt30.dat: 12 characters of "First verse.", 4 of the
  // two line ends and 8 of "One 1:1$". The place is thus the start of the second verse, which the
  // login is expected to show.
  static inline const std::string MovedOnIni = "verse line = 0000000024\r\n";

  // An empty wrapper path means the sorelt30-setup in the prefix, whichever was copied there last.
  THostRun Wrapper(const std::vector<std::string>& args, const fs::path& wrapper = {}) {
    std::vector<std::string> argv{(wrapper.empty() ? Prefix / "bin/sorelt30-setup" : wrapper).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    THostOptions o;
    o.Env = {{"SORELT_DRIVES", "C=" + Drive.string()}, {"LC_ALL", "C.UTF-8"}};
    return RunWithoutTerminal(argv, o);
  }

  // Both variables are set to empty for the session, whatever value the shell running the tests
  // has given them.
  std::unique_ptr<TPtySession> StartInstalled(const std::vector<std::string>& argv) {
    TPtyOptions o;
    o.Argv = argv;
    o.Env = {{"SORELT30_SESSION", ""}, {"SORELT30_AUTOEXEC_DONE", ""}};
    return Start(o);
  }

  fs::path Prefix, Packaged;
};

TEST_F(AutoexecRelink, RelinkMakesTheStartLinesCopyALinkAndKeepsTheRestOfTheInstallation) {
  // The second case has a rem line naming C:\SORELT30, which must not count as the start line. The
  // third differs in letter case from the folder on disk and has no line end.
  const struct {
    const char* Label;
    const char* AutoExec;  // nullptr: none
    const char* Folder;    // below drive C
  } cases[] = {
      {"no start-up file: C:\\SORELT30", nullptr, "SORELT30"},
      {"the folder the start line names",
       "@ECHO OFF\r\nrem C:\\SORELT30\r\nC:\\APPS\\VERSE\\SORELT30.EXE \\APPS\\VERSE\r\n", "APPS/VERSE"},
      {"a start line without its drive or extension", "\\Apps\\Verse\\sorelt30 \\APPS\\VERSE", "APPS/VERSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // Each case starts from an empty drive, so neither a start-up file nor an installation of the
    // case before can decide which folder is found.
    fs::remove_all(Drive);
    fs::create_directories(Drive);
    if (c.AutoExec != nullptr) WriteFile(Drive / "AutoExec.bat", c.AutoExec);
    const fs::path installed = Drive / c.Folder;
    InstallOlderCopy(installed);
    // Another installation that no start line names stays a copy.
    if (std::string_view(c.Folder) != "SORELT30") InstallOlderCopy(Drive / "SORELT30");
    std::map<std::string, std::string> before = Snapshot(Drive);

    const THostRun r = Wrapper({"--relink"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    EXPECT_NE(r.Out.find("Sorelt30.exe\" is now a link to \"" + Packaged.string() + "\""), std::string::npos)
        << r.Out;
    const fs::path exe = installed / "Sorelt30.exe";
    // This has to be fatal, since read_symlink throws on a path that is not a link.
    ASSERT_TRUE(fs::is_symlink(exe));
    EXPECT_EQ(fs::read_symlink(exe), Packaged);
    const THostRun ls = RunWithoutTerminal({"/bin/ls", "-l", installed.string()});
    EXPECT_NE(ls.Out.find("Sorelt30.exe -> " + Packaged.string() + "\n"), std::string::npos) << ls.Out;
    // Nothing else changed: the rotation, the colours, the other installation.
    std::map<std::string, std::string> after = Snapshot(Drive);
    const std::string name = exe.lexically_relative(Drive).string();
    // The program's entry is the one allowed to differ, so it is taken out of both maps. The count
    // of 1 from the second erase shows that the name is still there after the relink.
    before.erase(name);
    EXPECT_EQ(after.erase(name), 1u);
    EXPECT_EQ(after, before);

    // A second time: there is nothing to do.
    const THostRun again = Wrapper({"--relink"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_NE(again.Out.find("is a link to the packaged program already"), std::string::npos) << again.Out;
    EXPECT_EQ(fs::read_symlink(exe), Packaged);
  }

  // A login runs the packaged program through the link, at the rotation's place.
  auto s = StartInstalled({(Prefix / "bin/sorelt30-autoexec").string()});
  // The drive is still as the last case left it, so the login has to find APPS/VERSE from the
  // start line without drive or extension.
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->WaitForText("Second verse.")) << s->ScreenText();
  // The literal is split because c is a hexadecimal digit: "\x1bc" would be read as one escape and
  // not as ESC followed by c.
  ASSERT_TRUE(
      s->Send("\x1b"
              "c"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  // The settings file in the installation's folder was written, so a program started through the
  // link still keeps its place there and not beside the packaged file.
  EXPECT_NE(ReadFile(Drive / "APPS/VERSE/Sorelt30.ini"), MovedOnIni);
}

TEST_F(AutoexecRelink, WhatIsNoCopyOfTheProgramIsLeftAsItIs) {
  const fs::path installed = Drive / "SORELT30";
  InstallOlderCopy(installed);
  // Just the program is taken away; the data, settings, colours and help stay, so what stands
  // under the program's name is all that differs between the cases.
  fs::remove(installed / "Sorelt30.exe");
  const fs::path own = Base / "own.exe";
  fs::copy_file(SORELT30_EXE, own);
  const struct {
    const char* Label;
    std::function<void(const fs::path&)> Make;
    const char* Said;
  } cases[] = {
      {"a link of the user's own", [&](const fs::path& p) { fs::create_symlink(own, p); }, "is a link to \""},
      {"a link that leads nowhere", [&](const fs::path& p) { fs::create_symlink(Base / "gone", p); },
       "is a link to \""},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a directory, not a copy"},
      {"nothing", [](const fs::path&) {}, "no verse program \"C:\\SORELT30\\SORELT30.EXE\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // remove_all fits whatever the last case made: it removes a link without following it, removes
    // a folder, and does not fail when nothing is there.
    fs::remove_all(installed / "Sorelt30.exe");
    c.Make(installed / "Sorelt30.exe");
    const std::map<std::string, std::string> before = Snapshot(Drive);
    const THostRun r = Wrapper({"--relink"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    EXPECT_EQ(Snapshot(Drive), before);
  }
  // own.exe lies outside the drive, where the snapshots do not reach, so its bytes are compared
  // here to show that nothing was written through the link.
  EXPECT_EQ(ReadFile(own), ReadFile(SORELT30_EXE));
}

TEST_F(AutoexecRelink, AFolderThatTakesNoLinkKeepsItsCopy) {
  const fs::path installed = Drive / "SORELT30";
  InstallOlderCopy(installed);
  const std::map<std::string, std::string> before = Snapshot(Drive);
  // The snapshot is taken and the copy installed before this, as no file can be made in the folder
  // afterwards. The attribute is lifted at the end of the test body, also when the test is
  // skipped.
  TImmutableFolder closed(installed);
  if (!closed.IsSet()) GTEST_SKIP() << "the immutable attribute needs root and a file system that has it";
  const THostRun r = Wrapper({"--relink"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("\"C:\\SORELT30\\Sorelt30.exe\" stays a copy: its folder's file system holds no "
                       "symbolic links"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(Snapshot(Drive), before);
}

TEST_F(AutoexecRelink, ThePackagesSetupLeavesALinkAndASourceInstallACopy) {
  const fs::path installed = Drive / "SORELT30";
  const fs::path sourceWrapper = SORELT_BINARY_DIR "/tools/sorelt30-setup";
  // The order matters: the second round overwrites the package's wrapper in the prefix, and the
  // --relink after the loop relies on finding the source install's wrapper there.
  for (const bool packaged : {true, false}) {
    SCOPED_TRACE(packaged ? "the package's sorelt30-setup" : "a source install's");
    fs::remove_all(Drive);
    fs::create_directories(Drive);
    if (!packaged)
      fs::copy_file(sourceWrapper, Prefix / "bin/sorelt30-setup", fs::copy_options::overwrite_existing);
    auto s = StartInstalled({(Prefix / "bin/sorelt30-setup").string()});
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    // The keys for the menu are sent once the title has gone, so that they do not reach the title
    // box.
    ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
    ASSERT_TRUE(s->Send("\x1bi"));
    ASSERT_TRUE(s->WaitForText("Installation Menu")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    ASSERT_TRUE(s->WaitForText("Setup is about to add")) << s->ScreenText();
    ASSERT_TRUE(s->Send("a"));
    ASSERT_TRUE(s->WaitForText("Autoexec.bat Doesn't Exist.")) << s->ScreenText();
    ASSERT_TRUE(s->Send("\r"));
    ASSERT_TRUE(s->WaitForText("Installation Complete.")) << s->ScreenText();
    ASSERT_TRUE(Gone(*s, "Installation Complete."));
    ASSERT_TRUE(s->Send("\x1bx"));
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
    EXPECT_EQ(fs::is_symlink(installed / "Sorelt30.exe"), packaged);
    // ReadFile follows a link, so this holds in both rounds: through the link for the package,
    // from the copy for a source install.
    EXPECT_EQ(ReadFile(installed / "Sorelt30.exe"), ReadFile(Packaged));
    // The whole output is searched and not the screen, and the message must be absent in the
    // source round.
    EXPECT_EQ(s->Output().find("is now a link to") != std::string::npos, packaged) << s->Output();
    EXPECT_EQ(ReadFile(installed / "Sorelt30.ini"), StartIni);
  }
  const THostRun r = Wrapper({"--relink"});
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("an installation from source keeps its copies"), std::string::npos) << r.Err;
  EXPECT_FALSE(fs::is_symlink(installed / "Sorelt30.exe"));
}

TEST_F(AutoexecRelink, ALoginWhoseLinkLeadsNowhereShowsNothing) {
  InstallOlderCopy(Drive / "SORELT30");
  WriteFile(Drive / "AutoExec.bat", "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n");
  ASSERT_EQ(Wrapper({"--relink"}).Status, 0);
  // The package removed: its program is gone, the user's drive stays.
  fs::remove(Packaged);
  // Packaged lies in the prefix and not on the drive, and the link is recorded by its target's
  // name, so the snapshot can be taken with the program already gone.
  const std::map<std::string, std::string> before = Snapshot(Drive);
  auto s = StartInstalled({(Prefix / "bin/sorelt30-autoexec").string(), "--once", "--quiet"});
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  // Output is everything the session sent, so even a control sequence that leaves the screen blank
  // would fail this.
  EXPECT_EQ(s->Output(), "");
  EXPECT_EQ(Snapshot(Drive), before);
}

#else

// Without the two programs the name still appears in the test list, as skipped, and does not
// silently vanish.
TEST(AutoexecRelink, RelinkMakesTheStartLinesCopyALinkAndKeepsTheRestOfTheInstallation) {
  GTEST_SKIP() << "needs the setup and Sorelt30 targets";
}

#endif

}  // namespace
