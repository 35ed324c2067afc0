// The drive table from its file, when SORELT_DRIVES is not set, and the table's
// warnings kept for the end of a program that takes the screen over; every root
// spelled as the host spells its current directory, whichever rule named it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/paths.h"
#include "support/dos_temp_drives.h"

namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, removes) environment variables for the test's lifetime.
class TEnv {
 public:
  // Ends with a reset of the drive table, because a table already loaded would hide the new
  // environment.
  TEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      // The old value is copied before it is changed; nullopt records that the variable was not
      // set, which is not the same as empty.
      Saved.push_back({name, old != nullptr ? std::optional<std::string>(old) : std::nullopt});
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    dos::ResetDrives();
  }
  // Restores in the order of saving, so a variable should be named once per object: of two entries
  // for one name, the second would have saved the first one's value and would win.
  ~TEnv() {
    for (const auto& [name, value] : Saved) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    dos::ResetDrives();
  }

 private:
  // The names are kept as pointers and must outlive the object; the tests use literals.
  std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

// The fixture makes folders but leaves the environment alone. Each test puts a TEnv in place and
// then asks for a drive, which is what loads the table and writes its warnings.
class DosDrivesFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // ofstream does not create folders, so the places for the drives files have to exist before
    // Write.
    for (const char* d : {"c", "d", "e", "config/sorelt30", "home/.config/sorelt30", "data"})
      fs::create_directories(Folders.Base() / d);
  }
  fs::path File() const { return Folders.Base() / "config" / "sorelt30" / "drives"; }
  // Binary keeps line ends and NUL bytes as given. The stream is a temporary that closes at the
  // end of the statement, so the text is on disk when Write returns.
  void Write(const fs::path& file, const std::string& text) const {
    std::ofstream(file, std::ios::binary) << text;
  }
  std::string Folder(const char* name) const { return (Folders.Base() / name).string(); }

  // No drive letters are asked for; the object serves for its temporary folder.
  dos_test::TTempDrives Folders{""};
};

TEST_F(DosDrivesFile, EntriesOneALineWithCommentsAndWarningsNamingTheLine) {
  Write(File(),
        "# my drives\n"
        "\n"
        "C=" +
            Folder("c") +
            "\n"
            "   \t\n"
            "  d=" +
            Folder("d") +
            "  \r\n"
            "Q\n"
            "E=relative\n"
            "C=" +
            Folder("e") + "\n" + std::string("F=/tmp\0/x\n", 10));
  const std::string config = Folder("config"), data = Folder("data");
  TEnv env(
      {{"SORELT_DRIVES", nullptr}, {"XDG_CONFIG_HOME", config.c_str()}, {"XDG_DATA_HOME", data.c_str()}});
  ::testing::internal::CaptureStderr();
  // The first question loads the table, so the capture of stderr has to be running by now.
  EXPECT_EQ(dos::DriveRoot('C'), Folder("c"));
  // The small letter, the blanks around the entry and the carriage return make no difference.
  EXPECT_EQ(dos::DriveRoot('D'), Folder("d"));
  EXPECT_FALSE(dos::DriveExists('E'));
  EXPECT_FALSE(dos::DriveExists('Q'));
  // Z leads to the host's root although the file does not name it.
  EXPECT_EQ(dos::DriveRoot('Z'), "/");
  const std::string err = ::testing::internal::GetCapturedStderr();
  // For a letter given twice, the first entry stays and the second is reported. The NUL is shown
  // as \x00.
  EXPECT_EQ(err, File().string() + ":6: entry \"Q\" ignored\n" + File().string() +
                     ":7: entry \"E=relative\" ignored\n" + File().string() + ":8: entry \"C=" + Folder("e") +
                     "\" ignored\n" + File().string() + ":9: entry \"F=/tmp\\x00/x\" ignored\n");
  EXPECT_FALSE(dos::DriveExists('F'));
  EXPECT_FALSE(fs::exists(Folders.Base() / "data" / "sorelt30")) << "the default drive C was made";
}

