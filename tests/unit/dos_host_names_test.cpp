// The host's current directory, whatever its name: one DOS cannot spell is kept by
// its host name, one that no drive holds (or whose path the host cannot tell) as
// the host's own current directory. Relative paths lead into it, and it is entered
// again exactly after a change elsewhere.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/exec.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Moves the test process into a folder and reads the drive table there.
class TCwdGuard {
 public:
  explicit TCwdGuard(const fs::path& dir) : Saved(fs::current_path()) {
    EXPECT_EQ(chdir(dir.c_str()), 0) << dir;
    dos::ResetDrives();
  }
  ~TCwdGuard() {
    EXPECT_EQ(chdir(Saved.c_str()), 0);
    dos::ResetDrives();
  }
  TCwdGuard(const TCwdGuard&) = delete;
  TCwdGuard& operator=(const TCwdGuard&) = delete;

 private:
  fs::path Saved;
};

// The host folder the current DOS directory stands for.
fs::path CurrentHostDir() {
  dos::TResolvedPath r;
  EXPECT_EQ(dos::ResolvePath(".", r), 0);
  EXPECT_TRUE(r.IsDirectory);
  std::error_code ec;
  return fs::canonical(r.HostPath, ec);
}

std::string ReadDos(std::string_view path) {
  dos::TFile f;
  if (f.Reset(path) != 0) return "<not found>";
  std::string bytes(64, '\0');
  bytes.resize(f.BlockRead(bytes.data(), bytes.size()));
  return bytes;
}

