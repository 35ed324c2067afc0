// The build tools' outputs when the disk cannot take them: each tool reports the
// failed write with a message and a non-zero exit, and the previous output stays as
// it was, with nothing left beside it. A file-size limit makes the writes come up
// short, as a full disk does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/special_files.h"
#include "support/test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct TRun {
  int ExitCode = -1;  // -1 when a signal ended it
  int Signal = 0;
  std::string Stderr;
};

// Runs a tool with SIGXFSZ at its default action, as a shell gives it, and the
// test's file-size limit. Its messages come through a pipe, which no file-size limit
// shortens. `env` changes the environment: "NAME=value" sets, "NAME" removes.
TRun RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
  int err[2];
  if (pipe(err) != 0) return {};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&files, err[1], 2);
  posix_spawn_file_actions_addclose(&files, err[0]);
  posix_spawn_file_actions_addclose(&files, err[1]);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    if (std::none_of(env.begin(), env.end(),
                     [&](const std::string& change) { return change.substr(0, change.find('=')) == name; }))
      vars.push_back(var);
  }
  for (const std::string& change : env)
    if (change.find('=') != std::string::npos) vars.push_back(change);
  std::vector<char*> envp;
  for (std::string& var : vars) envp.push_back(var.data());
  envp.push_back(nullptr);
  TRun run;
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, args[0], &files, &attr, args.data(), envp.data()) == 0;
  close(err[1]);
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;)
    run.Stderr.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  if (started) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.Signal = WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  return run;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ToolOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt30-tools-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    fs::create_directory(Dir / "out");
    // The delivered verses as text, so that the data file built from them is large.
    ASSERT_EQ(system((Tool("sorelt-versedata") + " --list " + SORELT_DIST_DIR + "/Sorelt30.dat > " +
                      (Dir / "verses.txt").string())
                         .c_str()),
              0);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  static std::string Tool(const std::string& name) {
    return std::string(SORELT_BINARY_DIR) + "/tools/" + name;
  }

  fs::path Dir;
};

struct TToolCase {
  const char* Name;
  std::vector<std::string> Args;  // after the program; "OUT" stands for the output
  std::string Delivered;          // the delivered file it makes, for comparison
  rlim_t Limit;                   // below the output's size
};

std::vector<TToolCase> Cases(const fs::path& dir) {
  return {
      {"sorelt-versedata", {"--from-text", (dir / "verses.txt").string(), "OUT"}, "Sorelt30.dat", 4096},
      {"sorelt-helpc", {std::string(SORELT_SOURCE_DIR) + "/data/help.txt", "OUT"}, "Help.hlp", 1024},
      {"sorelt-mkpalette", {"OUT"}, "Color.Pal", 64},
  };
}

std::vector<std::string> Argv(const std::string& tool, const TToolCase& c, const fs::path& out) {
  std::vector<std::string> argv = {tool};
  for (const std::string& a : c.Args) argv.push_back(a == "OUT" ? out.string() : a);
  return argv;
}

TEST_F(ToolOutput, FailedWriteIsReportedAndLeavesThePreviousOutput) {
  for (const TToolCase& c : Cases(Dir)) {
    SCOPED_TRACE(c.Name);
    const fs::path out = Dir / "out" / c.Delivered;
    const std::string previous = ReadFile(fs::path(SORELT_DIST_DIR) / c.Delivered);
    ASSERT_GT(previous.size(), c.Limit);
    WriteFile(out, previous);
    TRun run;
    {
      TFileSizeLimit limit(c.Limit);
      run = RunTool(Argv(Tool(c.Name), c, out));
    }
    EXPECT_EQ(run.Signal, 0);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Stderr.find(std::string(c.Name) + ": cannot write "), std::string::npos) << run.Stderr;
    EXPECT_NE(run.Stderr.find(out.string()), std::string::npos) << run.Stderr;
    EXPECT_TRUE(ReadFile(out) == previous) << "the previous output was changed";
    EXPECT_EQ(Names(Dir / "out"), std::vector<std::string>{c.Delivered});
    fs::remove(out);
  }
}

TEST_F(ToolOutput, CompleteWriteReplacesTheOutputAndKeepsItsPermissions) {
  for (const TToolCase& c : Cases(Dir)) {
    SCOPED_TRACE(c.Name);
    const fs::path out = Dir / "out" / c.Delivered;
    // A new output gets the usual permissions, not those of a private temporary file.
    TRun run = RunTool(Argv(Tool(c.Name), c, out));
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(ReadFile(out) == ReadFile(fs::path(SORELT_DIST_DIR) / c.Delivered))
        << "not the delivered file";
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(static_cast<mode_t>(fs::status(out).permissions()), 0666 & ~mask);
    // An existing one is replaced and keeps its own.
    WriteFile(out, "previous");
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    run = RunTool(Argv(Tool(c.Name), c, out));
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(ReadFile(out) == ReadFile(fs::path(SORELT_DIST_DIR) / c.Delivered))
        << "not the delivered file";
    EXPECT_EQ(fs::status(out).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(Dir / "out"), std::vector<std::string>{c.Delivered});
    // Through a link: what it leads to is replaced, the link stays.
    const fs::path link = Dir / "link";
    fs::create_symlink(out, link);
    WriteFile(out, "previous");
    run = RunTool(Argv(Tool(c.Name), c, link));
    ASSERT_EQ(run.ExitCode, 0) << run.Stderr;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(ReadFile(out) == ReadFile(fs::path(SORELT_DIST_DIR) / c.Delivered))
        << "not the delivered file";
    fs::remove(link);
    fs::remove(out);
  }
}