TEST_F(DosDrivesFile, WhereTheTableComesFrom) {
  // The two files give drive C different folders, so the answer tells which file was read: c for
  // the one under XDG_CONFIG_HOME, d for the one under the home folder.
  Write(File(), "C=" + Folder("c") + "\n");
  Write(Folders.Base() / "home" / ".config" / "sorelt30" / "drives", "C=" + Folder("d") + "\n");
  using TText = std::optional<std::string>;  // nullopt: not set
  const struct {
    const char* Label;
    TText Drives;   // SORELT_DRIVES
    TText Config;   // XDG_CONFIG_HOME
    std::string C;  // drive C's folder
  } cases[] = {
      {"the variable wins over the file", "C=" + Folder("e"), Folder("config"), Folder("e")},
      {"an empty variable is not set", "", Folder("config"), Folder("c")},
      {"the file under XDG_CONFIG_HOME", {}, Folder("config"), Folder("c")},
      {"a relative XDG_CONFIG_HOME is ignored", {}, "config", Folder("d")},
      {"the file under ~/.config", {}, {}, Folder("d")},
      {"no file: the default drive C", {}, Folder("nowhere"), Folder("data") + "/sorelt30/drive_c"},
  };
  const std::string home = Folder("home"), data = Folder("data");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    // An empty string and a null pointer differ here: the first sets the variable to nothing, the
    // second removes it. TEnv is made anew for each row and resets the table both times.
    TEnv env({{"SORELT_DRIVES", c.Drives ? c.Drives->c_str() : nullptr},
              {"XDG_CONFIG_HOME", c.Config ? c.Config->c_str() : nullptr},
              {"HOME", home.c_str()},
              {"XDG_DATA_HOME", data.c_str()}});
    EXPECT_EQ(dos::DriveRoot('C'), c.C);
  }
}

// A folder named through a link, with doubled or trailing slashes, "." or ".." is
// still found as the drive's own: the host's current directory in it, or a host path
// to it by another spelling, lies on that drive. The default drive C is named so
// before its folder exists too.
TEST_F(DosDrivesFile, EveryRootIsTheFoldersOwnPathWhicheverRuleNamedIt) {
  const std::string base = Folders.Base().string(), link = base + "/link";
  fs::create_directory_symlink(Folders.Base(), link);
  fs::create_directories(Folders.Base() / "plain");  // a home without a drives file
  Write(File(), "C=" + link + "//c/./\n");
  Write(Folders.Base() / "home" / ".config" / "sorelt30" / "drives", "D=" + link + "/d/\n");
  const std::string plain = base + "/plain";
  const struct {
    const char* Label;
    std::vector<std::pair<const char*, std::string>> Env;  // HOME is `plain` unless given
    char Letter;
    std::string Root;  // the folder's own path
  } cases[] = {
      {"the variable, through a link", {{"SORELT_DRIVES", "C=" + link + "/c/"}}, 'C', Folder("c")},
      {"the variable, doubled slashes and dots",
       {{"SORELT_DRIVES", "D=" + base + "//./d//"}},
       'D',
       Folder("d")},
      {"the variable, past a missing level",
       {{"SORELT_DRIVES", "C=" + link + "/gone/../c"}},
       'C',
       Folder("c")},
      {"the variable naming Z", {{"SORELT_DRIVES", "Z=" + link + "/e"}}, 'Z', Folder("e")},
      {"the file under XDG_CONFIG_HOME", {{"XDG_CONFIG_HOME", link + "/./config/"}}, 'C', Folder("c")},
      {"the file under ~/.config", {{"HOME", link + "//home/"}}, 'D', Folder("d")},
      {"the default under XDG_DATA_HOME",
       {{"XDG_DATA_HOME", link + "/data/"}},
       'C',
       Folder("data") + "/sorelt30/drive_c"},
      {"the default under an XDG_DATA_HOME of dots",
       {{"XDG_DATA_HOME", base + "//data/./"}},
       'C',
       Folder("data") + "/sorelt30/drive_c"},
      {"the default under ~/.local/share",
       {{"HOME", link + "/plain/"}},
       'C',
       plain + "/.local/share/sorelt30/drive_c"},
  };
  const fs::path start = fs::current_path();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const auto given = [&](const char* name, const char* otherwise) {
      for (const auto& [n, value] : c.Env)
        if (std::string_view(n) == name) return value.c_str();
      return otherwise;
    };
    const std::string letter(1, c.Letter);
    {
      TEnv env({{"SORELT_DRIVES", given("SORELT_DRIVES", nullptr)},
                {"XDG_CONFIG_HOME", given("XDG_CONFIG_HOME", nullptr)},
                {"XDG_DATA_HOME", given("XDG_DATA_HOME", nullptr)},
                {"HOME", given("HOME", plain.c_str())}});
      EXPECT_EQ(dos::DriveRoot(c.Letter), c.Root);  // the default drive C made now
      ASSERT_TRUE(fs::is_directory(c.Root));
      fs::create_directory(c.Root + "/SORELT30");
      std::string dosPath;
      EXPECT_TRUE(dos::HostToDosPath(link + c.Root.substr(base.size()) + "/SORELT30", dosPath));
      EXPECT_EQ(dosPath, letter + ":\\SORELT30");
      fs::current_path(c.Root + "/SORELT30");
      dos::ResetDrives();
      EXPECT_EQ(dos::GetCurDrive(), c.Letter);
      EXPECT_EQ(dos::GetDir(0, dosPath), 0);
      EXPECT_EQ(dosPath, letter + ":\\SORELT30");
      fs::current_path(start);
    }
    fs::remove_all(c.Root + "/SORELT30");
    fs::remove_all(Folders.Base() / "data" / "sorelt30");
    fs::remove_all(plain + "/.local");
  }
}

