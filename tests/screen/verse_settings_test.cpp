// The settings file: reading a key's value, replacing the file by one line, and the
// two file-error boxes; and how a stored value becomes a verse position.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>

#include "dos/dir.h"
#include "formats/verse_record.h"
#include "support/app_fixture.h"
#include "support/dos_temp_drives.h"
#include "support/verse_boxes.h"
#include "verse/settings_file.h"

namespace {

using verse_test::TBoxLog;

// Checks the settings file end to end: reading a key, replacing the whole file by one line, the
// boxes shown on failure, and parsing the stored text into a number. The fixture's tests put the
// file on the temporary drive C, call the function under test and compare the file's bytes and the
// result. Where boxes matter, a TBoxLog made beforehand on the current Term is given the expected
// number of boxes. The last test needs neither a drive nor an application.
struct TReadCase {
  const char* Name;
  const char* Content;  // nullptr: no file
  bool Found;
  std::string Value;  // when found
};

class SettingsTest : public TScreenTest {
 protected:
  // The base SetUp is not called, since NewApp installs the 80 x 25 terminal itself.
  void SetUp() override { NewApp(); }
  // A fresh application on a fresh memory terminal, for the boxes.
  void NewApp() {
    // The order matters: the old application goes before its terminal is replaced, and the new one
    // takes the terminal just installed. Term changes here, so a TBoxLog must be made after this
    // call, not before.
    App.reset();
    Install(80, 25);
    App = std::make_unique<TBannerTestApp>();
  }
  dos_test::TTempDrives Drives{"C"};
  std::unique_ptr<TBannerTestApp> App;
};

TEST_F(SettingsTest, ReadIniValueFindsTheFirstLineWhoseKeyMatchesExactly) {
  // The key asked for is "verse line " with its blank, compared with all that stands before the
  // first equals sign. The value is all that follows, so the blank after the sign stays in it.
  const TReadCase cases[] = {
      {"written form", "verse line = 0000000042\r\n", true, " 0000000042"},
      {"key without its blank", "verse line= 0000000042\r\n", false, ""},
      {"capital letter", "Verse line = 1\r\n", false, ""},
      {"first of two", "verse line = 1\r\nverse line = 2\r\n", true, " 1"},
      {"after other lines", "a=b\r\n\r\nverse line = 3\r\n", true, " 3"},
      {"no equals sign", "verse line \r\n", false, ""},
      {"empty value", "verse line =\r\n", true, ""},
      {"further equals signs", "verse line =a=b=\r\n", true, "a=b="},
      {"no line end at the end", "x=1\r\nverse line = 4", true, " 4"},
      {"lone LF is part of the line", "x=1\nverse line = 5\r\n", false, ""},
      {"LF after CR belongs to the line end", "x=1\r\nverse line = 6\r\n", true, " 6"},
      {"Ctrl-Z ends the file", "x=1\r\n\x1Averse line = 7\r\n", false, ""},
      {"empty file", "", false, ""},
      {"long line kept to 255 characters", nullptr, true, std::string(243, 'a')},
  };
  for (const TReadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null Content stands for the overlong line built here; the file is still written. Of its
    // first 255 characters, 12 are "verse line =", which leaves 243 of the 300 letters.
    std::string content = c.Content ? c.Content : "verse line =" + std::string(300, 'a') + "\r\nx=1\r\n";
    Drives.WriteFile('C', "Sorelt30.ini", content);
    // A marker no case stores, so a failed read that changes the caller's string is noticed.
    std::string value = "untouched";
    NewApp();
    TBoxLog boxes(Term, 0);  // a box would find the script run out
    EXPECT_EQ(ReadIniValue("Sorelt30.ini", "verse line ", value), c.Found);
    EXPECT_EQ(value, c.Found ? c.Value : "untouched");
    EXPECT_TRUE(boxes.Texts.empty());
  }
}

TEST_F(SettingsTest, ReadIniValueOfAMissingFileShowsTheNotFoundBoxCentred) {
  TBoxLog boxes(Term, 1);
  std::string value = "untouched";
  EXPECT_FALSE(ReadIniValue("Sorelt30.ini", "verse line ", value));
  EXPECT_EQ(value, "untouched");
  ASSERT_EQ(boxes.Texts.size(), 1u);
  EXPECT_EQ(boxes.Texts[0], "File Sorelt30.ini Not Found.");
  // The title is part of the box's top border, so it is searched for within that line.
  EXPECT_NE(boxes.TopLines[0].find(" Error "), std::string::npos);
}

TEST_F(SettingsTest, FileMessagesAreCentredInTheirBox) {
  struct {
    void (*Show)(std::string_view);
    std::string Text;
  } boxes[] = {{FileNotFoundMessage, "File Sorelt30.dat Not Found."},
               {FileErrorMessage, "Error Found In File Sorelt30.dat."}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Text);
    bool seen = false;
    // The action and the key are queued before Show, because the box takes its events from this
    // script: the checks run while it is open, then Esc closes it.
    Term->PushAction([&] {
      // Box at column 20, row 8 of the 80 x 25 screen; its text area is 35 wide from column 23.
      const int x = 23 + (35 - static_cast<int>(b.Text.size())) / 2;
      // The 28 characters of the first text start at column 23 + 7 / 2 = 26, the 33 of the second
      // at 23 + 2 / 2 = 24.
      EXPECT_EQ(Term->Text(x, 10, static_cast<int>(b.Text.size())), b.Text);
      EXPECT_EQ(Term->Char(x - 1, 10), ' ');
      EXPECT_EQ(Term->Text(39, 14, 2), "OK");
      seen = true;
    });
    Term->PushKey(kbEsc);
    b.Show("Sorelt30.dat");
    // Without this, a box that never reached the action would pass unchecked.
    EXPECT_TRUE(seen);
  }
}