// Everything a program does with its start directory: read and write by plain
// names, run a program there, enter a folder below and come back, leave for
// another drive and return.
void CheckStartDirectory(const fs::path& dir, char drive) {
  EXPECT_EQ(dos::GetCurDrive(), drive);
  EXPECT_EQ(CurrentHostDir(), dir);
  EXPECT_EQ(ReadDos("File.txt"), "here");
  EXPECT_EQ(dos::ReplaceFile("New.txt", "made"), 0);
  EXPECT_EQ(ReadFile(dir / "New.txt"), "made");

  int code = -1;
  ASSERT_EQ(dos::Exec("C:\\sh", {"-c", "pwd -P > pwd.txt"}, code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile(dir / "pwd.txt"), dir.string() + "\n");

  std::string spelled;
  ASSERT_EQ(dos::GetDir(0, spelled), 0);
  EXPECT_EQ(spelled[0], drive);
  dos::TSavedDir start;
  ASSERT_EQ(dos::SaveDir(start), 0);
  EXPECT_EQ(start.DosPath, spelled);

  ASSERT_EQ(dos::ChDir("Sub"), 0);
  EXPECT_EQ(CurrentHostDir(), dir / "Sub");
  EXPECT_EQ(ReadDos("Inner.txt"), "inner");
  ASSERT_EQ(dos::ChDir(".."), 0);
  EXPECT_EQ(CurrentHostDir(), dir);

  ASSERT_EQ(dos::ChDir("C:\\"), 0);
  ASSERT_EQ(dos::ChDir(std::string(1, drive) + ":\\"), 0);
  EXPECT_NE(CurrentHostDir(), dir);
  ASSERT_EQ(dos::ChDir("C:"), 0);
  ASSERT_EQ(dos::RestoreDir(start), 0);
  EXPECT_EQ(dos::GetCurDrive(), drive);
  EXPECT_EQ(CurrentHostDir(), dir);
  EXPECT_EQ(ReadDos("File.txt"), "here");

  // The spelling leads back there or nowhere, never to another folder.
  ASSERT_EQ(dos::ChDir("C:\\"), 0);
  if (dos::ChDir(spelled) == 0) {
    EXPECT_EQ(CurrentHostDir(), dir) << spelled;
  }
}

// C:\sh runs the host's shell.
void LinkShell(const dos_test::TTempDrives& drives) {
  fs::create_symlink("/bin/sh", drives.HostPath('C', "sh"));
}

void MakeStartDirectory(const fs::path& dir) {
  fs::create_directories(dir / "Sub");
  std::ofstream(dir / "File.txt", std::ios::binary) << "here";
  std::ofstream(dir / "Sub" / "Inner.txt", std::ios::binary) << "inner";
}

TEST(DosHostNames, AStartDirectoryDosCannotSpellIsKeptByItsHostName) {
  const struct {
    const char* Name;
    bool Spelled;  // DOS spells it as it stands
  } cases[] = {
      {"\xE7\x94\xA8\xE6\x88\xB7", false},  // CJK
      {"verse \xF0\x9F\x98\x80", false},    // emoji and a blank
      {"a*b?c", false},
      {"a:b", false},
      {"q\"<>|", false},
      {"back\\slash", false},
      {"bad \xFF\xFE bytes", false},  // not UTF-8
      {"\xCE\xB2", false},            // Greek beta, a look-alike of CP437's sharp s
      {"with blanks ", true},
      {"trailing.", true},
      {"...", true},
      {"\xC3\x9C"
       "ber",
       true},                            // Über: in code page 437
      {"tab\tnew\nline\x1b[2J", false},  // control characters, a terminal command
  };
  dos_test::TTempDrives drives("C");
  LinkShell(drives);
  MakeStartDirectory(drives.Base() / "\xC3\x9F" / "deeper");  // sharp s, beside the beta
  std::string longest;  // as long as a host name can be, 85 CJK characters
  for (int i = 0; i < 85; ++i) longest += "\xE7\x94\xA8";
  std::vector<std::pair<std::string, bool>> names;
  for (const auto& c : cases) names.emplace_back(c.Name, c.Spelled);
  names.emplace_back(longest, false);
  for (const auto& [name, spelledAsItStands] : names) {
    SCOPED_TRACE(name);
    const fs::path dir = drives.Base() / name / "deeper";
    MakeStartDirectory(dir);
    TCwdGuard cwd(dir);
    CheckStartDirectory(dir, 'Z');
    std::string spelled;
    dos::GetDir(0, spelled);
    EXPECT_EQ(spelled.find('?') == std::string::npos, spelledAsItStands) << spelled;
    for (char ch : spelled)
      EXPECT_GE(static_cast<unsigned char>(ch), 32) << "a control character in " << spelled;
  }
}

TEST(DosHostNames, AFolderOnNoDriveIsTheHostsOwnCurrentDirectory) {
  dos_test::TTempDrives drives("CZ");
  LinkShell(drives);
  const fs::path dir = drives.Base() / "elsewhere";
  MakeStartDirectory(dir);
  TCwdGuard cwd(dir);
  EXPECT_EQ(dos::GetCurDrive(), 'C');
  std::string spelled;
  ASSERT_EQ(dos::GetDir(0, spelled), 0);
  EXPECT_EQ(spelled, "C:\\?");
  // It is the top of what relative paths reach; a rooted path means the drive's root.
  dos::TResolvedPath r;
  ASSERT_EQ(dos::ResolvePath("..\\..\\File.txt", r), 0);
  EXPECT_TRUE(r.Exists);
  ASSERT_EQ(dos::ResolvePath("\\File.txt", r), 0);
  EXPECT_EQ(r.HostPath, drives.HostPath('C', "File.txt").string());
  CheckStartDirectory(dir, 'C');
}

TEST(DosHostNames, AStartDirectoryWhosePathTheHostCannotTellIsStillTheOneUsed) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "File.txt", "drive C's root, not the start directory");
  {
    SCOPED_TRACE("deeper than a host path can be");
    // Made level by level, each relative to the last, as no single path reaches it.
    const std::string level(200, 'L');
    constexpr int kLevels = 24;
    const fs::path saved = fs::current_path();
    ASSERT_EQ(chdir(drives.Base().c_str()), 0);
    for (int i = 0; i < kLevels; ++i) {
      ASSERT_EQ(mkdir(level.c_str(), 0777), 0);
      ASSERT_EQ(chdir(level.c_str()), 0);
    }
    std::ofstream("File.txt", std::ios::binary) << "here";
    dos::ResetDrives();
    EXPECT_EQ(ReadDos("File.txt"), "here");
    std::string spelled;
    dos::GetDir(0, spelled);
    EXPECT_EQ(spelled, "C:\\?");
    dos::TSavedDir start;
    ASSERT_EQ(dos::SaveDir(start), 0);
    ASSERT_EQ(dos::ChDir("C:\\"), 0);
    EXPECT_EQ(ReadDos("File.txt"), "drive C's root, not the start directory");
    ASSERT_EQ(dos::RestoreDir(start), 0);
    EXPECT_EQ(ReadDos("File.txt"), "here");
    // Taken down the same way: the fixture's removal goes by whole paths.
    EXPECT_EQ(unlink("File.txt"), 0);
    for (int i = 0; i < kLevels; ++i) {
      ASSERT_EQ(chdir(".."), 0);
      EXPECT_EQ(rmdir(level.c_str()), 0);
    }
    ASSERT_EQ(chdir(saved.c_str()), 0);
    dos::ResetDrives();
  }
  {
    SCOPED_TRACE("removed while current");
    const fs::path dir = drives.Base() / "gone";
    fs::create_directory(dir);
    TCwdGuard cwd(dir);
    fs::remove(dir);
    dos::ResetDrives();
    EXPECT_EQ(ReadDos("File.txt"), "<not found>");
    dos::TFile f;
    EXPECT_NE(f.Rewrite("New.txt"), 0);
    EXPECT_FALSE(drives.Exists('C', "New.txt"));
    dos::TSavedDir start;
    ASSERT_EQ(dos::SaveDir(start), 0);
    ASSERT_EQ(dos::ChDir("C:\\"), 0);
    EXPECT_EQ(dos::RestoreDir(start), 0);
    EXPECT_EQ(ReadDos("File.txt"), "<not found>");
  }
}

TEST(DosHostNames, AStartDirectoryThatWentAwayCannotBeEnteredAgain) {
  dos_test::TTempDrives drives("C");
  const fs::path dir = drives.Base() / "\xE7\x94\xA8" / "x";
  MakeStartDirectory(dir);
  TCwdGuard cwd(dir);
  dos::TSavedDir start;
  ASSERT_EQ(dos::SaveDir(start), 0);
  ASSERT_EQ(dos::ChDir("C:\\"), 0);
  fs::rename(drives.Base() / "\xE7\x94\xA8", drives.Base() / "moved");
  EXPECT_EQ(dos::RestoreDir(start), dos::dePathNotFound);
  EXPECT_EQ(dos::GetCurDrive(), 'Z');
}

}  // namespace