TEST_F(DosDrivesFile, AFileOfCommentsOnlyGivesTheDefaultAndAPipeIsNotWaitedOn) {
  const std::string config = Folder("config"), data = Folder("data");
  TEnv env(
      {{"SORELT_DRIVES", nullptr}, {"XDG_CONFIG_HOME", config.c_str()}, {"XDG_DATA_HOME", data.c_str()}});
  Write(File(), "# nothing yet\n\n");
  dos::ResetDrives();
  EXPECT_EQ(dos::DriveRoot('C'), Folder("data") + "/sorelt30/drive_c");
  // Removed first, because mkfifo fails on a name that exists.
  fs::remove(File());
  // Opening a pipe for reading normally waits for a writer, and there is none, so a plain open
  // would hang the test.
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  // The check above has loaded the table; without a reset it would answer from memory and the pipe
  // would not be looked at.
  dos::ResetDrives();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dos::DriveRoot('C'), Folder("data") + "/sorelt30/drive_c");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), File().string() + ": cannot be read, ignored\n");
}

TEST_F(DosDrivesFile, ALongFileIsReadWholeAndOneTooLongToBeATableIsIgnoredWithAWarning) {
  const std::string config = Folder("config"), data = Folder("data");
  TEnv env(
      {{"SORELT_DRIVES", nullptr}, {"XDG_CONFIG_HOME", config.c_str()}, {"XDG_DATA_HOME", data.c_str()}});
  // Comments up to a few bytes before 64 KiB, so that the entry of drive C straddles it.
  const std::size_t straddle = 64 * 1024 - 5;
  std::string comments;
  while (comments.size() + 80 <= straddle) comments += "#" + std::string(78, '-') + "\n";
  // The last comment fills the gap exactly: 819 lines of 80 bytes make 65520, and one "#", 9
  // dashes and a line end bring it to 65531. The entry for C then starts 5 bytes before the 64 KiB
  // mark and runs across it.
  comments += "#" + std::string(straddle - comments.size() - 2, '-') + "\n";
  ASSERT_EQ(comments.size(), straddle);
  Write(File(), comments + "C=" + Folder("c") + "\nD=" + Folder("d") + "\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dos::DriveRoot('C'), Folder("c"));
  EXPECT_EQ(dos::DriveRoot('D'), Folder("d"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // Past a mebibyte it is no table: named in a warning, and the default drive C.
  std::string huge;
  while (huge.size() <= 1024 * 1024) huge += comments;
  // Seventeen copies of the comments make 1114027 bytes, just past the limit of 1048576. The
  // entries at the end are valid, so a reader that cut the file short or ignored the limit would
  // give another result.
  Write(File(), huge + "C=" + Folder("c") + "\nD=" + Folder("d") + "\n");
  dos::ResetDrives();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(dos::DriveRoot('C'), Folder("data") + "/sorelt30/drive_c");
  EXPECT_FALSE(dos::DriveExists('D'));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            File().string() + ": longer than 1048576 bytes, ignored\n");
}

// A table's warnings hold outside text: the variable's entries, the file's lines and
// the file's own name, from XDG_CONFIG_HOME.
TEST_F(DosDrivesFile, WarningsShowNoControlATerminalWouldObey) {
  const std::string config = Folder("config"), data = Folder("data");
  // Holds the terminal's control introducer in three forms: as a UTF-8 character (C2 9B), as the
  // single byte 9B, and as ESC with a bracket. The literal is split because the digits that follow
  // would be taken into the hex escapes.
  const std::string csi =
      "\xC2\x9B"
      "2J\xC2\x9B"
      "7m$ \x9B"
      "0m\x1b[H";
  // The control bytes appear as \x and two capital hex digits, while the printable text between
  // them stays.
  const std::string shown = "\\xC2\\x9B2J\\xC2\\x9B7m$ \\x9B0m\\x1B[H";
  // Stays in force for the three blocks below, each of which has its own TEnv for the drive
  // settings.
  TEnv locale({{"LC_ALL", "C.UTF-8"}});
  {
    // The joined string lives until the end of this statement, and setenv copies it, so the
    // pointer is not needed later.
    TEnv env({{"SORELT_DRIVES", ("Q" + csi + ";C=/tmp").c_str()}});
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(dos::DriveExists('C'));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "SORELT_DRIVES: entry \"Q" + shown + "\" ignored\n");
  }
  {
    TEnv env(
        {{"SORELT_DRIVES", nullptr}, {"XDG_CONFIG_HOME", config.c_str()}, {"XDG_DATA_HOME", data.c_str()}});
    Write(File(), "C=/tmp\nD=" + csi + "\n");
    dos::ResetDrives();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(dos::DriveExists('C'));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              File().string() + ":2: entry \"D=" + shown + "\" ignored\n");
  }
  {
    // A folder named with controls whose drives file is a folder: it cannot be read.
    const fs::path odd = Folders.Base() / ("cfg" + csi);
    // Makes a folder where the file should be, which leaves something there that cannot be read as
    // text.
    fs::create_directories(odd / "sorelt30" / "drives");
    const std::string oddConfig = odd.string();
    TEnv env({{"SORELT_DRIVES", nullptr},
              {"XDG_CONFIG_HOME", oddConfig.c_str()},
              {"XDG_DATA_HOME", data.c_str()}});
    ::testing::internal::CaptureStderr();
    // The unreadable file is passed over and the default drive C takes its place.
    EXPECT_TRUE(dos::DriveExists('C'));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              Folders.Base().string() + "/cfg" + shown + "/sorelt30/drives: cannot be read, ignored\n");
  }
}

