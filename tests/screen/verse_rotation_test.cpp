// Choosing the verse: decoding the data file's bytes, and LoadVerse walking through
// the records with the position kept in the settings file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "formats/verse_data.h"
#include "support/app_fixture.h"
#include "support/dos_temp_drives.h"
#include "support/test_files.h"
#include "support/verse_boxes.h"
#include "support/verse_bytes.h"
#include "verse/verse_view.h"

namespace {

using verse_test::TBoxLog;

TEST(DecodeByte, EveryStoredByteDecodesToTheCharacterItStandsFor) {
  std::set<int> decoded;
  for (int stored = 0; stored < 256; ++stored) {
    SCOPED_TRACE(stored);
    std::uint8_t b = static_cast<std::uint8_t>(stored);
    DecodeByte(b);
    // The cycle has 255 values: stored 0 stands where 255 does.
    const int s = stored == 0 ? 255 : stored;
    const int expected = (s - ScrambleOffset - 1 + 255) % 255 + 1;
    EXPECT_EQ(b, expected);
    EXPECT_NE(b, 0);
    EXPECT_EQ(EncodeByte(b), s);
    decoded.insert(b);
  }
  EXPECT_EQ(decoded.size(), 255u);  // only 0 and 255 meet
  std::uint8_t zero = 0;
  DecodeByte(zero);
  EXPECT_EQ(zero, 255 - ScrambleOffset);
  EXPECT_NE(zero, '$');
}

// What VerseText holds: the verse, then blanks to position 500.
std::string Shown(std::string_view verse) {
  std::string s(verse);
  s.resize(VerseTextSize, ' ');
  return s;
}

const std::string Untouched(VerseTextSize, '\0');

struct TLoadCase {
  const char* Name;
  std::optional<std::string> Ini;        // settings file, none when absent
  std::optional<std::string> Data;       // plain text, scrambled when written
  std::optional<std::string> VerseText;  // not looked at when the load failed
  bool LoadFailed;
  std::optional<std::string> IniAfter;  // unchanged when absent
  std::vector<std::string> Boxes;
};

std::string Ini(const char* digits) { return std::string("verse line = ") + digits + "\r\n"; }

class LoadVerseTest : public TScreenTest {
 protected:
  dos_test::TTempDrives Drives{"C"};
};

TEST_F(LoadVerseTest, WalksTheRecordsAndReportsBadFiles) {
  const std::string big = std::string(32760, 'z') + "0123456789$" + std::string(7000, 'y') + "$";
  const TLoadCase cases[] = {
      {"first record",
       Ini("0000000000"),
       "In the beginning\r\nGen 1:1$Second$",
       Shown("In the beginning\r\nGen 1:1"),
       false,
       Ini("0000000026"),
       {}},
      {"last record wraps to 0", Ini("0000000003"), "AB$CD$", Shown("CD"), false, Ini("0000000000"), {}},
      {"record of 499 bytes",
       Ini("0000000000"),
       std::string(499, 'x') + "$Y$",
       Shown(std::string(499, 'x')),
       false,
       Ini("0000000500"),
       {}},
      {"no terminator in 500 bytes",
       Ini("0000000000"),
       std::string(500, 'x') + "$",
       std::nullopt,
       true,
       std::nullopt,
       {"Error Found In File Sorelt30.dat."}},
      {"position at the end",
       Ini("0000000003"),
       "AB$",
       std::nullopt,
       true,
       std::nullopt,
       {"Error Found In File Sorelt30.dat."}},
      {"position past the end",
       Ini("0000001000"),
       "AB$",
       std::nullopt,
       true,
       std::nullopt,
       {"Error Found In File Sorelt30.dat."}},
      {"bytes after the last terminator",
       Ini("0000000003"),
       "AB$junk",
       std::nullopt,
       true,
       std::nullopt,
       {"Error Found In File Sorelt30.dat."}},
      {"value not a number",
       "verse line = 0000000003x\r\n",
       "AB$CD$",
       Shown("AB"),
       false,
       Ini("0000000003"),
       {}},
      {"empty value", "verse line =\r\n", "AB$CD$", Shown("AB"), false, Ini("0000000003"), {}},
      {"negative value", "verse line = -3\r\n", "AB$CD$", Shown("AB"), false, Ini("0000000003"), {}},
      {"value too large", "verse line = 0000040000\r\n", "AB$CD$", Shown("AB"), false, Ini("0000000003"), {}},
      {"settings file missing",
       std::nullopt,
       "AB$",
       Untouched,
       false,
       std::nullopt,
       {"File Sorelt30.ini Not Found."}},
      {"no key", "verse line=0\r\nother = 1\r\n", "AB$", Untouched, false, std::nullopt, {}},
      {"data file missing",
       Ini("0000000000"),
       std::nullopt,
       std::nullopt,
       true,
       std::nullopt,
       {"File Sorelt30.dat Not Found."}},
      {"file past 32767 bytes", Ini("0000032760"), big, Shown("0123456789"), false, Ini("0000000000"), {}},
      {"record at the last position", Ini("0000032767"), big, Shown("789"), false, Ini("0000000000"), {}},
  };
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Drives.HostPath('C', "Sorelt30.ini"));
    std::filesystem::remove(Drives.HostPath('C', "Sorelt30.dat"));
    if (c.Ini) Drives.WriteFile('C', "Sorelt30.ini", *c.Ini);
    if (c.Data) Drives.WriteFile('C', "Sorelt30.dat", Scramble(*c.Data));
    TMemoryTerminal* term = Install(80, 25);
    TBannerTestApp app;
    // One answer for each box expected: one more would find the script run out.
    TBoxLog boxes(term, static_cast<int>(c.Boxes.size()));
    TVerseView view(TRect(0, 0, 78, 9));
    view.CommitVerse();  // as the program does once the verse is on the screen
    if (c.VerseText) {
      EXPECT_EQ(std::string(view.VerseText.begin(), view.VerseText.end()), *c.VerseText);
    }
    EXPECT_EQ(view.LoadFailed, c.LoadFailed);
    EXPECT_EQ(Drives.Exists('C', "Sorelt30.ini"), c.Ini.has_value());
    if (c.Ini) {
      EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), c.IniAfter.value_or(*c.Ini));
    }
    EXPECT_EQ(boxes.Texts, c.Boxes);
    if (c.Data) {
      EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.dat"), Scramble(*c.Data));  // only read
    }
  }
}

