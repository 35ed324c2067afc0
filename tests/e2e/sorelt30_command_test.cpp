// The sorelt30 command as a user runs it: the installed verse program full screen,
// or the next verse as plain text without any terminal, the rotation moved only once
// the text is out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

// The literal is split because a hex escape takes in each hex digit after it: "\x1bc" would be
// read as the single value 0x1bc, too large for a char. Escape followed by a letter is how a
// terminal sends Alt with that letter.
const char* const AltC =
    "\x1b"
    "c";

// Runs the command in two ways over the same two-verse installation: Command without a terminal,
// where output and status are compared exactly, and StartCommand on a pseudo-terminal. Ini then
// shows whether the run moved the rotation.
class Sorelt30CommandTest : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    // A fatal assertion in the base's SetUp returns only from that function, so without this check
    // the verses would be installed into a folder that may not exist.
    if (HasFatalFailure()) return;
    InstallTwoVerses();
  }

  // The command without a terminal: standard input /dev/null, no TERM.
  THostRun Command(std::vector<std::string> args, TStandardOutput output = TStandardOutput::Pipe) {
    // The list is taken by value, so callers pass only the options and the program's path goes in
    // front of this copy.
    args.insert(args.begin(), SORELT30_COMMAND_EXE);
    THostOptions o;
    // Drive C is the test's own folder, so the command looks for the start line and the
    // installation there and not in the home of whoever runs the tests.
    o.Env = {{"SORELT_DRIVES", "C=" + Drive.string()}, {"LC_ALL", "C.UTF-8"}};
    o.Unset = {"TERM"};
    o.Output = output;
    return RunWithoutTerminal(args, o);
  }

  // Read from disk at each call and compared whole, so a change to any other byte of the settings
  // fails a test as well as a moved position.
  std::string Ini() const { return ReadFile(Program / "Sorelt30.ini"); }

  std::unique_ptr<TPtySession> StartCommand(std::vector<std::string> args = {}) {
    TPtyOptions o;
    o.Argv = {SORELT30_COMMAND_EXE};
    for (auto& a : args) o.Argv.push_back(a);
    return Start(o);
  }
};

TEST_F(Sorelt30CommandTest, RunsTheVerseProgramFullScreenAndEndsWithItsExitStatus) {
  auto s = StartCommand();
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "First verse."));
  EXPECT_TRUE(s->AltScreen());
  EXPECT_TRUE(s->WaitForText("Holy Verse", 10000, 4));
  // Sent only after the verse has been seen, so the key cannot arrive before the program has drawn
  // its window.
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
  EXPECT_EQ(Ini(), MovedOnIni);

  // The start line names the installation; the program's own status comes through
  // (run-time error 3: its folder is missing).
  WriteFile(Drive / "AutoExec.bat", "@ECHO OFF\r\nC:\\SORELT30\\SORELT30.EXE \\GONE\r\n");
  // Status 3 differs from the 1 and 2 that the command gives for its own errors in the other
  // tests, so it can only have been passed on from the program.
  auto failed = StartCommand();
  ASSERT_TRUE(failed);
  ASSERT_TRUE(failed->WaitForExit());
  EXPECT_EQ(failed->ExitCode(), 3) << failed->ScreenText();
}

// Two verses make a full round: the first run takes the settings from StartIni to MovedOnIni, the
// second back to StartIni. A verse with a reference prints as text, empty line, reference; the
// second has none and prints as one line.
TEST_F(Sorelt30CommandTest, PrintsTheNextVerseWithoutATerminalAndMovesOn) {
  THostRun first = Command({"--print"});
  EXPECT_EQ(first.Status, 0) << first.Err;
  EXPECT_EQ(first.Out, "First verse.\n\nOne 1:1\n");
  EXPECT_EQ(first.Err, "");
  EXPECT_EQ(Ini(), MovedOnIni);

  THostRun second = Command({"--print"});
  EXPECT_EQ(second.Out, "Second verse.\n");
  EXPECT_EQ(Ini(), StartIni);
}

