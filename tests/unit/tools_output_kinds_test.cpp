// What the build tools make of the name they are to write: a regular file (or none
// yet) is replaced whole, a pipe or a character device is written where it stands,
// and any other entry, or a link that leads nowhere, is refused with what it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/special_files.h"
#include "support/test_files.h"
#include "tool_output/output_file.h"

namespace {

namespace fs = std::filesystem;
using tools::TOutputKind;

TEST(ToolOutputKinds, EachTypeOfEntryHasItsKindAndName) {
  const struct {
    mode_t Type;
    TOutputKind Kind;
    const char* Name;
  } cases[] = {
      {S_IFREG, TOutputKind::File, "a file"},
      {S_IFIFO, TOutputKind::Stream, "a pipe"},
      {S_IFCHR, TOutputKind::Stream, "a character device"},
      {S_IFBLK, TOutputKind::Refused, "a block device"},
      {S_IFSOCK, TOutputKind::Refused, "a socket"},
      {S_IFDIR, TOutputKind::Refused, "a directory"},
      {S_IFLNK, TOutputKind::Refused, "a link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(tools::OutputKindOf(c.Type | 0644), c.Kind);
    EXPECT_EQ(tools::EntryTypeName(c.Type | 0644), c.Name);
  }
}

class ToolOutputTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt30-kinds-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  fs::path Dir;
};

TEST_F(ToolOutputTarget, EntriesOnDiskAreClassifiedWithLinksFollowed) {
  fs::create_directory(Dir / "real");
  WriteFile(Dir / "real/file.dat", "old");
  fs::create_symlink(Dir / "real/file.dat", Dir / "link-to-file");
  fs::create_directory(Dir / "folder");
  fs::create_symlink(Dir / "folder", Dir / "link-to-folder");
  ASSERT_EQ(mkfifo((Dir / "pipe").c_str(), 0600), 0);
  fs::create_symlink(Dir / "pipe", Dir / "link-to-pipe");
  ASSERT_TRUE(special_files::MakeSocket(Dir / "socket"));
  fs::create_symlink(Dir / "nowhere", Dir / "dangling");
  fs::create_symlink(Dir / "dangling", Dir / "to-dangling");
  fs::create_symlink(Dir / "loop", Dir / "loop");
  WriteFile(Dir / "plain", "x");
  const fs::path real = fs::canonical(Dir / "real/file.dat");
  const struct {
    fs::path Given;
    TOutputKind Kind;
    std::string Path;  // where the content goes
    std::string Refusal;
  } cases[] = {
      {Dir / "new.dat", TOutputKind::File, (Dir / "new.dat").string(), ""},
      {Dir / "real/file.dat", TOutputKind::File, real.string(), ""},
      {Dir / "link-to-file", TOutputKind::File, real.string(), ""},
      {Dir / "pipe", TOutputKind::Stream, (Dir / "pipe").string(), ""},
      {Dir / "link-to-pipe", TOutputKind::Stream, (Dir / "link-to-pipe").string(), ""},
      {Dir / "folder", TOutputKind::Refused, "", "it is a directory"},
      {Dir / "link-to-folder", TOutputKind::Refused, "", "it is a directory"},
      {Dir / "socket", TOutputKind::Refused, "", "it is a socket"},
      {Dir / "dangling", TOutputKind::Refused, "", "it is a link that leads nowhere"},
      {Dir / "to-dangling", TOutputKind::Refused, "", "it is a link that leads nowhere"},
      {Dir / "loop", TOutputKind::Refused, "", "it is a loop of links"},
      {Dir / "plain/below", TOutputKind::Refused, "", "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given.string());
    const tools::TOutputTarget target = tools::ClassifyOutput(c.Given.string());
    EXPECT_EQ(target.Kind, c.Kind);
    EXPECT_EQ(target.Refusal, c.Refusal);
    EXPECT_EQ(tools::OutputRefusal(c.Given.string()), c.Refusal);
    if (c.Kind != TOutputKind::Refused) {
      EXPECT_EQ(target.Path, c.Path);
    }
  }
}

TEST_F(ToolOutputTarget, DevicesAreClassifiedByTheirType) {
  // Only looked at: nothing here writes to a device.
  const auto null = special_files::NullDevice(Dir / "null");
  const auto block = special_files::BlockDevice(Dir / "block");
  if (!null || !block) GTEST_SKIP() << "no device node that a test may use safely";
  fs::create_symlink(*null, Dir / "link-to-null");
  EXPECT_EQ(tools::ClassifyOutput(null->string()).Kind, TOutputKind::Stream);
  EXPECT_EQ(tools::ClassifyOutput((Dir / "link-to-null").string()).Kind, TOutputKind::Stream);
  const tools::TOutputTarget target = tools::ClassifyOutput(block->string());
  EXPECT_EQ(target.Kind, TOutputKind::Refused);
  EXPECT_EQ(target.Refusal, "it is a block device");
}

// /dev/stdout and /dev/fd/N lead through a descriptor's link to the open file itself:
// one the shell opened to add to, or one that has no name left. Its content stays and
// the output goes at its end; nothing is made beside the link, which stays a link
// (the machine's /dev/stdout, as root).
TEST_F(ToolOutputTarget, AFileReachedThroughADescriptorGetsTheOutputAtItsEnd) {
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "a file that was removed" : "a file opened to add to");
    fs::create_directory(Dir / "d");
    WriteFile(Dir / "d/log", "kept\n");
    const int fd = open((Dir / "d/log").c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    if (removed) fs::remove(Dir / "d/log");
    fs::create_symlink("/proc/self/fd/" + std::to_string(fd), Dir / "d/stdout");
    fs::create_symlink(Dir / "d/stdout", Dir / "d/to-stdout");
    EXPECT_EQ(tools::ClassifyOutput((Dir / "d/stdout").string()).Kind, TOutputKind::Opened);
    EXPECT_EQ(tools::ReplaceOutputFile((Dir / "d/stdout").string(), "one\n"), "");
    EXPECT_EQ(tools::ReplaceOutputFile((Dir / "d/to-stdout").string(), "two\n"), "");
    char got[64] = {};
    EXPECT_EQ(pread(fd, got, sizeof got - 1, 0), 13);
    EXPECT_STREQ(got, "kept\none\ntwo\n");
    EXPECT_TRUE(fs::is_symlink(Dir / "d/stdout"));
    EXPECT_TRUE(fs::is_symlink(Dir / "d/to-stdout"));
    EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(Dir / "d"), {}).size(), removed ? 2U : 3U);
    close(fd);
    fs::remove_all(Dir / "d");
  }
}

}  // namespace