TEST_F(LoadVerseTest, ASettingsFileThatCannotBeWrittenStillShowsTheVerse) {
  Drives.WriteFile('C', "Sorelt30.ini", Ini("0000000000"));
  Drives.WriteFile('C', "Sorelt30.dat", Scramble("AB$CD$"));
  const auto host = Drives.HostPath('C', "Sorelt30.ini");
  std::filesystem::permissions(host, std::filesystem::perms::owner_read);
  TMemoryTerminal* term = Install(80, 25);
  TBannerTestApp app;
  TBoxLog boxes(term, 1);  // a second box would find the script run out
  TVerseView view(TRect(0, 0, 78, 9));
  std::filesystem::permissions(host, std::filesystem::perms::owner_all);
  EXPECT_EQ(std::string(view.VerseText.begin(), view.VerseText.end()), Shown("AB"));
  EXPECT_FALSE(view.LoadFailed);
  EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), Ini("0000000000"));
  EXPECT_EQ(boxes.Texts, (std::vector<std::string>{"Error Found In File Sorelt30.ini."}));
}

// Starts at the same moment: each of them shows a record of its own, in turn, and
// the stored position moves on once per start. Each child is a start of the
// program up to its verse; all wait at a closed gate and go together.
TEST_F(LoadVerseTest, StartsAtTheSameMomentEachShowTheNextVerse) {
  constexpr int starts = 8;
  std::string data;
  for (char c = 'A'; c < 'A' + starts + 2; ++c) data += std::string(1, c) + "$";
  Drives.WriteFile('C', "Sorelt30.dat", Scramble(data));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    Drives.WriteFile('C', "Sorelt30.ini", Ini("0000000000"));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<std::pair<pid_t, int>> children;
    for (int i = 0; i < starts; ++i) {
      int result[2];
      ASSERT_EQ(pipe(result), 0);
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        close(gate[1]);
        close(result[0]);
        Install(80, 25);
        TBannerTestApp app;
        char go;
        if (read(gate[0], &go, 1) != 0) _exit(2);
        TVerseView view(TRect(0, 0, 78, 9));
        view.CommitVerse();
        const char shown = static_cast<char>(view.VerseText[0]);
        _exit(write(result[1], &shown, 1) == 1 && !view.LoadFailed ? 0 : 3);
      }
      close(result[1]);
      children.emplace_back(pid, result[0]);
    }
    close(gate[0]);
    close(gate[1]);  // all go
    std::multiset<char> shown;
    for (auto [pid, fd] : children) {
      char c = 0;
      EXPECT_EQ(read(fd, &c, 1), 1);
      close(fd);
      shown.insert(c);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    std::multiset<char> expected;
    for (char c = 'A'; c < 'A' + starts; ++c) expected.insert(c);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(Drives.ReadFile('C', "Sorelt30.ini"), Ini("0000000016"));
  }
}

// The folder's lock is held only while the files are read and written: by the time
// a box is up, another start may go on.
TEST_F(LoadVerseTest, NoBoxIsShownWhileTheFolderIsLocked) {
  Drives.WriteFile('C', "Sorelt30.ini", Ini("0000000000"));
  Drives.WriteFile('C', "Sorelt30.dat", Scramble("AB"));  // no terminator: a box
  TMemoryTerminal* term = Install(80, 25);
  TBannerTestApp app;
  std::optional<bool> lockFree;
  term->PushAction([&] {
    const int fd = open(Drives.Root('C').c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    lockFree = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
  });
  term->PushKey(kbEsc);
  TVerseView view(TRect(0, 0, 78, 9));
  EXPECT_TRUE(view.LoadFailed);
  EXPECT_EQ(lockFree, std::optional<bool>(true));
}

}  // namespace
