/*
 * Exercises the DOS file layer on real host files: a temporary folder stands for drive C:, the
 * tests open files there by DOS paths, and the host side is then read to see what was left.
 * Results come as DOS error numbers, zero for success, from the call itself or through IOResult
 * after a block read or write. Rewrite changes the file as it goes, while Replace keeps the old
 * content until Close, so it matters where a check stands between open, write and close.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/textfile.h"
#include "support/dos_temp_drives.h"
#include "support/shared_folder.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest makes a new fixture object for each test, so a test may overwrite, rename or erase
// these files without changing what the next one finds.
class DosFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Drives.MakeDir('C', "Sorelt30");
    Drives.WriteFile('C', "Sorelt30/Color.Pal", "old content");
    Drives.WriteFile('C', "locked.ini", "locked");
    // A rename over this file would need rights on the folder only, so Replace can refuse it only
    // by looking at the file's own permissions.
    std::filesystem::permissions(Drives.HostPath('C', "locked.ini"), std::filesystem::perms::owner_read);
    // A pipe nobody writes to, and a device that never ends, where files should be.
    mkfifo(Drives.HostPath('C', "pipe.ini").c_str(), 0600);
    // The DOS name is a link here, so the refusal has to go by what the link leads to.
    std::filesystem::create_symlink("/dev/zero", Drives.HostPath('C', "zero.dat"));
  }
  // Gives the host's own spelling of each name, leftovers of a replacement included. The order is
  // whatever the host returns, so a caller that expects several names sorts them first.
  std::vector<std::string> Entries(std::string_view rel) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Drives.HostPath('C', rel)))
      names.push_back(e.path().filename().string());
    return names;
  }
  dos_test::TTempDrives Drives{"C"};
};

// A missing last name is deFileNotFound, but a missing folder, or a character no DOS name may hold
// such as | or *, is dePathNotFound. A folder or the root opened as a file is deAccessDenied.
TEST_F(DosFile, CommonFailuresGiveTheirDosNumbers) {
  enum TOp { Reset, ResetRw, Rewrite, Replace };
  const struct {
    TOp Operation;
    const char* Path;
    int Error;
  } cases[] = {
      {Reset, "C:\\missing.txt", dos::deFileNotFound},
      {Reset, "C:\\NoDir\\x.txt", dos::dePathNotFound},
      {Reset, "C:\\Sorelt30", dos::deAccessDenied},
      {Reset, "C:\\", dos::deAccessDenied},
      {Reset, "Q:\\x.txt", dos::deInvalidDrive},
      {Reset, "C:\\bad|name", dos::dePathNotFound},
      {ResetRw, "C:\\locked.ini", dos::deAccessDenied},
      {Rewrite, "C:\\Sorelt30", dos::deAccessDenied},
      {Rewrite, "C:\\NoDir\\x.txt", dos::dePathNotFound},
      {Rewrite, "C:\\LOCKED.INI", dos::deAccessDenied},
      {Rewrite, "C:\\", dos::deAccessDenied},
      {Rewrite, "C:\\a*.txt", dos::dePathNotFound},
      {Replace, "C:\\locked.ini", dos::deAccessDenied},
      {Replace, "C:\\Sorelt30", dos::deAccessDenied},
      {Replace, "C:\\NoDir\\x.txt", dos::dePathNotFound},
      {Reset, "C:\\pipe.ini", dos::deAccessDenied},
      {Reset, "C:\\zero.dat", dos::deAccessDenied},
      {Rewrite, "C:\\pipe.ini", dos::deAccessDenied},
      {Replace, "C:\\pipe.ini", dos::deAccessDenied},
  };
  for (const auto& c : cases) {
    dos::TFile f;
    // Reset without a mode opens for reading only, so the read-only file is tried with
    // fmReadWrite.
    const int e = c.Operation == Reset     ? f.Reset(c.Path)
                  : c.Operation == ResetRw ? f.Reset(c.Path, dos::fmReadWrite)
                  : c.Operation == Rewrite ? f.Rewrite(c.Path)
                                           : f.Replace(c.Path);
    // The operation is printed as its place in TOp: 0 Reset, 1 ResetRw, 2 Rewrite, 3 Replace.
    EXPECT_EQ(e, c.Error) << c.Path << " (operation " << c.Operation << ")";
    EXPECT_FALSE(f.IsOpen());
  }
  // The refused Rewrite and Replace must fail before anything is cut off, or the content would be
  // gone.
  EXPECT_EQ(Drives.ReadFile('C', "locked.ini"), "locked");
}

// A pipe or a character device where a file should be is written where it stands, as
// DOS wrote to its devices: nothing is made, renamed or changed beside it, and the
// DOS name may be a link to it. A pipe that nobody reads, a socket and a block
// device are refused at once.
TEST_F(DosFile, APipeOrACharacterDeviceIsWrittenWhereItStands) {
  const fs::path null = Drives.HostPath('C', "Sorelt30/null.ini"),
                 full = Drives.HostPath('C', "Sorelt30/full.pal"),
                 block = Drives.HostPath('C', "Sorelt30/block.dat");
  // The table runs as a whole, so one device that cannot be placed skips the pipe and socket rows
  // too.
  if (!special_files::PlaceDevice(special_files::NullDevice(null), null) ||
      !special_files::PlaceDevice(special_files::FullDevice(full), full) ||
      !special_files::PlaceDevice(special_files::BlockDevice(block), block))
    GTEST_SKIP() << "no device node that the test may use safely";
  ASSERT_TRUE(special_files::MakeSocket(Drives.HostPath('C', "Sorelt30/socket.ini")));
  // Has to be ready before the first open, as a pipe without a reader is refused. It stays through
  // the three pipe rows and collects what they write.
  special_files::TPipeReader reader(Drives.HostPath('C', "Sorelt30/read.pal"));
  ASSERT_TRUE(reader.Ready());
  // Taken after the devices, the socket and the pipe are in place, so that a difference at the end
  // can only come from the rows below.
  const std::vector<std::string> before = special_files::EntryStates(Drives.HostPath('C', "Sorelt30"));
  enum TOp { Rewrite, Replace, ReplaceText };
  const struct {
    TOp Operation;
    const char* Path;
    std::string Content;
    int Open;   // the open's result
    // Not looked at where the open fails: the loop goes on to the next row before Close.
    int Close;  // after writing the content
  } cases[] = {
      {Rewrite, "C:\\Sorelt30\\READ.PAL", "rewritten ", dos::deOk, dos::deOk},
      {Replace, "C:\\Sorelt30\\read.pal", "replaced ", dos::deOk, dos::deOk},
      {ReplaceText, "C:\\Sorelt30\\read.pal", "a line", dos::deOk, dos::deOk},
      {Rewrite, "C:\\Sorelt30\\NULL.INI", "settings", dos::deOk, dos::deOk},
      {Replace, "C:\\Sorelt30\\null.ini", "settings", dos::deOk, dos::deOk},
      {ReplaceText, "C:\\Sorelt30\\null.ini", "verse line = 0000000000", dos::deOk, dos::deOk},
      // Nothing goes in: a short write, as on a full disk.
      {Replace, "C:\\Sorelt30\\full.pal", "palette", dos::deOk, dos::deDiskWriteError},
      {Rewrite, "C:\\Sorelt30\\socket.ini", "", dos::deAccessDenied, 0},
      {Replace, "C:\\Sorelt30\\socket.ini", "", dos::deAccessDenied, 0},
      {Rewrite, "C:\\Sorelt30\\block.dat", "", dos::deAccessDenied, 0},
      {Replace, "C:\\Sorelt30\\block.dat", "", dos::deAccessDenied, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    if (c.Operation == ReplaceText) {
      dos::TTextFile t;
      ASSERT_EQ(t.Replace(c.Path, dos::TClosedFolder::WriteInPlace), c.Open);
      EXPECT_EQ(t.WriteLn(c.Content), dos::deOk);
      EXPECT_EQ(t.Close(), c.Close);
      continue;
    }
    dos::TFile f;
    ASSERT_EQ(c.Operation == Rewrite ? f.Rewrite(c.Path) : f.Replace(c.Path), c.Open);
    if (c.Open != dos::deOk) continue;
    // The count is not checked, because the row for full.pal writes nothing and is judged by the
    // result of Close.
    f.BlockWrite(c.Content.data(), c.Content.size());
    EXPECT_EQ(f.Close(), c.Close);
  }
  // The three pipe rows in table order, joined without a gap; the CR LF is what WriteLn adds to "a
  // line".
  EXPECT_EQ(reader.Finish(), "rewritten replaced a line\r\n");
  EXPECT_EQ(special_files::EntryStates(Drives.HostPath('C', "Sorelt30")), before);
}

TEST_F(DosFile, APipeWhoseReaderLeavesIsAFailedWriteNotTheProgramsEnd) {
  const fs::path pipe = Drives.HostPath('C', "Sorelt30/gone.pal");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Without O_NONBLOCK this open would wait for a writer, and the writer comes only later in this
  // same thread.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  dos::TFile f;
  ASSERT_EQ(f.Replace("C:\\Sorelt30\\Gone.pal"), dos::deOk);
  // Only now, after the open: with no reader at that point Replace would have been refused, and
  // the failing write never reached.
  close(reader);
  EXPECT_EQ(f.BlockWrite("palette", 7), 0u);
  EXPECT_EQ(f.IOResult(), dos::deDiskWriteError);
  // IOResult has already handed out the error, yet Close reports it again, so a caller that checks
  // only Close still learns of the lost data.
  EXPECT_EQ(f.Close(), dos::deDiskWriteError);
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  // A write to a pipe without a reader raises SIGPIPE, which ends a process by default. One merely
  // held back would strike once unblocked, so none may be left pending.
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(DosFile, TooManyOpenFilesIsError4) {
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  std::vector<std::unique_ptr<dos::TFile>> files;
  // Copied from the saved limits so that the hard limit stays as it was; lowering that could not
  // be undone by an ordinary user.
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int error = 0;
  // With the soft limit at 64, descriptors run from 0 to 63, so the error must come well before
  // the 80th try. Each file stays in the vector to keep its descriptor in use.
  for (int i = 0; i < 80 && error == 0; ++i) {
    files.push_back(std::make_unique<dos::TFile>());
    error = files.back()->Reset("C:\\Sorelt30\\Color.Pal");
  }
  // Files are closed and the limit is raised before the check, so that a failure can be reported
  // with descriptors to spare.
  files.clear();
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(error, dos::deTooManyOpenFiles);
}

TEST_F(DosFile, CreatingANameThatDiffersOnlyInCaseWritesTheExistingFile) {
  dos::TFile f;
  ASSERT_EQ(f.Rewrite("C:\\SORELT30\\color.pal"), 0);
  // Name gives the spelling found on the host for folder and file, not the one passed in.
  EXPECT_EQ(f.Name(), "C:\\Sorelt30\\Color.Pal");
  EXPECT_EQ(f.BlockWrite("new", 3), 3u);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Entries("Sorelt30"), std::vector<std::string>{"Color.Pal"});
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "new");
}

TEST_F(DosFile, SeekReadAndSize) {
  Drives.WriteFile('C', "ten.bin", "0123456789");
  dos::TFile f;
  ASSERT_EQ(f.Reset("C:\\TEN.BIN"), 0);
  EXPECT_EQ(f.FileSize(), 10);
  char buf[500] = {};
  ASSERT_EQ(f.Seek(4), 0);
  // Ten bytes less the four skipped leave six, though 500 were asked for: a short count at the end
  // is no error.
  EXPECT_EQ(f.BlockRead(buf, sizeof buf), 6u);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(f.Seek(20), 0);  // past the end: no error, nothing to read
  EXPECT_EQ(f.BlockRead(buf, sizeof buf), 0u);
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(f.BlockWrite("x", 1), 0u);  // opened for reading only
  EXPECT_EQ(f.IOResult(), dos::deAccessDenied);
  // Reading IOResult clears it, so the second call gives 0 and a caller must keep the first result
  // if it needs it twice.
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(f.Seek(-1), dos::deSeekError);
}

TEST_F(DosFile, AFileSizeLimitGivesAShortCountNotAnError) {
  dos::TFile f;
  ASSERT_EQ(f.Rewrite("C:\\big.dat"), 0);
  const std::string block(2048, 'b');
  {
    TFileSizeLimit limit(1000);
    // The first block of 2048 is cut at the limit of 1000 and the second finds no room. After
    // Rewrite the short count is the only sign, since IOResult and Close both give 0.
    EXPECT_EQ(f.BlockWrite(block.data(), block.size()), 1000u);
    EXPECT_EQ(f.BlockWrite(block.data(), block.size()), 0u);
    EXPECT_EQ(f.IOResult(), 0);
  }
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(std::filesystem::file_size(Drives.HostPath('C', "big.dat")), 1000u);
}

TEST_F(DosFile, CreatedFilesAreExecutableByTheirExtension) {
  // The two existing files start with the wrong bits, old.exe without execute and was.txt with it,
  // so Rewrite must both set and clear them.
  Drives.WriteFile('C', "old.exe", "MZ");
  std::filesystem::permissions(Drives.HostPath('C', "old.exe"), std::filesystem::perms(0644));
  Drives.WriteFile('C', "was.txt", "t");
  std::filesystem::permissions(Drives.HostPath('C', "was.txt"), std::filesystem::perms(0755));
  // Case does not matter and only the last extension counts: a.exe.txt is a text file, and EXE
  // without a dot has no extension at all.
  const struct {
    const char* Name;
    bool Replace;
    bool Executable;
  } cases[] = {
      {"RUN.EXE", false, true}, {"run.com", false, true},       {"Start.Bat", false, true},
      {"OLD.EXE", false, true}, {"Sorelt30.ex_", false, false}, {"notes.txt", false, false},
      {"EXE", false, false},    {"a.exe.txt", false, false},    {"WAS.TXT", false, false},
      {"new.bat", true, true},  {"new.ini", true, false},
  };
  for (const auto& c : cases) {
    dos::TFile f;
    const std::string path = std::string("C:\\") + c.Name;
    ASSERT_EQ(c.Replace ? f.Replace(path) : f.Rewrite(path), 0) << c.Name;
    ASSERT_EQ(f.Close(), 0);
    dos::TResolvedPath r;
    // The DOS spelling may differ from the host's, as OLD.EXE does from old.exe, so stat needs the
    // resolved host path.
    ASSERT_EQ(dos::ResolvePath(path, r), 0);
    struct stat st {};
    ASSERT_EQ(stat(r.HostPath.c_str(), &st), 0);
    EXPECT_EQ((st.st_mode & S_IXUSR) != 0, c.Executable) << c.Name;
  }
}

TEST_F(DosFile, ReplaceTakesTheOldNameOnlyWhenComplete) {
  dos::TFile f;
  ASSERT_EQ(f.Replace("C:\\sorelt30\\COLOR.PAL"), 0);
  EXPECT_EQ(f.BlockWrite("new", 3), 3u);
  // The new bytes are already written but not yet under this name, so anyone reading before Close
  // gets the old content whole.
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "old content");
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "new");
  EXPECT_EQ(Entries("Sorelt30"), std::vector<std::string>{"Color.Pal"});

  const std::string big(4096, 'x');
  {
    TFileSizeLimit limit(1000);
    // Only 1000 of the 4096 bytes fit. Unlike Rewrite, a replacement reports the short write as an
    // error, and the checks below show the old file kept and no partial one left.
    EXPECT_EQ(dos::ReplaceFile("C:\\Sorelt30\\Color.Pal", big), dos::deDiskWriteError);
  }
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "new");
  EXPECT_EQ(Entries("Sorelt30"), std::vector<std::string>{"Color.Pal"});

  {
    dos::TFile abandoned;
    ASSERT_EQ(abandoned.Replace("C:\\Sorelt30\\Color.Pal"), 0);
    abandoned.BlockWrite("zz", 2);
  }  // destroyed without Close: the old file stays
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "new");
  EXPECT_EQ(dos::ReplaceFile("C:\\Sorelt30\\Fresh.ini", "f"), 0);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Fresh.ini"), "f");
}

TEST_F(DosFile, UnfinishedReplacementsAreRemovedAsOnASignal) {
  // Two replacements in flight, as when a signal ends a copy; a finished one and a
  // plain file are not touched.
  dos::TFile first, second, done;
  ASSERT_EQ(first.Replace("C:\\Sorelt30\\Color.Pal"), 0);
  ASSERT_EQ(second.Replace("C:\\Sorelt30\\Big.dat"), 0);
  ASSERT_EQ(done.Replace("C:\\Sorelt30\\Done.ini"), 0);
  first.BlockWrite("half", 4);
  done.BlockWrite("done", 4);
  ASSERT_EQ(done.Close(), 0);
  // Color.Pal, the finished Done.ini and one working file for each of the two open replacements.
  // Big.dat had no old file, so nothing bears that name yet.
  EXPECT_EQ(Entries("Sorelt30").size(), 4u);
  // Called while first and second are still open, so the removal depends on neither their Close
  // nor their destructors.
  dos::RemoveUnfinishedReplacements();
  auto names = Entries("Sorelt30");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Color.Pal", "Done.ini"}));
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Color.Pal"), "old content");
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Done.ini"), "done");
}

TEST_F(DosFile, EraseAndRename) {
  EXPECT_EQ(dos::Rename("C:\\SORELT30\\color.pal", "C:\\Sorelt30\\Saved.pal"), 0);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30/Saved.pal"), "old content");
  // The target exists as locked.ini. On a host that tells case apart, a plain rename would simply
  // make a second file, so the name must be looked up without regard to case.
  EXPECT_EQ(dos::Rename("C:\\Sorelt30\\Saved.pal", "C:\\LOCKED.ini"), dos::deAccessDenied);
  EXPECT_EQ(dos::Rename("C:\\gone", "C:\\x"), dos::deFileNotFound);
  EXPECT_EQ(dos::Erase("C:\\SORELT30\\SAVED.PAL"), 0);
  EXPECT_FALSE(Drives.Exists('C', "Sorelt30/Saved.pal"));
  EXPECT_EQ(dos::Erase("C:\\SORELT30\\SAVED.PAL"), dos::deFileNotFound);
  EXPECT_EQ(dos::Erase("C:\\Sorelt30"), dos::deAccessDenied);
}

// A shared installation's folder, closed to the user, its files open to all: the
// replacement that may write in place does so, cut to the new length; the others
// are refused as before and leave the file as it was. Nothing new is left there.
TEST(DosFileClosedFolder, WritesInPlaceOnlyWhereAskedAndCutsToTheNewLength) {
  dos_test::TTempDrives drives("C");
  drives.MakeDir('C', "Shared");
  const std::string longer = "a content longer than the old one, " + std::string(5000, 'x');
  const struct {
    const char* Name;
    const char* Old;  // nullptr: no such file
    std::string New;
    dos::TClosedFolder ClosedFolder;
    int Result;
    // Empty.ini also ends as "", so the content alone cannot tell an empty file from a missing
    // one; the list of names below does.
    std::string After;  // "" for no file
  } cases[] = {
      {"Shorter.ini", "the old content, longer", "new", dos::TClosedFolder::WriteInPlace, dos::deOk, "new"},
      {"Longer.pal", "old", longer, dos::TClosedFolder::WriteInPlace, dos::deOk, longer},
      {"Empty.ini", "old", "", dos::TClosedFolder::WriteInPlace, dos::deOk, ""},
      {"Refused.ini", "old", "new", dos::TClosedFolder::Refuse, dos::deAccessDenied, "old"},
      {"Missing.ini", nullptr, "new", dos::TClosedFolder::WriteInPlace, dos::deAccessDenied, ""},
  };
  for (const auto& c : cases) {
    if (c.Old == nullptr) continue;
    drives.WriteFile('C', std::string("Shared/") + c.Name, c.Old);
    shared_folder::OpenToAll(drives.HostPath('C', std::string("Shared/") + c.Name));
  }
  const fs::path folder = drives.HostPath('C', "Shared");
  // Comes after the files are made, since nothing new can be created in the folder once it is
  // closed.
  shared_folder::CloseFolder(drives.Base(), folder);
  // Gives back 0 when each row matches, else the place of the first that does not, counted from 1:
  // 4 would mean Refused.ini. Later rows are then not run.
  const int failed = shared_folder::RunAsUser([&] {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      if (dos::ReplaceFile(std::string("C:\\Shared\\") + c.Name, c.New, c.ClosedFolder) != c.Result)
        return static_cast<int>(i) + 1;
    }
    return 0;
  });
  shared_folder::ReopenFolder(folder);
  EXPECT_EQ(failed, 0) << "the case that gave another result, from 1";
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // Missing.ini is absent: writing in place needs a file that is already there, and the closed
  // folder lets none be made.
  EXPECT_EQ(names, (std::vector<std::string>{"Empty.ini", "Longer.pal", "Refused.ini", "Shorter.ini"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(drives.ReadFile('C', std::string("Shared/") + c.Name), c.After);
  }
}

}  // namespace
