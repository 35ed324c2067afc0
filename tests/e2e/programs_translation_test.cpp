// The reader's own Bible, from installation to the first start: the build installed
// into a temporary prefix, the installed sorelt30-setup --translation NAME run on a
// pseudo-terminal onto a drive mapped to a temporary folder, then the verse program
// started by the start line setup wrote.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#if SORELT_HAVE_SWORD
#include "support/sword_module.h"
#endif
#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

class TranslationE2E : public TDriveFolderTest {
 protected:
  void SetUp() override {
    TDriveFolderTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before Base is used.
    if (HasFatalFailure()) return;
    Prefix = Base / "prefix";
    Temp = Base / "tmp";
    fs::create_directories(Temp);
    fs::create_directories(Base / "home");
    // The install is repeated for every test, so a test may delete files from Prefix without
    // affecting the others.
    ASSERT_EQ(RunQuietly({CMAKE_EXE, "--install", SORELT_BINARY_DIR, "--prefix", Prefix.string()}), 0);
  }

  // The installed program with drive C the fixture's, temporary files in Temp (or
  // where `tmpdir` says) and a home of its own (no modules of the user's).
  std::unique_ptr<TPtySession> StartInstalled(const std::vector<std::string>& argv, const std::string& term,
                                              const fs::path& cwd = {}, const std::string& tmpdir = {}) {
    TPtyOptions o;
    o.Argv = argv;
    o.Env = {{"SORELT_DRIVES", "C=" + Drive.string()},
             {"TMPDIR", tmpdir.empty() ? Temp.string() : tmpdir},
             {"HOME", (Base / "home").string()},
             {"SWORD_PATH", ""},
             {"TERM", term},
             {"LC_ALL", "C.UTF-8"}};
    o.Cwd = cwd.empty() ? Base.string() : cwd.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_NE(s, nullptr) << error;
    return s;
  }

  bool TempIsEmpty() const { return fs::is_empty(Temp); }

  // Past the build's messages, which wait on the terminal for Enter, to setup.
  static bool StartSetup(TPtySession& s) {
    if (!s.WaitForText("press Enter to start setup", 30000)) {
      ADD_FAILURE() << "no prompt:\n" << s.ScreenText();
      return false;
    }
    return s.Send("\r") && s.WaitForText("Always Serving The Lord", 30000);
  }

  fs::path Prefix, Temp;
};

#if SORELT_HAVE_SWORD

