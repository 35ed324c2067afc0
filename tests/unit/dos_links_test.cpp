// A file that is a symbolic link is written through the link: the link stays, and
// the file it leads to gets the new content, as reading follows it. A copy replaces
// the link itself instead, and never writes what it leads to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dos/errors.h"
#include "dos/file.h"
#include "dos/textfile.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// Every link is made before the first write, and two of the cases end at the same file,
// Kept/Sorelt30.ini, one directly and one through the other's link.
TEST(DosLinks, ReplacingALinkedFileWritesTheFileItLeadsTo) {
  dos_test::TTempDrives drives("CD");
  drives.WriteFile('C', "Kept/Sorelt30.ini", "old");
  drives.WriteFile('D', "Other/Color.Pal", "old");
  const fs::path outside = drives.Base() / "outside.ini";
  std::ofstream(outside, std::ios::binary) << "old";
  drives.MakeDir('C', "SORELT30");
  const struct {
    const char* Label;
    const char* Link;  // below C:\SORELT30
    // A relative target is resolved from the link's own folder: from SORELT30, the first ".."
    // reaches the C drive's folder and the second the base folder that holds d.
    fs::path To;       // where the link leads
    // Differs from To only where the path needs resolving: the chained link names another link,
    // while the content must arrive in the plain file at the end.
    fs::path Target;   // the file that gets the content
  } cases[] = {
      {"on the same drive", "Sorelt30.ini", drives.HostPath('C', "Kept/Sorelt30.ini"),
       drives.HostPath('C', "Kept/Sorelt30.ini")},
      {"relative, on another drive", "Color.Pal", "../../d/Other/Color.Pal",
       drives.HostPath('D', "Other/Color.Pal")},
      {"outside every drive", "Outside.ini", outside, outside},
      {"a link to a link", "Chain.ini", drives.HostPath('C', "SORELT30/Sorelt30.ini"),
       drives.HostPath('C', "Kept/Sorelt30.ini")},
  };
  for (const auto& c : cases)
    fs::create_symlink(c.To, drives.HostPath('C', std::string("SORELT30/") + c.Link));
  // A file newly made under a umask of 022 would get 0644, so finding 0640 at the end shows that
  // the mode was carried over from the replaced file.
  chmod(drives.HostPath('C', "Kept/Sorelt30.ini").c_str(), 0640);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const fs::path link = drives.HostPath('C', std::string("SORELT30/") + c.Link);
    // The label makes each write distinct: Kept/Sorelt30.ini holds "new on the same drive" after
    // the first case and "new a link to a link" after the last, so a write that went astray can't
    // pass on older content.
    const std::string content = std::string("new ") + c.Label;
    ASSERT_EQ(dos::ReplaceFile(std::string("C:\\SORELT30\\") + c.Link, content), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    // The link's stored text is compared, not just where it ends, so a link rewritten to its
    // resolved path would fail here.
    EXPECT_EQ(fs::read_symlink(link), c.To);
    EXPECT_EQ(ReadFile(c.Target), content);
    // Nothing left beside the link or the file.
    for (const fs::path& dir : {link.parent_path(), c.Target.parent_path()})
      for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
  }
  // By now this file has been replaced twice, through the direct link and through the chain. The
  // mask 07777 drops the file type bits that st_mode also carries.
  struct stat st;
  ASSERT_EQ(stat(drives.HostPath('C', "Kept/Sorelt30.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file's permissions are its own";

  // The text file layer writes a settings file the same way.
  dos::TTextFile t;
  // The name is in capitals while the disk has Sorelt30.ini, so the lookup must ignore case and
  // still go through the link. WriteLn ends the line with CR LF, which the comparison below
  // includes.
  ASSERT_EQ(t.Replace("C:\\SORELT30\\SORELT30.INI"), 0);
  ASSERT_EQ(t.WriteLn("verse line = 0000000001"), 0);
  ASSERT_EQ(t.Close(), 0);
  EXPECT_TRUE(fs::is_symlink(drives.HostPath('C', "SORELT30/Sorelt30.ini")));
  EXPECT_EQ(drives.ReadFile('C', "Kept/Sorelt30.ini"), "verse line = 0000000001\r\n");
}

TEST(DosLinks, ALinkThatLeadsNowhereOrInACircleIsRefused) {
  dos_test::TTempDrives drives("C");
  fs::create_symlink(drives.Base() / "missing.ini", drives.HostPath('C', "Dangling.ini"));
  // A symbolic link may be made before its target exists, which is what lets LoopA name LoopB
  // first and so close the circle.
  fs::create_symlink(drives.HostPath('C', "LoopB"), drives.HostPath('C', "LoopA"));
  fs::create_symlink(drives.HostPath('C', "LoopA"), drives.HostPath('C', "LoopB"));
  for (const char* name : {"C:\\Dangling.ini", "C:\\LoopA"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos::ReplaceFile(name, "x"), dos::deAccessDenied);
    dos::TFile f;
    EXPECT_EQ(f.Rewrite(name), dos::deAccessDenied);
  }
  // Opening a dangling link with plain creation would make the file it names, so its absence shows
  // that both refusals came without creating anything.
  EXPECT_FALSE(fs::exists(drives.Base() / "missing.ini"));
  EXPECT_TRUE(fs::is_symlink(drives.HostPath('C', "LoopA")));
}

TEST(DosLinks, ACopyOntoALinkReplacesTheLinkAndLeavesWhatItLeadsTo) {
  dos_test::TTempDrives drives("C");
  const fs::path packaged = drives.Base() / "packaged";
  fs::create_directories(packaged / "Folder");
  WriteFile(packaged / "Sorelt30.ex_", "packaged program");
  WriteFile(packaged / "Help.hlp", "packaged help");
  chmod((packaged / "Sorelt30.ex_").c_str(), 0755);
  drives.MakeDir('C', "SORELT30");
  // The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs
  // to the whole process, and files made in between would get wider permissions.
  const mode_t mask = umask(0);
  umask(mask);
  const struct {
    const char* Label;
    const char* DosName;   // below C:\SORELT30, named in another case
    const char* HostName;  // the link's name on disk
    fs::path To;           // where the link leads
    // The umask is still to be taken off: under 022, 0777 gives 0755 for the .EXE name and 0666
    // gives 0644 for the others.
    mode_t Mode;           // the new file's, as any new file of its name
  } cases[] = {
      {"the packaged program", "SORELT30.EXE", "Sorelt30.exe", packaged / "Sorelt30.ex_", 0777},
      {"a relative link", "help.hlp", "Help.hlp", "../../packaged/Help.hlp", 0666},
      {"a link that leads nowhere", "Sorelt30.dat", "Sorelt30.dat", drives.Base() / "gone/Sorelt30.dat",
       0666},
      {"a link to a folder", "Color.Pal", "Color.Pal", packaged / "Folder", 0666},
      {"a link in a circle", "LOOP.HLP", "Loop.hlp", drives.HostPath('C', "SORELT30/Loop.hlp"), 0666},
  };
  for (const auto& c : cases)
    fs::create_symlink(c.To, drives.HostPath('C', std::string("SORELT30/") + c.HostName));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string content = std::string("copied over ") + c.Label;
    dos::TFile f;
    // ReplaceLink makes the link itself the thing replaced, so its target is not resolved, and
    // even the dangling and circular links that a write through the link refuses are accepted
    // here.
    ASSERT_EQ(f.Replace(std::string("C:\\SORELT30\\") + c.DosName, dos::TClosedFolder::Refuse,
                        dos::TOnLink::ReplaceLink),
              dos::deOk);
    ASSERT_EQ(f.BlockWrite(content.data(), content.size()), content.size());
    // The file must be closed before the checks, because a replacement destroyed without Close
    // leaves the old link standing.
    ASSERT_EQ(f.Close(), dos::deOk);
    // The path uses the spelling on disk, so a copy to SORELT30.EXE must have taken over the entry
    // Sorelt30.exe rather than added a second one.
    const fs::path p = drives.HostPath('C', std::string("SORELT30/") + c.HostName);
    EXPECT_FALSE(fs::is_symlink(p));
    EXPECT_EQ(ReadFile(p), content);
    struct stat st;
    // lstat looks at the entry itself; stat would follow a link that was still there and report
    // the mode of its target.
    ASSERT_EQ(lstat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.Mode & ~mask);
  }
  EXPECT_EQ(ReadFile(packaged / "Sorelt30.ex_"), "packaged program");
  EXPECT_EQ(ReadFile(packaged / "Help.hlp"), "packaged help");
  EXPECT_TRUE(fs::is_empty(packaged / "Folder"));
  EXPECT_FALSE(fs::exists(drives.Base() / "gone"));
  struct stat st;
  ASSERT_EQ(stat((packaged / "Sorelt30.ex_").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // With a start position of 0, rfind matches only at the beginning of the name, so this rejects
  // temporary files left beside the link targets.
  for (const auto& e : fs::directory_iterator(packaged))
    EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
}

TEST(DosLinks, ACopyAbandonedBeforeItsEndLeavesTheLinkAsItWas) {
  dos_test::TTempDrives drives("C");
  const fs::path program = drives.Base() / "Sorelt30.ex_";
  WriteFile(program, "packaged program");
  drives.MakeDir('C', "SORELT30");
  const fs::path link = drives.HostPath('C', "SORELT30/Sorelt30.exe");
  fs::create_symlink(program, link);
  {
    dos::TFile f;
    ASSERT_EQ(f.Replace("C:\\SORELT30\\Sorelt30.exe", dos::TClosedFolder::Refuse, dos::TOnLink::ReplaceLink),
              dos::deOk);
    // Four bytes are written and the object goes out of scope without Close, which abandons the
    // replacement.
    f.BlockWrite("half", 4);
  }
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), program);
  EXPECT_EQ(ReadFile(program), "packaged program");
  // Exactly one entry, the link, may remain, so the half-written temporary file must be gone
  // whatever its name.
  EXPECT_EQ(std::distance(fs::directory_iterator(link.parent_path()), fs::directory_iterator()), 1);
}

// Covers both things that can hold the name, a plain file and a link leading elsewhere, each
// addressed in a different case from the one on disk.
TEST(DosLinks, ALinkPutInAFilesPlaceTakesItsNameAtOnce) {
  dos_test::TTempDrives drives("C");
  const fs::path program = drives.Base() / "Sorelt30.ex_";
  WriteFile(program, "packaged program");
  drives.WriteFile('C', "SORELT30/Sorelt30.exe", "an older copy");
  fs::create_symlink(drives.Base() / "elsewhere", drives.HostPath('C', "SORELT30/Other.exe"));
  for (const char* name : {"C:\\SORELT30\\SORELT30.EXE", "C:\\SORELT30\\other.exe"}) {
    SCOPED_TRACE(name);
    // Starts at -1 so that the 0 checked below must have been stored by the call; the failing call
    // further down starts at 0 for the same reason.
    int error = -1;
    EXPECT_EQ(dos::LinkInPlace(name, program.string(), error), dos::TLinkOutcome::Linked);
    EXPECT_EQ(error, 0);
  }
  for (const char* name : {"Sorelt30.exe", "Other.exe"})
    EXPECT_EQ(fs::read_symlink(drives.HostPath('C', std::string("SORELT30/") + name)), program) << name;
  // Two names went in and two must remain: neither a temporary entry nor a second spelling of a
  // name.
  EXPECT_EQ(std::distance(fs::directory_iterator(drives.HostPath('C', "SORELT30")), fs::directory_iterator()),
            2);
  EXPECT_EQ(ReadFile(program), "packaged program");
  int error = 0;
  EXPECT_EQ(dos::LinkInPlace("C:\\MISSING\\SORELT30.EXE", program.string(), error),
            dos::TLinkOutcome::Failed);
  EXPECT_NE(error, 0);
}

}  // namespace
