// The start-up batch file interpreter, with a recording console in place of the
// screen and of running programs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoexec/batch.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "support/dos_temp_drives.h"

namespace {

using autoexec::TBatchLine;

// Everything the interpreter did, in order: "out:TEXT" for a line shown and
// "run:PROGRAM|ARG|ARG" for a program started.
struct TRecorder {
  std::vector<std::string> Events;
  std::vector<std::string> Runnable;  // programs that exist; any other fails with 2
  autoexec::TConsole Console;

  // Both callbacks hold this recorder's address, so a copy of it would still write its events into
  // the original. Use it where it was built.
  TRecorder() {
    Console.WriteLine = [this](std::string_view text) { Events.push_back("out:" + std::string(text)); };
    Console.Run = [this](const std::string& program, const std::vector<std::string>& args, int& exitCode) {
      std::string e = "run:" + program;
      for (const std::string& a : args) e += "|" + a;
      // Recorded before the name is looked up, so a missing program still leaves its "run:" event
      // ahead of the message that reports it.
      Events.push_back(e);
      for (const std::string& r : Runnable) {
        if (r == program) {
          // A program that is found ends with a nonzero exit code while the call itself returns 0.
          // The two are separate results, and the run-order test shows that such an exit code
          // neither stops the batch nor prints anything.
          exitCode = 3;
          return 0;
        }
      }
      return static_cast<int>(dos::deFileNotFound);
    };
  }
};

TEST(AutoexecParse, LinesAreReadAsTheCommandInterpreterReadsThem) {
  struct {
    const char* Line;
    // The command word has to match whole, so "REMARK x" and "ECHOES loud" are programs. A dot
    // straight after ECHO makes the rest plain text: "ECHO.ON" prints ON, where "@ @ Echo On"
    // switches echoing on.
    TBatchLine::TKind Kind;
    bool Quiet;
    // Shown is the line without its leading blanks and at signs but with its trailing blanks, so "
    // @prog  a\t b  " gives "prog  a\t b  ". Text is the message or the program name; a message
    // loses the blanks before it and keeps those inside and after it.
    std::string Shown, Text;
    // Arguments are split at spaces and tabs and at nothing else. Quotes, redirections, pipes and
    // percent signs stay ordinary characters, so a quoted "a b" becomes two arguments, each with
    // one of the quotes.
    std::vector<std::string> Args;
  } cases[] = {
      {"", TBatchLine::blSkip, false, "", "", {}},
      {"  \t ", TBatchLine::blSkip, false, "", "", {}},
      {":start", TBatchLine::blSkip, false, ":start", "", {}},
      {"REM anything > at | all %PATH%", TBatchLine::blRem, false, "REM anything > at | all %PATH%", "", {}},
      {"  rem", TBatchLine::blRem, false, "rem", "", {}},
      {"@ECHO OFF", TBatchLine::blEchoOff, true, "ECHO OFF", "", {}},
      {"echo off  ", TBatchLine::blEchoOff, false, "echo off  ", "", {}},
      {"@ @ Echo On", TBatchLine::blEchoOn, true, "Echo On", "", {}},
      {"ECHO", TBatchLine::blEchoState, false, "ECHO", "", {}},
      {"ECHO   ", TBatchLine::blEchoState, false, "ECHO   ", "", {}},
      {"ECHO Hello,  world ", TBatchLine::blEcho, false, "ECHO Hello,  world ", "Hello,  world ", {}},
      {"ECHO  offside", TBatchLine::blEcho, false, "ECHO  offside", "offside", {}},
      {"ECHO.", TBatchLine::blEcho, false, "ECHO.", "", {}},
      {"ECHO.ON", TBatchLine::blEcho, false, "ECHO.ON", "ON", {}},
      {"ECHO a > b | c", TBatchLine::blEcho, false, "ECHO a > b | c", "a > b | c", {}},
      {"C:\\SORELT30\\SORELT30.EXE \\SORELT30",
       TBatchLine::blRun,
       false,
       "C:\\SORELT30\\SORELT30.EXE \\SORELT30",
       "C:\\SORELT30\\SORELT30.EXE",
       {"\\SORELT30"}},
      {" @prog  a\t b  ", TBatchLine::blRun, true, "prog  a\t b  ", "prog", {"a", "b"}},
      {"ECHOES loud", TBatchLine::blRun, false, "ECHOES loud", "ECHOES", {"loud"}},
      {"REMARK x", TBatchLine::blRun, false, "REMARK x", "REMARK", {"x"}},
      {"prog \"a b\" $X %Y% >o <i |p ; & `z`",
       TBatchLine::blRun,
       false,
       "prog \"a b\" $X %Y% >o <i |p ; & `z`",
       "prog",
       {"\"a", "b\"", "$X", "%Y%", ">o", "<i", "|p", ";", "&", "`z`"}},
  };
  for (const auto& c : cases) {
    const TBatchLine b = autoexec::ParseBatchLine(c.Line);
    EXPECT_EQ(b.Kind, c.Kind) << c.Line;
    EXPECT_EQ(b.Quiet, c.Quiet) << c.Line;
    EXPECT_EQ(b.Shown, c.Shown) << c.Line;
    EXPECT_EQ(b.Text, c.Text) << c.Line;
    EXPECT_EQ(b.Args, c.Args) << c.Line;
  }
}

// One letter with at most a colon is accepted and comes back in upper case. A path such as "D:\"
// is refused even though it names a drive.
TEST(AutoexecParse, DriveArgumentIsALetterWithOrWithoutColon) {
  struct {
    const char* Arg;
    bool Ok;
    char Letter;
  } cases[] = {{"D", true, 'D'}, {"d", true, 'D'},   {"e:", true, 'E'}, {"Z:", true, 'Z'}, {"", false, 0},
               {"DD", false, 0}, {"D:\\", false, 0}, {"1", false, 0},   {":", false, 0}};
  for (const auto& c : cases) {
    char letter = '?';
    EXPECT_EQ(autoexec::ParseDriveArgument(c.Arg, letter), c.Ok) << c.Arg;
    // After a refusal the letter is not looked at, so the 0 in those rows is a filler and no
    // promise about the output.
    if (c.Ok) {
      EXPECT_EQ(letter, c.Letter) << c.Arg;
    }
  }
}

class AutoexecRun : public ::testing::Test {
 protected:
  dos_test::TTempDrives Drives{"CD"};
  TRecorder Rec;
};

// Echoing is on at the start. A line is shown before it takes effect, so "ECHO OFF" still appears
// after the prompt while the later "ECHO ON" does not. The empty line shows nothing, and an at
// sign hides its own line even with echoing on.
TEST_F(AutoexecRun, EchoOnShowsEachCommandAfterThePromptUntilEchoOff) {
  Rec.Runnable = {"PROG"};
  autoexec::RunBatchLines({"REM first", "", "ECHO hi", "PROG x", "ECHO", "ECHO OFF", "REM quiet", "PROG y",
                           "ECHO", "ECHO ON", "@ECHO still quiet"},
                          Rec.Console);
  const std::vector<std::string> expected = {
      "out:C:\\>REM first", "out:C:\\>ECHO hi", "out:hi",          "out:C:\\>PROG x",
      "run:PROG|x",         "out:C:\\>ECHO",    "out:ECHO is on",  "out:C:\\>ECHO OFF",
      "run:PROG|y",         "out:ECHO is off",  "out:still quiet",
  };
  EXPECT_EQ(Rec.Events, expected);
}

TEST_F(AutoexecRun, BatchWithRemEchoMissingAndPresentProgramRunsInOrder) {
  // The other program is left out of the list on purpose: its failure must give the message and
  // let the remaining lines run.
  Rec.Runnable = {"C:\\BIN\\SAY"};
  autoexec::RunBatchLines({"@ECHO OFF", "REM set up", "ECHO Before", "C:\\NOWHERE\\MISSING arg",
                           "C:\\BIN\\SAY one two", "ECHO After"},
                          Rec.Console);
  const std::vector<std::string> expected = {"out:Before", "run:C:\\NOWHERE\\MISSING|arg",
                                             "out:Bad command or file name", "run:C:\\BIN\\SAY|one|two",
                                             "out:After"};
  EXPECT_EQ(Rec.Events, expected);
}

// A program that is there but that the host has no descriptor or memory to start is
// no bad command: the line says what is missing.
TEST_F(AutoexecRun, AProgramTheHostCannotStartSaysWhatIsMissing) {
  // The two shortages name the program. The other three errors, access denied among them, all give
  // the one general message.
  const struct {
    int Error;
    const char* Shown;
  } cases[] = {{dos::deTooManyOpenFiles, "out:Cannot run C:\\BIN\\SAY: too many open files"},
               {dos::deNotEnoughMemory, "out:Cannot run C:\\BIN\\SAY: not enough memory"},
               {dos::deFileNotFound, "out:Bad command or file name"},
               {dos::dePathNotFound, "out:Bad command or file name"},
               {dos::deAccessDenied, "out:Bad command or file name"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    // The recorder serves the whole loop, so the events of the previous case have to go first.
    Rec.Events.clear();
    // This replaces the recorder's own callback, so the list of runnable programs plays no part
    // here and nothing records a "run:" event.
    Rec.Console.Run = [&](const std::string&, const std::vector<std::string>&, int&) { return c.Error; };
    autoexec::RunBatchLines({"@C:\\BIN\\SAY one", "@ECHO next"}, Rec.Console);
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{c.Shown, "out:next"}));
  }
}