TEST_F(Sorelt30CommandTest, AVerseThatCannotBeWrittenStaysNext) {
  std::vector<TStandardOutput> outputs = {TStandardOutput::BrokenPipe, TStandardOutput::Closed};
  // /dev/full opens normally but fails writes as a full disk would. Not every system has it, so
  // the case is added only where it can be written.
  if (access("/dev/full", W_OK) == 0) outputs.push_back(TStandardOutput::DevFull);
  for (const TStandardOutput output : outputs) {
    // The settings are not reset between passes: each output relies on the one before having left
    // the first verse next.
    THostRun r = Command({"--print"}, output);
    EXPECT_EQ(r.Status, 1) << static_cast<int>(output);
    EXPECT_NE(r.Err.find("sorelt30: cannot write to standard output"), std::string::npos) << r.Err;
    EXPECT_EQ(Ini(), StartIni) << static_cast<int>(output);
  }
  // Had any of the failed runs moved the rotation, this would not print the first verse.
  EXPECT_EQ(Command({"--print"}).Out, "First verse.\n\nOne 1:1\n");
}

TEST_F(Sorelt30CommandTest, AgainPrintsTheVerseShownLastAndLeavesTheRotation) {
  // At position 0 the last shown is the file's last verse.
  THostRun wrapped = Command({"--print", "--again"});
  EXPECT_EQ(wrapped.Status, 0) << wrapped.Err;
  EXPECT_EQ(wrapped.Out, "Second verse.\n");
  EXPECT_EQ(Ini(), StartIni);

  ASSERT_EQ(Command({"--print"}).Status, 0);
  // Run twice because an --again that stepped the stored position back would print the right verse
  // once and a different one the second time.
  for (int i = 0; i < 2; ++i) {
    THostRun again = Command({"--print", "--again"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, "First verse.\n\nOne 1:1\n");
    EXPECT_EQ(Ini(), MovedOnIni);
  }
  // A failed write is reported here too, although --again has no rotation to hold back.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Command({"--print", "--again"}, TStandardOutput::DevFull).Status, 1);
  }
  // --again alone is no command.
  EXPECT_EQ(Command({"--again"}).Status, 2);
}

TEST_F(Sorelt30CommandTest, NoVerseTextIsAnErrorThatLeavesTheRotation) {
  struct TCase {
    const char* What;
    std::string Ini, Data;
  };
  // Position 4 is just past "One$", whose characters stand at 0 to 3. In "One$$Three$" the
  // character at 4 is itself a $, so the record starting there is empty.
  const std::string moved = "verse line = 0000000004\r\n";
  // The third record does end in $, but only after 600 letters, and is still refused. In the last
  // case position 900 lies far beyond the four characters of data.
  const std::vector<TCase> cases = {
      {"no position", "other key= 1\r\n", Scramble("One$")},
      {"an empty record", moved, Scramble("One$$Three$")},
      {"no terminator", StartIni, Scramble(std::string(600, 'a') + "$")},
      {"a position past the end", "verse line = 0000000900\r\n", Scramble("One$")},
  };
  for (const TCase& c : cases) {
    // Both files are written anew for each case, so nothing carries over from the one before.
    WriteFile(Program / "Sorelt30.ini", c.Ini);
    WriteFile(Program / "Sorelt30.dat", c.Data);
    THostRun r = Command({"--print"});
    EXPECT_EQ(r.Status, 1) << c.What;
    EXPECT_EQ(r.Out, "") << c.What;
    EXPECT_TRUE(r.Err.starts_with("sorelt30: ")) << c.What << ": " << r.Err;
    // The settings must stay as they were, even when unusable: the command neither repairs the
    // position nor starts over at the first verse.
    EXPECT_EQ(Ini(), c.Ini) << c.What;
  }
  fs::remove(Program / "Sorelt30.dat");
  THostRun noData = Command({"--print"});
  EXPECT_EQ(noData.Status, 1);
  EXPECT_NE(noData.Err.find("Sorelt30.dat"), std::string::npos) << noData.Err;
}

