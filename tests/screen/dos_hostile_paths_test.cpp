// dos/ and the installer against hostile paths and typed text: a DOS path never reaches
// outside its drive's folder, whatever it holds; nothing is ever created through a
// link that leads nowhere; typed text is data, never a command, and what runs a
// start line hands nothing to a shell; an installation writes its directory and the
// start-up file and nothing else, wherever its typed directory points.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/exec.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/textfile.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "support/app_fixture.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace fs = std::filesystem;

namespace {

bool Inside(const std::string& host, const fs::path& root) {
  const std::string r = root.string();
  return host == r || host.rfind(r + "/", 0) == 0;
}

// Every entry below a folder, files with their content.
std::map<std::string, std::string> Tree(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_symlink()) {
      all[name] = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_directory()) {
      all[name + "/"] = "";
    } else {
      all[name] = ReadFile(e.path());
    }
  }
  return all;
}

// The installation runs whole on the memory terminal.
class PathConfinement : public TScreenTest {};

const std::vector<std::string> HostilePaths = {
    "..\\..\\..\\..\\etc\\passwd",
    "C:\\..\\..\\..\\OUT",
    "C:..\\..\\OUT",
    "\\..\\..\\OUT",
    "DEEP\\..\\..\\..\\..\\OUT",
    "..\\../..//OUT",
    "C:/../OUT",
    ".\\..\\.\\..\\OUT",
    "...\\OUT",
    "C:\\DEEP\\LEVEL\\..\\..\\..\\..\\..\\..\\OUT",
    "..\\\\..\\\\OUT",
};

TEST_F(PathConfinement, DosPathsWithDotDotNeverResolveOutsideTheDrivesFolder) {
  dos_test::TTempDrives drives("CD");
  drives.MakeDir('C', "DEEP/LEVEL/DOWN");
  ASSERT_EQ(dos::ChDir("C:\\DEEP\\LEVEL\\DOWN"), 0);
  for (const std::string& p : HostilePaths) {
    SCOPED_TRACE(p);
    dos::TResolvedPath r;
    const int e = dos::ResolvePath(p, r);
    if (e == dos::deOk) {
      EXPECT_TRUE(Inside(r.HostPath, drives.Root(r.Drive))) << r.HostPath;
      EXPECT_EQ(r.HostPath.find("/.."), std::string::npos) << r.HostPath;
    }
  }
}

TEST_F(PathConfinement, FilesAndDirectoriesCreatedByHostilePathsStayOnTheirDrive) {
  dos_test::TTempDrives drives("CD");
  drives.MakeDir('C', "DEEP/LEVEL/DOWN");
  ASSERT_EQ(dos::ChDir("C:\\DEEP\\LEVEL\\DOWN"), 0);
  for (const std::string& p : HostilePaths) {
    SCOPED_TRACE(p);
    // Every way of writing: a file made, replaced, appended to, a directory made.
    dos::TFile f;
    if (f.Rewrite(p) == dos::deOk) f.Close();
    dos::ReplaceFile(p + "R", "r");
    dos::TTextFile t;
    if (t.Rewrite(p + "T") == dos::deOk) t.Close();
    if (t.Append(p + "T") == dos::deOk) {
      t.WriteLn("x");
      t.Close();
    }
    dos::MkDir(p + "M");
  }
  // Whatever was made stands below drive C's folder.
  for (const auto& [name, content] : Tree(drives.Base()))
    EXPECT_TRUE(name.rfind("c/", 0) == 0 || name == "c/" || name == "d/") << name;
  EXPECT_TRUE(drives.Exists('C', "OUT"));
  EXPECT_FALSE(fs::exists(drives.Base().parent_path() / "OUT"));
  EXPECT_FALSE(fs::exists("/etc/passwdR"));
}

TEST_F(PathConfinement, NothingIsCreatedThroughALinkThatLeadsOutOfTheDrive) {
  dos_test::TTempDrives drives("C");
  const fs::path target = drives.Base() / "outside";
  fs::create_symlink(target, drives.HostPath('C', "LINK.TXT"));
  dos::TFile f;
  EXPECT_EQ(f.Rewrite("C:\\LINK.TXT"), dos::deAccessDenied);
  EXPECT_EQ(dos::ReplaceFile("C:\\LINK.TXT", "x"), dos::deAccessDenied);
  dos::TTextFile t;
  EXPECT_EQ(t.Rewrite("C:\\link.txt"), dos::deAccessDenied);
  EXPECT_NE(dos::MkDir("C:\\LINK.TXT"), dos::deOk);
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::is_symlink(drives.HostPath('C', "LINK.TXT")));
}

