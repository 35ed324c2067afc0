// A file that is a symbolic link is written through the link: the link stays, and
// the file it leads to gets the new content, as reading follows it.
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

TEST(DosLinks, ReplacingALinkedFileWritesTheFileItLeadsTo) {
  dos_test::TTempDrives drives("CD");
  drives.WriteFile('C', "Kept/Sorelt30.ini", "old");
  drives.WriteFile('D', "Other/Color.Pal", "old");
  const fs::path outside = drives.Base() / "outside.ini";
  std::ofstream(outside, std::ios::binary) << "old";
  drives.MakeDir('C', "SORELT30");
  // To is the text stored in the link, Target the file at the end of the chain. They differ for
  // the relative link, which counts from its own folder, c/SORELT30, two levels up and into d, and
  // for the link to a link, which passes through the first case's link.
  const struct {
    const char* Label;
    const char* Link;  // below C:\SORELT30
    fs::path To;       // where the link leads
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
  // A mode that a newly created file would hardly get by itself, so finding it at the end shows it
  // was carried over.
  chmod(drives.HostPath('C', "Kept/Sorelt30.ini").c_str(), 0640);

  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const fs::path link = drives.HostPath('C', std::string("SORELT30/") + c.Link);
    const std::string content = std::string("new ") + c.Label;
    ASSERT_EQ(dos::ReplaceFile(std::string("C:\\SORELT30\\") + c.Link, content), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.To);
    // Checked within the loop, because the first and last cases share a target and the last one
    // overwrites what the first wrote.
    EXPECT_EQ(ReadFile(c.Target), content);
    // Nothing left beside the link or the file.
    for (const fs::path& dir : {link.parent_path(), c.Target.parent_path()})
      for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
  }
  struct stat st;
  ASSERT_EQ(stat(drives.HostPath('C', "Kept/Sorelt30.ini").c_str(), &st), 0);
  // By now the file has been replaced twice, directly and through the chain. The mask drops the
  // file type and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file's permissions are its own";

  // The text file layer writes a settings file the same way.
  dos::TTextFile t;
  // The name differs in case from the link on the disk, so the lookup has to find the link first
  // and then follow it.
  ASSERT_EQ(t.Replace("C:\\SORELT30\\SORELT30.INI"), 0);
  ASSERT_EQ(t.WriteLn("verse line = 0000000001"), 0);
  ASSERT_EQ(t.Close(), 0);
  EXPECT_TRUE(fs::is_symlink(drives.HostPath('C', "SORELT30/Sorelt30.ini")));
  // WriteLn ends the line with CR LF, as DOS text files do.
  EXPECT_EQ(drives.ReadFile('C', "Kept/Sorelt30.ini"), "verse line = 0000000001\r\n");
}

TEST(DosLinks, ALinkThatLeadsNowhereOrInACircleIsRefused) {
  dos_test::TTempDrives drives("C");
  fs::create_symlink(drives.Base() / "missing.ini", drives.HostPath('C', "Dangling.ini"));
  // LoopA and LoopB lead to each other, so following either never reaches a file.
  fs::create_symlink(drives.HostPath('C', "LoopB"), drives.HostPath('C', "LoopA"));
  fs::create_symlink(drives.HostPath('C', "LoopA"), drives.HostPath('C', "LoopB"));
  for (const char* name : {"C:\\Dangling.ini", "C:\\LoopA"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dos::ReplaceFile(name, "x"), dos::deAccessDenied);
    dos::TFile f;
    EXPECT_EQ(f.Rewrite(name), dos::deAccessDenied);
  }
  // A plain host open that may create files would follow the dangling link and make its target, so
  // the refusal must come before that.
  EXPECT_FALSE(fs::exists(drives.Base() / "missing.ini"));
  // The refused calls must not have put a regular file in the link's place.
  EXPECT_TRUE(fs::is_symlink(drives.HostPath('C', "LoopA")));
}

}  // namespace