TEST_F(AutoexecRun, PromptShowsTheCurrentDirectory) {
  Drives.MakeDir('D', "Work");
  // The directory is entered in capitals but the prompt shows "Work", the spelling on the disk.
  ASSERT_EQ(dos::ChDir("D:\\WORK"), 0);
  autoexec::RunBatchLines({"REM x"}, Rec.Console);
  EXPECT_EQ(Rec.Events, std::vector<std::string>{"out:D:\\Work>REM x"});
}

TEST_F(AutoexecRun, StartupFileRunsOnItsDriveWithTheRootCurrent) {
  Drives.MakeDir('C', "Elsewhere");
  // The test starts on another drive and below its root, so both the change of drive and the
  // change to the root can be seen.
  ASSERT_EQ(dos::ChDir("C:\\ELSEWHERE"), 0);
  Drives.WriteFile('D', "autoexec.BAT", "@ECHO OFF\r\nPROG \\SORELT30\r\n");
  std::string seenDir;
  // The directory is read while the program would be running, as that is the moment when it must
  // be the root of D.
  Rec.Console.Run = [&](const std::string& program, const std::vector<std::string>& args, int&) {
    Rec.Events.push_back("run:" + program + "|" + args.at(0));
    dos::GetDir(0, seenDir);
    return 0;
  };
  EXPECT_EQ(autoexec::RunStartupFile('d', Rec.Console), 0);
  EXPECT_EQ(Rec.Events, std::vector<std::string>{"run:PROG|\\SORELT30"});
  EXPECT_EQ(seenDir, "D:\\");
}

