// The start-up file update, as setup writes it and as the batch runner reads it.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autoexec/batch.h"
#include "dos/dir.h"
#include "dos/textfile.h"
#include "installer/install_dialog.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "support/app_fixture.h"
#include "support/dos_temp_drives.h"
#include "support/memory_screen.h"
#include "support/test_files.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

// The start-up file update: the confirmation dialogs driven by keys, the bytes of
// "AutoExec.bat" checked afterwards.
namespace {

const std::string StartLine = "C:\\SORELT30\\Sorelt30.exe \\SORELT30";
const std::string Written = "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n";

// Keys: in the first dialog Enter is Don't Add, Alt+A is Add; in the second Enter is
// Continue, Alt+G is Go back; in the missing-file question Enter is OK.
constexpr ushort DontAdd = kbEnter;
constexpr ushort Add = kbAltA;
constexpr ushort Continue = kbEnter;
constexpr ushort GoBack = kbAltG;
constexpr ushort Ok = kbEnter;

struct TStartupCase {
  const char* Name;
  std::optional<std::string> Before;  // nullopt: no start-up file
  std::vector<ushort> Keys;
  std::optional<std::string> After;  // nullopt: still no start-up file
  std::string HostName = "AutoExec.bat";
  std::uint16_t Attr = dos::faArchive;  // set on the file before the update
  std::string Line = StartLine;
};

class InstallerStartupFile : public TScreenTest {
 protected:
  // Runs the update inside a fresh installer; false when the keys did not match the
  // dialogs that came (too few, or some left over).
  bool Run(const std::string& line, char drive, const std::vector<ushort>& keys, bool lowMemory = false) {
    TMemoryTerminal* term = Install(80, 25);
    term->PushKey(kbEsc);  // the About box at start
    TSetupApp app;
    SetLowMemory(lowMemory);
    for (ushort k : keys) term->PushKey(k);
    bool ok = true;
    try {
      UpdateStartupFile(line, drive);
    } catch (const TScriptExhausted&) {
      ok = false;
    }
    SetLowMemory(false);
    ok = ok && term->ScriptEmpty();
    app.Done();
    return ok;
  }
};

TEST_F(InstallerStartupFile, LineIsAddedOnlyWithConsentAndOnlyOnce) {
  const std::string line100 = "C:\\" + std::string(100, 'd') + "\\Sorelt30.exe \\" + std::string(100, 'd');
  std::string upper100 = line100;
  UpperCaseString(upper100);
  const TStartupCase cases[] = {
      {"missing, created", std::nullopt, {Add, Ok}, Written},
      {"missing, creation cancelled", std::nullopt, {Add, kbEsc}, std::nullopt},
      {"Don't Add, Continue", std::nullopt, {DontAdd, Continue}, std::nullopt},
      {"Don't Add, Continue, file kept", "PATH C:\\DOS\r\n", {DontAdd, Continue}, "PATH C:\\DOS\r\n"},
      {"Don't Add, Go back, Add", "PATH C:\\DOS\r\n", {DontAdd, GoBack, Add}, "PATH C:\\DOS\r\n" + Written},
      {"Esc in the first is Don't Add, in the second Go back",
       "PATH C:\\DOS\r\n",
       {kbEsc, kbEsc, Add},
       "PATH C:\\DOS\r\n" + Written},
      {"line already there",
       "@ECHO OFF\r\n" + Written + "PATH C:\\DOS\r\n",
       {Add},
       "@ECHO OFF\r\n" + Written + "PATH C:\\DOS\r\n"},
      {"line there in a file named in capitals",
       "ECHO\r\n" + Written,
       {Add},
       "ECHO\r\n" + Written,
       "AUTOEXEC.BAT"},
      {"lower-case variant does not match",
       "c:\\sorelt30\\sorelt30.exe \\sorelt30\r\n",
       {Add},
       "c:\\sorelt30\\sorelt30.exe \\sorelt30\r\n" + Written},
      {"trailing blank does not match",
       "C:\\SORELT30\\SORELT30.EXE \\SORELT30 \r\n",
       {Add},
       "C:\\SORELT30\\SORELT30.EXE \\SORELT30 \r\n" + Written},
      {"read-only and hidden",
       "ECHO\r\n",
       {Add},
       "ECHO\r\n" + Written,
       "AutoExec.bat",
       dos::faReadOnly | dos::faHidden | dos::faArchive},
      {"ends in character 26", "ECHO\r\n\x1A", {Add}, "ECHO\r\n" + Written},
      {"last line without CR LF", "ECHO", {Add}, "ECHO\r\n" + Written},
      {"empty file", "", {Add}, Written},
      {"100-character directory",
       "ECHO\r\n",
       {DontAdd, GoBack, Add},
       "ECHO\r\n" + upper100 + "\r\n",
       "AutoExec.bat",
       dos::faArchive,
       line100},
  };
  for (const TStartupCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dos_test::TTempDrives drives("C");
    if (c.Before) {
      drives.WriteFile('C', c.HostName, *c.Before);
      ASSERT_EQ(dos::SetFAttr("C:\\" + c.HostName, c.Attr), 0);
    }
    EXPECT_TRUE(Run(c.Line, 'C', c.Keys));
    if (c.After) {
      ASSERT_TRUE(drives.Exists('C', c.HostName));
      EXPECT_EQ(drives.ReadFile('C', c.HostName), *c.After);
      // Plain afterwards: read-only, hidden and system removed.
      std::uint16_t attr = 0;
      EXPECT_EQ(dos::GetFAttr("C:\\AutoExec.bat", attr), 0);
      EXPECT_EQ(attr, dos::faArchive);
    } else {
      EXPECT_FALSE(drives.Exists('C', c.HostName));
    }
    EXPECT_EQ(std::filesystem::directory_iterator(drives.Root('C')) == std::filesystem::directory_iterator(),
              !c.After.has_value());
  }
}

TEST_F(InstallerStartupFile, FileOfTheInstallationDriveIsUsed) {
  dos_test::TTempDrives drives("CD");
  drives.WriteFile('C', "AutoExec.bat", "ECHO C\r\n");
  TMemoryTerminal* term = Install(80, 25);
  term->PushKey(kbEsc);
  TSetupApp app;
  term->PushKey(Add);
  term->PushAction([&] {
    int x = 0, y = 0;
    ASSERT_TRUE(term->Find("Creat It On Drive D", &x, &y));
    EXPECT_NE(term->Char(x + 19, y), 'D');  // nothing after the letter
    EXPECT_TRUE(term->Find("Autoexec.bat Doesn't Exist."));
  });
  term->PushKey(Ok);
  UpdateStartupFile("D:\\VERSE\\Sorelt30.exe \\VERSE", 'D');
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  EXPECT_EQ(drives.ReadFile('D', "AutoExec.bat"), "D:\\VERSE\\SORELT30.EXE \\VERSE\r\n");
  EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "ECHO C\r\n");
}

