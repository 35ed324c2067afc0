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
#include <filesystem>
#include <string>
#include <vector>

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
// shortens.
TRun RunTool(const std::vector<std::string>& argv) {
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
  TRun run;
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, args[0], &files, &attr, args.data(), environ) == 0;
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

}  // namespace