TEST_F(Sorelt30CommandTest, TheStartLineOnDriveCNamesTheInstallation) {
  const fs::path other = Drive / "VERSES";
  fs::create_directories(other);
  fs::copy_file(Program / "Sorelt30.exe", other / "Sorelt30.exe");
  WriteFile(other / "Sorelt30.dat", Scramble("Elsewhere.$"));
  WriteFile(other / "Sorelt30.ini", StartIni);
  // The REM line names the usual folder and must be passed over. The line that counts is in lower
  // case and lacks .exe, yet has to find VERSES/Sorelt30.exe.
  WriteFile(Drive / "AutoExec.bat",
            "@echo off\r\nREM C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\nc:\\verses\\sorelt30 \\VERSES\r\n");
  THostRun r = Command({"--print"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Out, "Elsewhere.\n");
  // This reads the settings in the usual folder, which must stay untouched while the verse comes
  // from VERSES.
  EXPECT_EQ(Ini(), StartIni);
}

// The installation's program a link whose file is gone: the packaged program of a
// removed package, or a file of the user's own. The command names the file and the
// way back and runs nothing; --print needs only the data and settings files.
TEST_F(Sorelt30CommandTest, AProgramLinkThatLeadsNowhereIsToldAndPrintStillWorks) {
  struct TCase {
    fs::path Target;
    std::string Said;
  };
  // Neither target exists during the loop, so both links dangle. The cases differ only in the
  // target's path, which therefore decides the message expected.
  const fs::path packaged = Base / "usr/lib/sorelt30/Sorelt30.ex_";
  const fs::path own = Base / "programs/verse";
  const TCase cases[] = {
      {packaged, "sorelt30: the verse program " + packaged.string() +
                     " that C:\\SORELT30\\SORELT30.EXE leads to is gone: reinstall the sorelt30 package (apt "
                     "install sorelt30), or run sorelt30-setup again\n"},
      {own, "sorelt30: C:\\SORELT30\\SORELT30.EXE is a link to " + own.string() +
                ", which is gone; run sorelt30-setup to install the verse program again\n"},
  };
  WriteFile(Drive / "AutoExec.bat", "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n");
  fs::remove(Program / "Sorelt30.exe");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target.string());
    // Removes the link of the previous pass, since create_symlink fails on an existing name. On
    // the first pass there is nothing left to remove, which fs::remove accepts.
    fs::remove(Program / "Sorelt30.exe");
    fs::create_symlink(c.Target, Program / "Sorelt30.exe");
    // The --print at the end of the previous pass moved the rotation, so it is set back.
    WriteFile(Program / "Sorelt30.ini", StartIni);
    const THostRun shown = Command({});
    EXPECT_EQ(shown.Status, 1);
    EXPECT_EQ(shown.Out, "");
    EXPECT_EQ(shown.Err, c.Said);
    EXPECT_EQ(Ini(), StartIni);
    // Also on a terminal, where the program would take the screen.
    auto s = StartCommand();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 1);
    EXPECT_FALSE(s->AltScreen());
    EXPECT_EQ(Ini(), StartIni);

    const THostRun printed = Command({"--print"});
    EXPECT_EQ(printed.Status, 0) << printed.Err;
    EXPECT_EQ(printed.Out, "First verse.\n\nOne 1:1\n");
    EXPECT_EQ(printed.Err, "");
    EXPECT_EQ(Ini(), MovedOnIni);
    const THostRun again = Command({"--print", "--again"});
    EXPECT_EQ(again.Status, 0) << again.Err;
    EXPECT_EQ(again.Out, printed.Out);
  }
  // The link leading somewhere again: the program runs.
  fs::create_directories(packaged.parent_path());
  fs::copy_file(SORELT30_EXE, packaged);
  fs::remove(Program / "Sorelt30.exe");
  // The loop ended with the link to the other target, so it is replaced by one to the packaged
  // path, where a real program now stands.
  fs::create_symlink(packaged, Program / "Sorelt30.exe");
  auto s = StartCommand();
  ASSERT_TRUE(s);
  // The last pass printed the first verse and moved on, so the second is the one due.
  ASSERT_TRUE(See(*s, "Second verse."));
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
}

TEST_F(Sorelt30CommandTest, WithoutAnInstallationItNamesSetupAndMakesNothing) {
  fs::remove_all(Program);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"--print"}, {"--print", "--again"}}) {
    THostRun r = Command(args);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("sorelt30-setup"), std::string::npos) << r.Err;
  }
  // Removing the program folder left the drive empty, so anything found here would have been made
  // by one of the three runs.
  EXPECT_TRUE(fs::is_empty(Drive));

  // No drive table at all: the default drive C is not made.
  const fs::path home = Base / "home";
  fs::create_directories(home);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--print"}}) {
    // Built by hand because Command would set SORELT_DRIVES, and this part needs it absent.
    std::vector<std::string> argv = {SORELT30_COMMAND_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    THostOptions o;
    o.Env = {{"HOME", home.string()}};
    // The XDG variables could lead the command to folders outside the test's home, and an empty
    // home would then prove nothing.
    o.Unset = {"SORELT_DRIVES", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TERM"};
    THostRun r = RunWithoutTerminal(argv, o);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("sorelt30-setup"), std::string::npos) << r.Err;
  }
  EXPECT_TRUE(fs::is_empty(home));
}

}  // namespace