TEST_F(InstallerStartupFile, UnreadableStartupFileIsReportedAndKept) {
  dos_test::TTempDrives drives("C");
  drives.MakeDir('C', "AutoExec.bat/inside");  // exists, but cannot be read as a file
  TMemoryTerminal* term = Install(80, 25);
  term->PushKey(kbEsc);
  TSetupApp app;
  term->PushKey(Add);
  bool shown = false;
  term->PushAction([&] { shown = term->Find("Cannot Read The File") && term->Find("C:\\AutoExec.bat"); });
  term->PushKey(kbEnter);
  UpdateStartupFile(StartLine, 'C');
  EXPECT_TRUE(shown);
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  EXPECT_TRUE(drives.Exists('C', "AutoExec.bat/inside"));
}

// Runs the update for a start-up file that cannot be created or written; true when
// the create-error box came.
bool CreateErrorShown(const std::vector<ushort>& keys) {
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  term->PushKey(kbEsc);
  TSetupApp app;
  for (ushort k : keys) term->PushKey(k);
  bool shown = false;
  term->PushAction([&] { shown = term->Find("Cannot Creat File."); });
  term->PushKey(kbEnter);
  UpdateStartupFile(StartLine, 'C');
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  return shown;
}

TEST_F(InstallerStartupFile, FileThatCannotBeCreatedIsReported) {
  dos_test::TTempDrives drives("C");
  // A link to nowhere is never created through.
  std::filesystem::create_symlink(drives.Base() / "nowhere", drives.HostPath('C', "AutoExec.bat"));
  EXPECT_TRUE(CreateErrorShown({Add, Ok}));
  EXPECT_FALSE(std::filesystem::exists(drives.Base() / "nowhere"));
}

TEST_F(InstallerStartupFile, LineThatCannotBeWrittenIsReported) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "AutoExec.bat", "ECHO\r\n");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit full = saved;
  full.rlim_cur = 6;  // the disk is full at the file's present size
  setrlimit(RLIMIT_FSIZE, &full);
  const bool shown = CreateErrorShown({Add});
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_TRUE(shown);
  EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "ECHO\r\n");
}

TEST_F(InstallerStartupFile, NoDialogWhenMemoryIsLow) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "AutoExec.bat", "ECHO\r\n");
  EXPECT_TRUE(Run(StartLine, 'C', {}, true));
  EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), "ECHO\r\n");
}