TEST_F(SettingsTest, WriteIniValueLeavesExactlyOneLine) {
  // The third content shows that other keys are dropped as well, the last that no tail of a longer
  // file survives.
  const char* before[] = {nullptr, "", "a=b\r\nverse line = 0000000001\r\nc=d\r\n",
                          "something much longer than the new line that replaces it\r\n"};
  for (const char* content : before) {
    SCOPED_TRACE(content ? content : "(no file)");
    if (content) Drives.WriteFile('C', "Sorelt30.ini", content);
    else std::filesystem::remove(Drives.HostPath('C', "Sorelt30.ini"));
    NewApp();
    TBoxLog boxes(Term, 0);  // a box would find the script run out
    WriteIniValue("Sorelt30.ini", "verse line ", "0000000042");
    EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), "verse line = 0000000042\r\n");
    EXPECT_TRUE(boxes.Texts.empty());
  }
}

TEST_F(SettingsTest, WriteIniValueWritesIntoAnExistingFileOfAnotherCase) {
  Drives.WriteFile('C', "SORELT30.INI", "verse line = 0000000001\r\n");
  WriteIniValue("Sorelt30.ini", "verse line ", "0000000002");
  EXPECT_EQ(Drives.ReadFile('C', "SORELT30.INI"), "verse line = 0000000002\r\n");
  // The existing file is found whatever its case and keeps its name; no second file appears beside
  // it.
  EXPECT_FALSE(Drives.Exists('C', "Sorelt30.ini"));
}

TEST_F(SettingsTest, WriteIniValueCutsTheLineTo255Characters) {
  WriteIniValue("Sorelt30.ini", "verse line ", std::string(300, '9'));
  // The 13 characters are the key's 11 and "= ", so 242 nines remain. CR LF comes on top of the
  // 255.
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), "verse line = " + std::string(255 - 13, '9') + "\r\n");
}

TEST_F(SettingsTest, WriteIniValueOnAReadOnlyFileShowsTheErrorBoxAndKeepsTheFile) {
  const std::string old = "verse line = 0000000007\r\n";
  Drives.WriteFile('C', "Sorelt30.ini", old);
  const auto host = Drives.HostPath('C', "Sorelt30.ini");
  std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  TBoxLog boxes(Term, 1);  // a second box would find the script run out
  WriteIniValue("Sorelt30.ini", "verse line ", "0000000042");
  std::filesystem::permissions(host, std::filesystem::perms::owner_all);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), old);
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Error Found In File Sorelt30.ini."}));
}

TEST_F(SettingsTest, WriteIniValueThatCannotFinishKeepsTheOldFileWhole) {
  const std::string old = "verse line = 0000000007\r\n";
  Drives.WriteFile('C', "Sorelt30.ini", old);
  TBoxLog boxes(Term, 1);  // a second box would find the script run out
  // A file-size limit shortens the write as a full disk would.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the process may raise it again. Ten bytes are too few for
  // the 25-byte line.
  small.rlim_cur = 10;
  setrlimit(RLIMIT_FSIZE, &small);
  WriteIniValue("Sorelt30.ini", "verse line ", "0000000042");
  // The limit holds for the whole process, so it is lifted before the checks run.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), old);
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Error Found In File Sorelt30.ini."}));
  // Nothing half-written is left beside it.
  int files = 0;
  // Each regular file adds 1, so a leftover temporary file would make the count 2.
  for (const auto& e : std::filesystem::directory_iterator(Drives.Root('C'))) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST(VersePosition, StoredValueIsANumberFrom0To32767OrNothing) {
  // Accepted are leading blanks, one sign, then decimal digits or "$" and hex digits of either
  // case, up to the end of the text. The result must lie in range: "$7FFF" gives 32767, "$8000"
  // fails, and "-0" passes as 0.
  const struct {
    const char* Value;
    bool Ok;
    int Position;
  } cases[] = {
      {" 0000000000", true, 0},
      {" 0000000042", true, 42},
      {"42", true, 42},
      {"   +42", true, 42},
      {"-0", true, 0},
      {" $7FFF", true, 32767},
      {"$7fff", true, 32767},
      {"32767", true, 32767},
      {"$0", true, 0},
      {"32768", false, 0},
      {"$8000", false, 0},
      {"-1", false, 0},
      {"-$10", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"42 ", false, 0},
      {" 0000000042a", false, 0},
      {"4 2", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"+-1", false, 0},
      {"0x10", false, 0},
      {"$G", false, 0},
      {"99999999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    // Lies outside the valid range, so a refused text must leave it as it was.
    int position = -7;
    EXPECT_EQ(ParseVersePosition(c.Value, position), c.Ok);
    EXPECT_EQ(position, c.Ok ? c.Position : -7);
  }
}

}  // namespace