// The warnings of a table loaded before the screen is taken over come after the
// screen has been given back: here after everything else the program wrote.
TEST(DosDrivesWarnings, ATableLoadedFirstTellsItsWarningsWhenTheProgramEnds) {
  // In this style the child runs the test program afresh, so it starts without a table or a
  // warning state left by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pattern is anchored at both ends and so covers the whole of stderr: the warning must come
  // after the program's own line and appear once. The setenv happens in the child and does not
  // reach the other tests.
  EXPECT_EXIT(
      {
        setenv("SORELT_DRIVES", "C=/tmp;Q", 1);
        dos::ResetDrives();
        dos::LoadDriveTable();
        std::fputs("the program's screen\n", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^the program's screen\nSORELT_DRIVES: entry \"Q\" ignored\n$");
}

// A program that must print nothing of its own reads the table without a word, and
// a later read (a reset, as a test makes) stays silent too.
TEST(DosDrivesWarnings, ATableLoadedQuietlyTellsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code 1 marks a table that was not read properly. Finding C but not Q shows that the
  // bad entry was met and passed over, so the silence does not come from an unread table.
  EXPECT_EXIT(
      {
        setenv("SORELT_DRIVES", "C=/tmp;Q", 1);
        dos::ResetDrives();
        dos::LoadDriveTableQuietly();
        if (!dos::DriveExists('C') || dos::DriveExists('Q')) std::exit(1);
        dos::ResetDrives();
        if (!dos::DriveExists('C')) std::exit(1);
        std::fputs("only this\n", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^only this\n$");
}

}  // namespace