TEST(InstallerUpperCase, OnlyLettersAToZChange) {
  std::string s = "c:\\sorelt30\\x.exe \\\x82\x84 az@[`{AZ09";
  UpperCaseString(s);
  EXPECT_EQ(s, "C:\\SORELT30\\X.EXE \\\x82\x84 AZ@[`{AZ09");
}

}  // namespace

// The start-up file as both of its readers see it: setup's search for its start line
// and the batch runner must agree on every line, whatever ends the lines and wherever
// a character 26 stands, so that the line setup adds runs once at every start.
namespace {

class InstallerStartupLines : public TScreenTest {};

const std::string Line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
const std::string Added = Line + "\r\n";

// One update with the user choosing Add (and OK when the file is missing).
void UpdateWithAdd(bool missing = false) {
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;
  term->PushKey(kbAltA);
  if (missing) term->PushKey(kbEnter);
  UpdateStartupFile("C:\\SORELT30\\Sorelt30.exe \\SORELT30", 'C');
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
}

// How often the batch runner would run the start line.
int TimesRun(const std::vector<std::string>& lines) {
  int n = 0;
  for (const std::string& l : lines) n += l == Line;
  return n;
}

struct TLinesCase {
  const char* Name;
  std::string Before;
  std::string After;
};

TEST_F(InstallerStartupLines, LineIsFoundAndAddedAsTheBatchRunnerReadsTheFile) {
  const std::string junk(200, 'j');       // enough to put a character 26 before the last 128 bytes
  const std::string shortJunk(100, 'j');  // a character 26 before it stands in the last 128
  const TLinesCase cases[] = {
      // Found: every line end the runner knows.
      {"LF line ends", "ECHO\n" + Line + "\nPATH C:\\DOS\n", "ECHO\n" + Line + "\nPATH C:\\DOS\n"},
      {"CR line ends", "ECHO\r" + Line + "\rPATH C:\\DOS\r", "ECHO\r" + Line + "\rPATH C:\\DOS\r"},
      {"LF before the line, none after it", "ECHO\n" + Line, "ECHO\n" + Line},
      {"LF CR between lines", "ECHO\n\r" + Line + "\n\r", "ECHO\n\r" + Line + "\n\r"},
      {"after a byte order mark", "\xEF\xBB\xBF" + Line + "\r\n", "\xEF\xBB\xBF" + Line + "\r\n"},
      // Still no match, as with CR LF.
      {"lower case with LF", "c:\\sorelt30\\sorelt30.exe \\sorelt30\n",
       "c:\\sorelt30\\sorelt30.exe \\sorelt30\n" + Added},
      {"trailing blank with LF", Line + " \n", Line + " \n" + Added},
      {"a NUL byte after it", Line + std::string(1, '\0') + "x\r\n",
       Line + std::string(1, '\0') + "x\r\n" + Added},
      // A lone LF or CR at the end already ends the last line.
      {"last line ended by LF", "ECHO\n", "ECHO\n" + Added},
      {"last line ended by CR", "ECHO\r", "ECHO\r" + Added},
      // A character 26 in the last 128 bytes: the file is cut there.
      {"26 in the last 128 bytes", "ECHO\r\n\x1a" + shortJunk, "ECHO\r\n" + Added},
      {"26 in the last 128 bytes after a line without end", "ECHO\x1a" + shortJunk, "ECHO\r\n" + Added},
      {"26 exactly 128 bytes before the end", "ECHO\r\n\x1a" + std::string(127, 'j'), "ECHO\r\n" + Added},
      // An earlier one: the line goes in its place and everything from it stays.
      {"26 129 bytes before the end", "ECHO\r\n\x1a" + std::string(128, 'j'),
       "ECHO\r\n" + Added + "\x1a" + std::string(128, 'j')},
      {"26 before the last 128 bytes", "ECHO\r\n\x1a" + junk, "ECHO\r\n" + Added + "\x1a" + junk},
      {"26 before the last 128 bytes, line without end", "ECHO\x1a" + junk,
       "ECHO\r\n" + Added + "\x1a" + junk},
      {"26 first", "\x1a" + junk, Added + "\x1a" + junk},
      {"the line only after the first 26", "ECHO\r\n\x1a" + Added + junk,
       "ECHO\r\n" + Added + "\x1a" + Added + junk},
      {"the line after a 26 in the last 128 bytes", "ECHO\n\x1a" + Added, "ECHO\n" + Added},
  };
  for (const TLinesCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dos_test::TTempDrives drives("C");
    drives.WriteFile('C', "AutoExec.bat", c.Before);
    UpdateWithAdd();
    EXPECT_EQ(testing::PrintToString(drives.ReadFile('C', "AutoExec.bat")), testing::PrintToString(c.After));
  }
}

// Whatever the file held, after one update the runner runs the line exactly once, and
// a second update finds it and leaves the file alone.
TEST_F(InstallerStartupLines, AfterAnUpdateTheLineRunsOnceAndIsFoundAgain) {
  std::vector<std::string> befores = {"",
                                      "ECHO",
                                      "ECHO\n",
                                      "ECHO\r",
                                      "\n\n\r\r",
                                      "\xEF\xBB\xBF",
                                      "\xEF\xBB\xBF"
                                      "ECHO",
                                      std::string(1000, 'x'),
                                      std::string(3, '\0'),
                                      "c:\\sorelt30\\sorelt30.exe \\sorelt30\n"};
  const std::string text = "@ECHO OFF\nPATH C:\\DOS\r\nREM\r";
  for (std::size_t z = 0; z <= text.size() + 150; z += 7) {
    std::string withMark = text + std::string(150, 'k');
    withMark.insert(std::min(z, withMark.size()), 1, '\x1a');
    befores.push_back(withMark);
  }
  for (const std::string& before : befores) {
    SCOPED_TRACE(testing::PrintToString(before));
    dos_test::TTempDrives drives("C");
    drives.WriteFile('C', "AutoExec.bat", before);
    UpdateWithAdd();
    std::vector<std::string> lines;
    ASSERT_EQ(autoexec::ReadBatchFile("C:\\AutoExec.bat", lines), 0);
    EXPECT_EQ(TimesRun(lines), 1);
    const std::string once = drives.ReadFile('C', "AutoExec.bat");
    UpdateWithAdd();
    EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), once);
  }
}