TEST_F(AutoexecRun, MissingStartupFileIsAQuietSuccess) {
  // A missing file gives 0 and no output, unlike a missing drive or a file that is there but
  // cannot be read, which both give 1.
  EXPECT_EQ(autoexec::RunStartupFile('C', Rec.Console), 0);
  EXPECT_TRUE(Rec.Events.empty());
}

TEST_F(AutoexecRun, DriveThatDoesNotExistIsReported) {
  EXPECT_EQ(autoexec::RunStartupFile('Q', Rec.Console), 1);
  EXPECT_EQ(Rec.Events, std::vector<std::string>{"out:Invalid drive"});
}

TEST_F(AutoexecRun, UnreadableStartupFileIsReported) {
  // A directory in the file's place exists but cannot be read as text, which does not depend on
  // the rights of the user running the test.
  Drives.MakeDir('C', "AUTOEXEC.BAT");
  EXPECT_EQ(autoexec::RunStartupFile('C', Rec.Console), 1);
  ASSERT_EQ(Rec.Events.size(), 1u);
  // The text after the path depends on the error, so just the beginning is compared.
  EXPECT_TRUE(Rec.Events[0].starts_with("out:Cannot read C:\\AutoExec.bat: ")) << Rec.Events[0];
}

TEST_F(AutoexecRun, AnyLineEndEndsALineAndCtrlZEndsTheFile) {
  // A long line ended by LF, as a host editor writes it, then the start line that the
  // installer appends with CR LF, then a lone CR, then the end-of-file mark.
  const std::string longLine = "ECHO " + std::string(300, 'x');
  // The literal is cut after \x1a because a hexadecimal escape would take the E that follows as
  // one more digit.
  Drives.WriteFile('C', "AutoExec.bat",
                   longLine + "\nECHO two\r\nECHO three\rECHO four\r\n\x1a" + "ECHO after the end\r\n");
  std::vector<std::string> lines;
  ASSERT_EQ(autoexec::ReadBatchFile("C:\\AUTOEXEC.BAT", lines), 0);
  // CR LF counts as one line end: otherwise empty lines would stand between the commands. The
  // first line keeps all its 305 characters.
  EXPECT_EQ(lines, (std::vector<std::string>{longLine, "ECHO two", "ECHO three", "ECHO four"}));
  // Here a missing file is an error; turning it into a quiet success is left to RunStartupFile.
  EXPECT_EQ(autoexec::ReadBatchFile("C:\\NONE.BAT", lines), dos::deFileNotFound);
}

}  // namespace

namespace {

TEST_F(AutoexecRun, ByteOrderMarkIsNoPartOfTheFirstLine) {
  Drives.WriteFile('C', "AutoExec.bat", "\xEF\xBB\xBF@ECHO OFF\nPROG\n");
  Rec.Runnable = {"PROG"};
  EXPECT_EQ(autoexec::RunStartupFile('C', Rec.Console), 0);
  // Had the mark stayed on the first line, echoing would not have been switched off and PROG would
  // have been shown after a prompt.
  EXPECT_EQ(Rec.Events, std::vector<std::string>{"run:PROG"});
}

// A program gets its arguments as strings that end at a NUL, so such a line would
// run something other than what it says.
TEST_F(AutoexecRun, LineHoldingANulByteIsNotRun) {
  Rec.Runnable = {"PROG"};
  // Built by count, since a "\0" literal added to a string ends at once and adds nothing.
  const std::string nul(1, '\0');
  // PROG is runnable, so the two messages come from the NUL, in an argument and then in the
  // program name. No "run:" event precedes them, and the third line still runs.
  autoexec::RunBatchLines({"@PROG \\DIR" + nul + "x", "@PROG" + nul, "@PROG ok"}, Rec.Console);
  EXPECT_EQ(Rec.Events, (std::vector<std::string>{"out:Bad command or file name",
                                                  "out:Bad command or file name", "run:PROG|ok"}));
}

}  // namespace