TEST_F(TranslationE2E, TheFirstStartShowsTheFirstVerseOfTheChosenTranslation) {
  struct TCase {
    std::string Module, Term, Text, Reference;
  };
  const TCase cases[] = {
      {"spaRV1909eb", "xterm-256color", "EN el principio crió Dios los cielos y la tierra.", "Génesis 1:1"},
      {"spaRV1909eb", "linux", "EN el principio crió Dios los cielos y la tierra.", "Génesis 1:1"},
      {"engWEB2015eb", "xterm-256color", "In the beginning, God created the heavens and the earth.",
       "Genesis 1:1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Module + " on " + c.Term);
    fs::remove_all(Drive);
    fs::create_directories(Drive);
    {
      auto s = StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", c.Module}, c.Term);
      ASSERT_TRUE(s);
      ASSERT_TRUE(StartSetup(*s)) << s->ScreenText();
      // Setup runs from the temporary distribution folder, and only then.
      EXPECT_FALSE(TempIsEmpty());
      ASSERT_TRUE(s->Send("\r"));
      ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
      ASSERT_TRUE(s->Send("\x1bi"));
      ASSERT_TRUE(See(*s, "Installation Menu"));
      ASSERT_TRUE(s->Send("\r"));
      ASSERT_TRUE(See(*s, "Setup is about to add"));
      ASSERT_TRUE(
          s->Send("\x1b"
                  "a"));
      ASSERT_TRUE(See(*s, "Autoexec.bat Doesn't Exist."));
      ASSERT_TRUE(s->Send("\r"));
      ASSERT_TRUE(See(*s, "Installation Complete."));
      ASSERT_TRUE(Gone(*s, "Installation Complete."));
      ASSERT_TRUE(s->Send("\x1bx"));
      ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
      EXPECT_EQ(s->ExitCode(), 0);
    }
    EXPECT_TRUE(TempIsEmpty());
    // The start line's drive is the current one, as when the start-up file runs it.
    // The other three files are the delivered ones; the help names the module's Bible.
    for (const char* f : {"Color.Pal", "Sorelt30.ini"})
      EXPECT_EQ(ReadFile(Drive / "SORELT30" / f), ReadFile(Prefix / "lib/sorelt30" / f)) << f;
    EXPECT_EQ(ReadFile(Drive / "SORELT30/Sorelt30.exe"), ReadFile(Prefix / "lib/sorelt30/Sorelt30.ex_"));
    for (const char* f : {"Sorelt30.dat", "Help.hlp"})
      EXPECT_NE(ReadFile(Drive / "SORELT30" / f), ReadFile(Prefix / "lib/sorelt30" / f)) << f;

    auto v = StartInstalled({(Drive / "SORELT30/Sorelt30.exe").string(), "\\SORELT30"}, c.Term, Drive);
    ASSERT_TRUE(v);
    EXPECT_TRUE(See(*v, c.Text)) << v->ScreenText();
    EXPECT_TRUE(See(*v, c.Reference)) << v->ScreenText();
    ASSERT_TRUE(
        v->Send("\x1b"
                "c"));
    ASSERT_TRUE(v->WaitForExit()) << v->ScreenText();
    EXPECT_EQ(v->ExitCode(), 0);
  }
}

TEST_F(TranslationE2E, AMissingModuleOrPackageStopsBeforeSetupStarts) {
  auto s =
      StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "NoSuchBible"}, "xterm");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit(30000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 1);
  EXPECT_NE(s->ScreenText().find("no SWORD module \"NoSuchBible\""), std::string::npos) << s->ScreenText();
  // The raw output is searched, not the screen, so a box drawn and erased again would still be
  // found.
  EXPECT_EQ(s->Output().find("Always Serving"), std::string::npos);
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_TRUE(fs::is_empty(Drive));

  // Without the SWORD build of the data tool, the package that has it is named.
  fs::remove(Prefix / "bin/sorelt-versedata-sword");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--translation", "spaRV1909eb"},
                                               std::vector<std::string>{"--list-translations"}}) {
    std::vector<std::string> argv = {(Prefix / "bin/sorelt30-setup").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto t = StartInstalled(argv, "xterm");
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->WaitForExit(30000)) << t->ScreenText();
    EXPECT_EQ(t->ExitCode(), 1);
    EXPECT_NE(t->ScreenText().find("translations need the package sorelt30-sword"), std::string::npos)
        << t->ScreenText();
  }
  EXPECT_TRUE(TempIsEmpty());
}

// A module name is passed on as it is and never reaches the terminal as a control:
// not by way of the shell's echo, which takes a backslash as an escape.
TEST_F(TranslationE2E, AModuleNameIsNeverTakenForEscapesOrControls) {
  for (const std::string name : {"a\\033[2Jb", "a\\cb", "e\x1b]0;HACKED\x07", "$(id)", "it's \"q\""}) {
    SCOPED_TRACE(name);
    THostOptions o;
    o.Env = {{"TMPDIR", Temp.string()},
             {"HOME", (Base / "home").string()},
             {"SWORD_PATH", ""},
             {"LC_ALL", "C.UTF-8"}};
    const THostRun r =
        RunWithoutTerminal({(Prefix / "bin/sorelt30-setup").string(), "--translation", name}, o);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err.find('\x1b'), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("no SWORD module \""), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Err.ends_with("setup was not started\n")) << r.Err;
    EXPECT_TRUE(TempIsEmpty());
  }
}

TEST_F(TranslationE2E, ASignalRemovesTheTemporaryFolder) {
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    auto s =
        StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "spaRV1909eb"}, "xterm");
    ASSERT_TRUE(s);
    ASSERT_TRUE(StartSetup(*s)) << s->ScreenText();
    EXPECT_FALSE(TempIsEmpty());
    // As when the terminal goes: the script and setup, its whole process group.
    ASSERT_EQ(kill(-s->Pid(), sig), 0);
    ASSERT_TRUE(s->WaitForExit(30000));
    EXPECT_TRUE(TempIsEmpty());
  }
}

TEST_F(TranslationE2E, ARelativeTmpdirIsTakenFromTheCurrentFolderAndNoTemporaryFolderIsNamed) {
  // TMPDIR "tmp" from Base is Temp; setup then runs with its own folder current.
  auto s = StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "spaRV1909eb"}, "xterm",
                          {}, "tmp");
  ASSERT_TRUE(s);
  ASSERT_TRUE(StartSetup(*s)) << s->ScreenText();
  EXPECT_FALSE(TempIsEmpty());
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  ASSERT_TRUE(s->Send("\x1bx"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_TRUE(fs::is_empty(Drive));
  // What was said before setup took the screen: no temporary folder, and no rotation
  // said to start over where no installation is.
  for (const char* text : {"sorelt30-setup.", "rotation"})
    EXPECT_EQ(s->Output().find(text), std::string::npos) << text << " in: " << s->Output();
}

TEST_F(TranslationE2E, ARelativeTmpdirInAFolderThatWasRemovedStopsWithAMessage) {
  const fs::path gone = Base / "gone";
  fs::create_directories(gone);
  auto s =
      StartInstalled({"/bin/sh", "-c", "cd \"$1\" && rmdir \"$1\" && exec \"$0\" --translation spaRV1909eb",
                      (Prefix / "bin/sorelt30-setup").string(), gone.string()},
                     "xterm", {}, "tmp");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit(30000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 1);
  EXPECT_NE(s->Output().find("TMPDIR \"tmp\" is relative"), std::string::npos) << s->Output();
  EXPECT_TRUE(TempIsEmpty());
  EXPECT_TRUE(fs::is_empty(Drive));
}

TEST_F(TranslationE2E, TheTranslationsAreListed) {
  auto s = StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--list-translations"}, "xterm");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit(30000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_NE(s->ScreenText().find("spaRV1909eb   es  Reina Valera 1909"), std::string::npos)
      << s->ScreenText();
  EXPECT_NE(s->ScreenText().find("engWEB2015eb  en  World English Bible"), std::string::npos)
      << s->ScreenText();
}

// Modules of the test's own, in the home the installed commands get.
class OwnModuleE2E : public TranslationE2E {
 protected:
  void SetUp() override {
    TranslationE2E::SetUp();
    if (HasFatalFailure()) return;
    // Two verses of the delivered list; the others are skipped, each with a warning.
    sword_module::Make(Base / "home", "SoreltOwn", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n",
                       {{"Genesis 1:1", "At first the test made the verses."},
                        {"Matthew 5:14", "Ye are the light of the test."}},
                       "Sorelt Test Bible");
  }
};

// Setup's screen would hide what the build said: on the terminal the messages wait
// for Enter before setup starts, and the help the installation gets names the
// module's Bible where the verse window's help is shown.
TEST_F(OwnModuleE2E, TheBuildsMessagesShowOnTheTerminalBeforeSetupStarts) {
  auto s = StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "soreltOWN"},
                          "xterm-256color");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("press Enter to start setup", 30000)) << s->ScreenText();
  const std::string told = "2 verses from SoreltOwn, 148 skipped";
  EXPECT_NE(s->ScreenText().find(told), std::string::npos) << s->ScreenText();
  EXPECT_NE(s->ScreenText().find("warning: skipped \"Revelation 22:13\""), std::string::npos)
      << s->ScreenText();
  EXPECT_EQ(s->Output().find("Always Serving"), std::string::npos);
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord", 30000)) << s->ScreenText();
  EXPECT_LT(s->Output().find(told), s->Output().find("Always Serving"));
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  ASSERT_TRUE(s->Send("\x1bi"));
  ASSERT_TRUE(See(*s, "Installation Menu"));
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(See(*s, "Setup is about to add"));
  ASSERT_TRUE(
      s->Send("\x1b"
              "a"));
  ASSERT_TRUE(See(*s, "Autoexec.bat Doesn't Exist."));
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(See(*s, "Installation Complete."));
  ASSERT_TRUE(Gone(*s, "Installation Complete."));
  ASSERT_TRUE(s->Send("\x1bx"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_TRUE(TempIsEmpty());

  auto v =
      StartInstalled({(Drive / "SORELT30/Sorelt30.exe").string(), "\\SORELT30"}, "xterm-256color", Drive);
  ASSERT_TRUE(v);
  ASSERT_TRUE(See(*v, "At first the test made the verses."));
  ASSERT_TRUE(v->Send("\x1bOP"));  // F1
  EXPECT_TRUE(See(*v, "of the Bible in the Sorelt Test Bible, with")) << v->ScreenText();
  ASSERT_TRUE(v->Send("\x1b"));
  ASSERT_TRUE(Gone(*v, "Sorelt Test Bible"));
  ASSERT_TRUE(
      v->Send("\x1b"
              "c"));
  ASSERT_TRUE(v->WaitForExit()) << v->ScreenText();
}

// At the prompt, Ctrl+C or the end of input leave without setup, and without the
// temporary folder.
TEST_F(OwnModuleE2E, InterruptOrEndOfInputAtThePromptLeavesWithoutSetup) {
  struct TCase {
    const char* Name;
    std::string Key;
    int Status;
    std::string Said;
  };
  const TCase cases[] = {{"Ctrl+C", "\x03", 130, ""},
                         {"Ctrl+D", "\x04", 1, "sorelt30-setup: setup was not started"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto s =
        StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "SoreltOwn"}, "xterm");
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("press Enter to start setup", 30000)) << s->ScreenText();
    EXPECT_FALSE(TempIsEmpty());
    ASSERT_TRUE(s->Send(c.Key));
    ASSERT_TRUE(s->WaitForExit(30000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), c.Status);
    if (!c.Said.empty()) {
      EXPECT_NE(s->ScreenText().find(c.Said), std::string::npos) << s->ScreenText();
    }
    EXPECT_EQ(s->Output().find("Always Serving"), std::string::npos);
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_TRUE(fs::is_empty(Drive));
  }
}

// Where the messages go to a pipe they are read there: setup starts at once.
TEST_F(OwnModuleE2E, MessagesToAPipeLetSetupStartAtOnce) {
  const fs::path log = Base / "messages";
  auto s =
      StartInstalled({"/bin/sh", "-c", "{ \"$0\" --translation SoreltOwn 2>&1 >&3 3>&- | cat >\"$1\"; } 3>&1",
                      (Prefix / "bin/sorelt30-setup").string(), log.string()},
                     "xterm");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord", 30000)) << s->ScreenText();
  EXPECT_EQ(s->Output().find("press Enter"), std::string::npos);
  ASSERT_TRUE(s->Send("\r"));
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  ASSERT_TRUE(s->Send("\x1bx"));
  ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  const std::string said = ReadFile(log);
  EXPECT_NE(said.find("2 verses from SoreltOwn, 148 skipped"), std::string::npos) << said;
  EXPECT_EQ(said.find("press Enter"), std::string::npos) << said;
}

// A setup user is pointed to setup's own listing, which lists the test's module.
TEST_F(OwnModuleE2E, AMissingModuleIsSaidToBeListedByListTranslations) {
  THostOptions o;
  o.Env = {{"TMPDIR", Temp.string()},
           {"HOME", (Base / "home").string()},
           {"SWORD_PATH", ""},
           {"LC_ALL", "C.UTF-8"}};
  const std::string setup = (Prefix / "bin/sorelt30-setup").string();
  const THostRun r = RunWithoutTerminal({setup, "--translation", "SoreltAbsent"}, o);
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(
      r.Err,
      "sorelt-versedata: no SWORD module \"SoreltAbsent\" is installed (sorelt30-setup --list-translations "
      "lists them)\n"
      "sorelt30-setup: the verses could not be built, so setup was not started\n");
  EXPECT_TRUE(TempIsEmpty());
  const THostRun list = RunWithoutTerminal({setup, "--list-translations"}, o);
  EXPECT_EQ(list.Status, 0) << list.Err;
  EXPECT_NE(list.Out.find("SoreltOwn"), std::string::npos) << list.Out;
  EXPECT_NE(list.Out.find("Sorelt Test Bible"), std::string::npos) << list.Out;
}

#else

// A build without SWORD gives the same message and exit code 1 as an install from which the data
// tool was removed, and leaves no temporary files.
TEST_F(TranslationE2E, WithoutSwordThePackageThatHasItIsNamed) {
  auto s =
      StartInstalled({(Prefix / "bin/sorelt30-setup").string(), "--translation", "spaRV1909eb"}, "xterm");
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForExit(30000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 1);
  EXPECT_NE(s->ScreenText().find("translations need the package sorelt30-sword"), std::string::npos)
      << s->ScreenText();
  EXPECT_TRUE(TempIsEmpty());
}

#endif

// An option where the module's name should stand is not taken for that option: the
// name is missing. Only after a name does --help answer.
TEST_F(TranslationE2E, AnOptionInPlaceOfTheModuleNameIsAMissingName) {
  const std::string setup = (Prefix / "bin/sorelt30-setup").string();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--translation", "--help"},
                                               {"--translation", "--version"},
                                               {"--translation", "-x", "y"},
                                               {"--translation", ""},
                                               {"--translation"}}) {
    std::vector<std::string> argv = {setup};
    argv.insert(argv.end(), args.begin(), args.end());
    THostRun r = RunWithoutTerminal(argv);
    SCOPED_TRACE(args.size() > 1 ? args[1] : "(none)");
    EXPECT_EQ(r.Status, 2) << r.Out << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("--translation needs the name of a module"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("usage: sorelt30-setup"), std::string::npos) << r.Err;
  }
  THostRun help = RunWithoutTerminal({setup, "--translation", "spaRV1909eb", "--help"});
  EXPECT_EQ(help.Status, 0) << help.Err;
  EXPECT_TRUE(help.Out.starts_with("Usage: sorelt30-setup")) << help.Out;
  EXPECT_TRUE(TempIsEmpty());
}

}  // namespace
