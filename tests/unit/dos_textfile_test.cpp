/*
 * Checks DOS text files through real files on a temporary drive C: where lines and the file end
 * when reading, and which bytes are on disk after writing, appending and replacing. Results of
 * writing are compared after Close, except where the old content must still be in place before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/errors.h"
#include "dos/textfile.h"
#include "support/dos_temp_drives.h"

namespace {

using TLines = std::vector<std::string>;

class DosTextFile : public ::testing::Test {
 protected:
  // Writes the bytes to a file and reads them back line by line until Eof. The stop at 100 lines
  // keeps a reader that never reaches Eof from looping forever.
  TLines ReadAll(const std::string& bytes) {
    Drives.WriteFile('C', "t.txt", bytes);
    dos::TTextFile f;
    EXPECT_EQ(f.Reset("C:\\T.TXT"), 0);
    TLines lines;
    std::string line;
    while (!f.Eof() && lines.size() < 100) {
      EXPECT_EQ(f.ReadLn(line), 0);
      lines.push_back(line);
    }
    EXPECT_EQ(f.Close(), 0);
    return lines;
  }
  dos_test::TTempDrives Drives{"C"};
};

TEST_F(DosTextFile, ReadingFollowsTheDosLineRules) {
  // 300 characters in all. ReadLn returns the first 255 and drops the other 45, so the next call
  // starts at "next" and not in the rest of this line.
  const std::string longLine = "x" + std::string(299, 'y');
  const struct {
    std::string Bytes;
    TLines Expected;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb", {"a", "b"}},        // CR alone ends a line
      {"a\nb\r\n", {"a\nb"}},      // LF alone is an ordinary character
      {"a\r\n\nb", {"a", "\nb"}},  // only the LF right after CR belongs to the end
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"", {}},
      {"a\x1a"
       "b\r\nc\r\n",
       {"a"}},  // character 26 ends the file
      {"a\r\n\x1a", {"a"}},
      {"\x1a"
       "a",
       {}},
      {"last line without end", {"last line without end"}},
      {longLine + "\r\nnext\r\n", {longLine.substr(0, 255), "next"}},
  };
  // An end of line at the end of the file does not start another, empty line: "a\r\nb\r\n" gives
  // two lines, and "\r\n" gives one empty line.
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.Bytes), c.Expected) << testing::PrintToString(c.Bytes);
}

TEST_F(DosTextFile, WriteLnEndsLinesWithCrLf) {
  dos::TTextFile f;
  Drives.WriteFile('C', "Out.txt", "old text that must go");
  ASSERT_EQ(f.Rewrite("C:\\OUT.TXT"), 0);
  EXPECT_EQ(f.WriteLn("verse line = 0000000042"), 0);
  EXPECT_EQ(f.WriteLn(), 0);
  EXPECT_EQ(f.Write("a"), 0);
  EXPECT_EQ(f.WriteLn("b"), 0);
  std::string line;
  // A file opened for writing refuses to be read, and the attempt must leave no trace in the
  // output compared below.
  EXPECT_EQ(f.ReadLn(line), dos::deFileNotOpenForInput);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Drives.ReadFile('C', "Out.txt"), "verse line = 0000000042\r\n\r\nab\r\n");
}

// Append looks for character 26 only in the last 128 bytes and drops everything from the first one
// found there. The flag tells whether the text that is kept ends in CR or LF; an empty text counts
// as ending a line.
TEST_F(DosTextFile, AppendCutsAtTheFirstCtrlZInTheLast128Bytes) {
  const std::string x10(10, 'x');
  // 203 bytes, so the window starts at offset 75 and the 26 at offset 10 stays in the text.
  const std::string far = x10 + "\x1a" + std::string(190, 'y') + "\r\n";  // 26 outside the window
  // 130 bytes, so the window starts at offset 2, exactly on the 26, and only "ab" is kept.
  const std::string edge = "ab\x1a" + std::string(127, 'z');              // 26 first in the window
  const struct {
    std::string Before;
    std::string Kept;
    bool EndsWithLineEnd;
  } cases[] = {
      {"", "", true},
      {"a\r\n", "a\r\n", true},
      {"a\n", "a\n", true},
      {"a\r", "a\r", true},
      {"a", "a", false},
      {"a\r\n\x1a", "a\r\n", true},
      {"a\x1a\x1a", "a", false},
      {"a\rb\x1a\r\n\x1a", "a\rb", false},
      {"\x1a", "", true},
      {far, far, true},
      {edge, "ab", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Before));
    Drives.WriteFile('C', "AutoExec.bat", c.Before);
    dos::TTextFile f;
    // Starts as the opposite of the expected value, so an Append that does not set it fails.
    bool endsWithLineEnd = !c.EndsWithLineEnd;
    ASSERT_EQ(f.Append("C:\\AUTOEXEC.BAT", endsWithLineEnd), 0);
    EXPECT_EQ(endsWithLineEnd, c.EndsWithLineEnd);
    EXPECT_EQ(f.WriteLn("NEW"), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(Drives.ReadFile('C', "AutoExec.bat"), c.Kept + "NEW\r\n");
  }
  dos::TTextFile f;
  EXPECT_EQ(f.Append("C:\\missing.bat"), dos::deFileNotFound);
}

TEST_F(DosTextFile, ReplaceKeepsTheOldFileUntilClose) {
  Drives.WriteFile('C', "Sorelt30.ini", "verse line = 0000000000\r\n");
  dos::TTextFile f;
  ASSERT_EQ(f.Replace("C:\\sorelt30.INI"), 0);
  EXPECT_EQ(f.WriteLn("verse line = 0000000042"), 0);
  // What has been written so far must not show under the file's name until Close.
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), "verse line = 0000000000\r\n");
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), "verse line = 0000000042\r\n");
}

}  // namespace