TEST_F(PathConfinement, WhatRunsAStartLineHandsNeitherItsProgramNorItsArgumentsToAShell) {
  dos_test::TTempDrives drives("C");
  std::string touch;
  for (const char* p : {"/usr/bin/touch", "/bin/touch"})
    if (fs::exists(p)) touch = p;
  if (touch.empty()) GTEST_SKIP() << "no touch program on this host";
  fs::copy_file(touch, drives.HostPath('C', "TOUCH.EXE"));
  // A program file of shell text: a shell would run it, the exec of a program does not.
  drives.WriteFile('C', "SCRIPT.EXE", "touch SHELL_RAN\n");
  fs::permissions(drives.HostPath('C', "SCRIPT.EXE"), fs::perms::owner_all);
  ASSERT_EQ(dos::ChDir("C:\\"), 0);
  int code = -1;
  EXPECT_NE(dos::Exec("C:\\SCRIPT.EXE", {}, code), dos::deOk);
  EXPECT_FALSE(drives.Exists('C', "SHELL_RAN"));
  // Arguments that a shell would expand reach the program as they were written.
  const std::vector<std::string> args = {"$(touch SUBST)", ";touch SEMI", "`touch BACK`",
                                         "a&&b",           "$HOME",       "*"};
  ASSERT_EQ(dos::Exec("C:\\TOUCH", args, code), dos::deOk);
  EXPECT_EQ(code, 0);
  for (const std::string& a : args) EXPECT_TRUE(drives.Exists('C', a)) << a;
  for (const char* made : {"SUBST", "SEMI", "BACK", "b", "SHELL_RAN"})
    EXPECT_FALSE(drives.Exists('C', made)) << made;
}

std::int64_t PlentyFree(const std::string&) { return 10'000'000; }
void NoWait(unsigned) {}

TEST_F(PathConfinement, InstallationWritesOnlyItsDirectoryAndTheStartupFileWhateverIsTyped) {
  const char* const sources[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"};
  const char* const installed[] = {"Sorelt30.dat", "Sorelt30.exe", "Color.Pal", "Help.hlp", "Sorelt30.ini"};
  const struct {
    const char* Typed;
    const char* LandsIn;              // the folder below drive C's that receives the files, "" for none
    std::vector<std::string> Levels;  // further folders made on the way there
  } cases[] = {
      {"SORELT30", "SORELT30", {}},
      {"..\\..\\OUTSIDE", "OUTSIDE", {}},
      {"SORELT30\\..\\..\\..\\OUTSIDE", "OUTSIDE", {"c/SORELT30/"}},
      {"A/../../../B", "B", {"c/A/"}},
      {"..", ".", {}},  // ".." never climbs above the root: the root it is
      {"$(touch${IFS}PWNED);`touch${IFS}PWNED`&PWNED", "$(touch${IFS}PWNED);`touch${IFS}PWNED`&PWNED", {}},
      {"\\..\\OUTSIDE", "", {}},  // a leading separator: refused
      {"C:\\OUTSIDE", "", {}},    // a drive inside the directory: not a name
      {"OUT>SIDE", "", {}},       // not a DOS name
      {"OUT SIDE", "", {}},       // a blank: no start line could run it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    dos_test::TTempDrives drives("SCD");
    for (const char* s : sources) drives.WriteFile('S', s, std::string("content of ") + s);
    drives.WriteFile('C', "AutoExec.bat", "PATH C:\\DOS\r\n");
    drives.WriteFile('D', "KEEP.TXT", "kept");
    dos::SetDiskFreeQuery(PlentyFree);
    SetInstallWait(NoWait);
    const auto before = Tree(drives.Base());

    TMemoryTerminal* term = Install(80, 25);
    term->PushKey(kbEsc);
    TSetupApp app;
    term->PushKey(kbTab);  // to the directory, whose text the first key replaces
    term->PushText(c.Typed);
    term->PushKey(kbEnter);
    const bool lands = c.LandsIn[0] != 0;
    if (lands) term->PushKey(kbAltA);  // add the start line
    else term->PushKey(kbEnter);       // close the error box
    app.Install();
    EXPECT_TRUE(term->ScriptEmpty());
    app.Done();
    SetInstallWait(nullptr);

    // Compared with before: only the target folder and the start-up file differ.
    auto after = Tree(drives.Base());
    std::vector<std::string> changed;
    for (const auto& [name, content] : after)
      if (!before.count(name) || before.at(name) != content) changed.push_back(name);
    for (const auto& [name, content] : before)
      if (!after.count(name)) changed.push_back("gone: " + name);
    std::vector<std::string> expected;
    if (lands) {
      const std::string dir = c.LandsIn == std::string(".") ? "c" : std::string("c/") + c.LandsIn;
      expected = c.Levels;
      expected.push_back("c/AutoExec.bat");
      if (dir != "c") expected.push_back(dir + "/");
      for (const char* f : installed) expected.push_back(dir + "/" + f);
    }
    std::sort(changed.begin(), changed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    if (lands) {
      // The start line names the directory as typed, upper-cased: written as data.
      std::string line = std::string("C:\\") + c.Typed + "\\Sorelt30.exe \\" + c.Typed;
      for (char& ch : line)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
      EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "PATH C:\\DOS\r\n" + line + "\r\n");
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(drives.ReadFile('C', std::string(c.LandsIn) + "/" + installed[i]),
                  std::string("content of ") + sources[i]);
    }
    EXPECT_FALSE(fs::exists("PWNED"));
    EXPECT_FALSE(fs::exists(drives.Base().parent_path() / "OUTSIDE"));
  }
}

}  // namespace