TEST_F(InstallerStartupLines, CreatedFileRunsTheLineOnce) {
  dos_test::TTempDrives drives("C");
  UpdateWithAdd(true);
  std::vector<std::string> lines;
  ASSERT_EQ(autoexec::ReadBatchFile("C:\\AutoExec.bat", lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{Line});
}

// The disk takes only part of what goes in front of an early 26: the file gets back
// every byte it had, and the user is told.
TEST_F(InstallerStartupLines, LineThatCannotGoInFrontOfAnEarly26LeavesTheFileAsItWas) {
  dos_test::TTempDrives drives("C");
  const std::string before = "ECHO\r\n\x1a" + std::string(300, 'j');
  drives.WriteFile('C', "AutoExec.bat", before);
  TMemoryTerminal* term = Install(80, 25);
  term->PushKey(kbEsc);
  TSetupApp app;
  term->PushKey(kbAltA);
  bool shown = false;
  term->PushAction([&] { shown = term->Find("Cannot Creat File."); });
  term->PushKey(kbEnter);
  {
    TFileSizeLimit full(before.size() + 10);
    UpdateStartupFile(Line, 'C');
  }
  EXPECT_TRUE(term->ScriptEmpty());
  app.Done();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(drives.ReadFile('C', "AutoExec.bat") == before);
}

}  // namespace

namespace {
// Runs the update in a fresh installer with these keys; false when they did not fit.
bool UpdateWithKeys(std::string_view line, const std::vector<ushort>& keys) {
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
  term->PushKey(kbEsc);  // the About box
  TSetupApp app;
  for (ushort k : keys) term->PushKey(k);
  UpdateStartupFile(line, 'C');
  const bool fitted = term->ScriptEmpty();
  app.Done();
  return fitted;
}

// A lone LF at the end (a file edited elsewhere): the added line must start on a
// line of its own, and an installation over the same one must find it there.
TEST_F(InstallerStartupLines, LineAfterALoneLineFeedStandsOnItsOwnAndIsFoundAgain) {
  const std::string line = "C:\\SORELT30\\SORELT30.EXE \\SORELT30";
  for (const std::string before : {"ECHO\n", "\n", "ECHO\r\nPATH C:\\DOS\n\x1a"}) {
    SCOPED_TRACE(testing::PrintToString(before));
    dos_test::TTempDrives drives("C");
    drives.WriteFile('C', "AutoExec.bat", before);
    ASSERT_TRUE(UpdateWithKeys(line, {kbAltA}));
    EXPECT_TRUE(FindStartLine(drives.ReadFile('C', "AutoExec.bat"), line));
    const std::string once = drives.ReadFile('C', "AutoExec.bat");
    EXPECT_EQ(once.substr(once.size() - line.size() - 2), line + "\r\n");
    ASSERT_TRUE(UpdateWithKeys(line, {kbAltA}));
    EXPECT_EQ(drives.ReadFile('C', "AutoExec.bat"), once);
  }
}

}  // namespace
