// The start-up file as both of its readers see it: setup's search for its start line
// and the batch runner must agree on every line, whatever ends the lines and wherever
// a character 26 stands, so that the line setup adds runs once at every start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"
#include "autoexec/batch.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace {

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

TEST(InstallerStartupLines, LineIsFoundAndAddedAsTheBatchRunnerReadsTheFile) {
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
      {"a NUL byte after it", Line + std::string(1, '\0') + "x\r\n", Line + std::string(1, '\0') + "x\r\n" + Added},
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
      {"26 before the last 128 bytes, line without end", "ECHO\x1a" + junk, "ECHO\r\n" + Added + "\x1a" + junk},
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
TEST(InstallerStartupLines, AfterAnUpdateTheLineRunsOnceAndIsFoundAgain) {
  std::vector<std::string> befores = {"", "ECHO", "ECHO\n", "ECHO\r", "\n\n\r\r", "\xEF\xBB\xBF", "\xEF\xBB\xBF" "ECHO",
                                      std::string(1000, 'x'), std::string(3, '\0'), "c:\\sorelt30\\sorelt30.exe \\sorelt30\n"};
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

TEST(InstallerStartupLines, CreatedFileRunsTheLineOnce) {
  dos_test::TTempDrives drives("C");
  UpdateWithAdd(true);
  std::vector<std::string> lines;
  ASSERT_EQ(autoexec::ReadBatchFile("C:\\AutoExec.bat", lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{Line});
}

// The disk takes only part of what goes in front of an early 26: the file gets back
// every byte it had, and the user is told.
TEST(InstallerStartupLines, LineThatCannotGoInFrontOfAnEarly26LeavesTheFileAsItWas) {
  dos_test::TTempDrives drives("C");
  const std::string before = "ECHO\r\n\x1a" + std::string(300, 'j');
  drives.WriteFile('C', "AutoExec.bat", before);
  TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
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