// What stands where a tool's output goes, other than a plain file or nothing.
enum class TPlace { Pipe, NullDevice, FullDevice, LinkToFile, Socket, Directory, BlockDevice, DanglingLink };

struct TPlaceCase {
  TPlace Place;
  const char* Name;
  int ExitCode;
  const char* Message;  // in the failure's message, after the output's name
  bool Refused;         // before anything is written
};

// A tool run onto each kind of entry: a pipe or a character device takes the output
// where it stands; a link to a file has the file replaced; the others are refused
// before anything is written, the entry as it was. Nothing is left beside any of them.
TEST_F(ToolOutput, APipeOrADeviceIsWrittenInPlaceAndWhatHoldsNoFileIsRefused) {
  const std::string help = std::string(SORELT_SOURCE_DIR) + "/data/help.txt";
  WriteFile(Dir / "refs.txt", "John 3:16\nGenesis 1:1\n");
  fs::create_directories(Dir / "home");
  struct TKindToolCase {
    const char* What;
    const char* Tool;
    std::vector<std::string> Args;  // "OUT" the output under test, "OTHER" another output
    const char* Name;               // the output's name
    std::vector<std::string> Env;
    bool Installed = false;  // OUT stands in an installation, beside its settings
  };
  std::vector<TKindToolCase> tools = {
      {"data file",
       "sorelt-versedata",
       {"--from-text", (Dir / "verses.txt").string(), "OUT"},
       "Sorelt30.dat",
       {}},
      {"help file", "sorelt-helpc", {help, "OUT"}, "Help.hlp", {}},
      {"contexts header", "sorelt-helpc", {"--contexts", "OUT", help, "OTHER"}, "help_contexts.h", {}},
      {"palette file", "sorelt-mkpalette", {"OUT"}, "Color.Pal", {}},
  };
#if SORELT_HAVE_SWORD
  // SWORD finds the user's modules under $HOME/.sword; the system's stay as they are.
  tools.push_back({"module's data file",
                   "sorelt-versedata",
                   {"--module", "engWEB2015eb", (Dir / "refs.txt").string(), "OUT"},
                   "verses.dat",
                   {"HOME=" + (Dir / "home").string(), "SWORD_PATH"}});
  tools.push_back({"installation's data file",
                   "sorelt-versedata",
                   {"--module", "engWEB2015eb", (Dir / "refs.txt").string(), "OUT"},
                   "Sorelt30.dat",
                   {"HOME=" + (Dir / "home").string(), "SWORD_PATH"},
                   true});
#endif
  const TPlaceCase places[] = {
      {TPlace::Pipe, "a pipe", 0, nullptr, false},
      {TPlace::NullDevice, "a character device", 0, nullptr, false},
      {TPlace::FullDevice, "a full device", 1, "No space left on device", false},
      {TPlace::LinkToFile, "a link to a file", 0, nullptr, false},
      {TPlace::Socket, "a socket", 1, "it is a socket", true},
      {TPlace::Directory, "a directory", 1, "it is a directory", true},
      {TPlace::BlockDevice, "a block device", 1, "it is a block device", true},
      {TPlace::DanglingLink, "a link that leads nowhere", 1, "it is a link that leads nowhere", true},
  };
  const std::string settings = "verse line = 0000004242\r\n";
  const fs::path out = Dir / "out", real = Dir / "real";
  for (const TKindToolCase& t : tools) {
    // What the tool writes to a plain file.
    fs::remove_all(out);
    fs::create_directory(out);
    auto argv = [&](const fs::path& output) {
      std::vector<std::string> a = {Tool(t.Tool)};
      for (const std::string& arg : t.Args)
        a.push_back(arg == "OUT" ? output.string() : arg == "OTHER" ? (out / "other").string() : arg);
      return a;
    };
    TRun run = RunTool(argv(out / t.Name), t.Env);
    ASSERT_EQ(run.ExitCode, 0) << t.What << ": " << run.Stderr;
    const std::string expected = ReadFile(out / t.Name);
    ASSERT_FALSE(expected.empty()) << t.What;
    for (const TPlaceCase& p : places) {
      SCOPED_TRACE(std::string(t.What) + " onto " + p.Name);
      fs::remove_all(out);
      fs::remove_all(real);
      fs::create_directory(out);
      fs::create_directory(real);
      if (t.Installed) WriteFile(out / "Sorelt30.ini", settings);
      fs::path given = out / t.Name;
      std::optional<special_files::TPipeReader> pipe;
      switch (p.Place) {
        case TPlace::Pipe:
          pipe.emplace(given);
          ASSERT_TRUE(pipe->Ready());
          break;
        case TPlace::NullDevice:
        case TPlace::FullDevice:
        case TPlace::BlockDevice: {
          const auto node = p.Place == TPlace::NullDevice   ? special_files::NullDevice(given)
                            : p.Place == TPlace::FullDevice ? special_files::FullDevice(given)
                                                            : special_files::BlockDevice(given);
          if (!node) {
            // Root without the right to make nodes: the machine's would not be safe.
            std::fprintf(stderr, "skipped %s: no device node that the test may use safely\n", p.Name);
            continue;
          }
          given = *node;
          break;
        }
        case TPlace::LinkToFile:
          WriteFile(real / t.Name, "previous");
          fs::create_symlink(real / t.Name, given);
          break;
        case TPlace::Socket: ASSERT_TRUE(special_files::MakeSocket(given)); break;
        case TPlace::Directory: fs::create_directory(given); break;
        case TPlace::DanglingLink: fs::create_symlink(real / "nowhere", given); break;
      }
      struct stat before {};
      ASSERT_EQ(lstat(given.c_str(), &before), 0);
      const std::vector<std::string> outNames = Names(out), realNames = Names(real);

      run = RunTool(argv(given), t.Env);
      const std::string got = pipe ? pipe->Finish() : std::string();

      EXPECT_EQ(run.Signal, 0);
      EXPECT_EQ(run.ExitCode, p.ExitCode) << run.Stderr;
      if (p.Message != nullptr) {
        EXPECT_NE(run.Stderr.find(std::string(t.Tool) + ": cannot write "), std::string::npos) << run.Stderr;
        EXPECT_NE(run.Stderr.find(given.string()), std::string::npos) << run.Stderr;
        EXPECT_NE(run.Stderr.find(p.Message), std::string::npos) << run.Stderr;
      } else {
        EXPECT_EQ(run.Stderr.find("cannot write"), std::string::npos) << run.Stderr;
      }
      // The entry is what it was: the same type, the same device, still a link.
      struct stat after {};
      ASSERT_EQ(lstat(given.c_str(), &after), 0);
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_rdev, before.st_rdev);
      if (p.Place == TPlace::Pipe) {
        EXPECT_TRUE(got == expected) << got.size() << " bytes came through";
      }
      if (p.Place == TPlace::LinkToFile) {
        EXPECT_TRUE(ReadFile(real / t.Name) == expected) << "not replaced";
      }
      if (p.Place == TPlace::Directory) {
        EXPECT_TRUE(fs::is_empty(given));
      }
      // Nothing made, left or renamed beside it, the other output not written when
      // this one is refused; only a plain data file restarts an installation's rotation.
      std::vector<std::string> outAfter = outNames;
      if (!p.Refused && std::count(t.Args.begin(), t.Args.end(), "OTHER") != 0) outAfter.push_back("other");
      std::sort(outAfter.begin(), outAfter.end());
      EXPECT_EQ(Names(out), outAfter);
      EXPECT_EQ(Names(real), realNames);
      if (t.Installed) {
        EXPECT_EQ(ReadFile(out / "Sorelt30.ini"),
                  p.Place == TPlace::LinkToFile ? "verse line = 0000000000\r\n" : settings);
      }
    }
  }
}

// A pipe whose reader goes away in the middle of the write: the tool says so and
// exits 1, and is not ended by SIGPIPE. The pipe is full before the tool starts, so
// its write waits until the reader has gone.
TEST_F(ToolOutput, APipeWhoseReaderGoesAwayIsAFailedWriteWithAMessage) {
  const fs::path pipe = Dir / "out" / "Sorelt30.dat";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const int filler = open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (write(filler, block.data(), block.size()) > 0) {
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 2, (Dir / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string tool = Tool("sorelt-versedata"), verses = (Dir / "verses.txt").string();
  std::vector<char*> args = {const_cast<char*>(tool.c_str()), const_cast<char*>("--from-text"),
                             const_cast<char*>(verses.c_str()), const_cast<char*>(pipe.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&files);
  // Asleep: in the write to the full pipe, the one call of the tool that can wait here.
  for (int i = 0; i < 1000 && ProcessState(pid) != 'S' && ProcessState(pid) != 'Z'; ++i) usleep(10000);
  close(reader);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(filler);
  EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(ReadFile(Dir / "stderr"),
            "sorelt-versedata: cannot write \"" + pipe.string() + "\": Broken pipe\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace
