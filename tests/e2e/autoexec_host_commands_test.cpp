// --help and --version of the host commands, as GNU programs answer them: on
// standard output, exit status 0, the version of debian/changelog's top entry, with or
// without a terminal.
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"

namespace {

// Holds the command-line tools to one shared set of answers for --help, --version and an unknown
// option. Each test walks the list from Commands(), so an entry added there is put through every
// check. Name is what the tool must call itself in its output, while Path is only what gets
// started, so the two may differ. The expected version is read from the changelog at run time,
// which makes a tool built with another version fail.
struct TCommand {
  const char* Name;
  std::string Path;
};

std::vector<TCommand> Commands() {
  const std::string tools = SORELT_BINARY_DIR "/tools/";
  std::vector<TCommand> commands = {{"sorelt30-autoexec", AUTOEXEC_EXE},
                                    {"sorelt30", tools + "sorelt30"},
                                    {"sorelt-versedata", tools + "sorelt-versedata"},
                                    {"sorelt-helpc", tools + "sorelt-helpc"},
                                    {"sorelt30-setup", tools + "sorelt30-setup"}};
#ifdef SORELT_VERSEDATA_SWORD_EXE
  // The data tool's SWORD build, under its own name.
  commands.push_back({"sorelt-versedata-sword", SORELT_VERSEDATA_SWORD_EXE});
#endif
  return commands;
}

// The version of the top entry of debian/changelog: "sorelt30 (3.0.1) unstable; ...".
std::string ChangelogVersion() {
  std::ifstream changelog(SORELT_SOURCE_DIR "/debian/changelog");
  std::string top;
  std::getline(changelog, top);
  const std::size_t open = top.find(" (");
  // With "sorelt30 (3.0.1) unstable" open is 8 and close is 15, so 15 - 8 - 2 = 5 characters are
  // taken from index 10: "3.0.1". A missing file leaves `top` empty, both searches give npos, and
  // the result is an empty string.
  const std::size_t close = top.find(')', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  return top.substr(open + 2, close - open - 2);
}

TEST(HostCommands, AnswerHelpAndVersionWithoutATerminal) {
  const std::string version = ChangelogVersion();
  // An empty version means the changelog could not be read or parsed, so the test stops here
  // instead of blaming every command.
  ASSERT_FALSE(version.empty());
  for (const TCommand& c : Commands()) {
    // Other arguments before the option change nothing.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"x"}}) {
      std::vector<std::string> argv = {c.Path};
      argv.insert(argv.end(), extra.begin(), extra.end());
      argv.push_back("--version");
      THostRun v = RunWithoutTerminal(argv);
      EXPECT_EQ(v.Status, 0) << c.Name << v.Err;
      EXPECT_EQ(v.Err, "") << c.Name;
      // The line end belongs to the comparison: without it 3.0.1 would also accept a tool that
      // answers 3.0.10.
      EXPECT_TRUE(v.Out.starts_with(std::string(c.Name) + " (Sorelt 3.0) " + version + "\n"))
          << c.Name << ": " << v.Out;
      EXPECT_NE(v.Out.find("Copyright (c) 2026 Sorelt 3.0 developers"), std::string::npos) << v.Out;
      EXPECT_NE(v.Out.find("Expat"), std::string::npos) << v.Out;

      // Only the last argument is replaced, so the extra word still stands before the option.
      argv.back() = "--help";
      THostRun h = RunWithoutTerminal(argv);
      EXPECT_EQ(h.Status, 0) << c.Name << h.Err;
      EXPECT_EQ(h.Err, "") << c.Name;
      EXPECT_TRUE(h.Out.starts_with("Usage: " + std::string(c.Name))) << c.Name << ": " << h.Out;
      EXPECT_NE(h.Out.find("--version"), std::string::npos) << h.Out;
    }
    // A write that fails is an error, not a silent success.
    if (access("/dev/full", W_OK) == 0) {
      // The first argument after the -c text becomes $0, which spares quoting the path inside the
      // line. With exec the tool replaces the shell, so the status is the tool's own.
      const std::string line = "exec \"$0\" --help >/dev/full";
      EXPECT_EQ(RunWithoutTerminal({"/bin/sh", "-c", line, c.Path}).Status, 1) << c.Name;
    }
    // The message names the command, whichever way the write fails.
    for (const TStandardOutput output : {TStandardOutput::DevFull, TStandardOutput::Closed}) {
      // Only the full-device case depends on the host; the closed output is tried everywhere.
      if (output == TStandardOutput::DevFull && access("/dev/full", W_OK) != 0) continue;
      for (const char* option : {"--help", "--version"}) {
        THostOptions o;
        o.Output = output;
        const THostRun r = RunWithoutTerminal({c.Path, option}, o);
        EXPECT_EQ(r.Status, 1) << c.Name << " " << option;
        EXPECT_TRUE(r.Err.starts_with(std::string(c.Name) + ": cannot write to standard output"))
            << c.Name << " " << option << ": " << r.Err;
      }
    }
  }
}

TEST(HostCommands, AnswerHelpOnATerminalWithoutTakingItOver) {
  for (const TCommand& c : Commands()) {
    TPtyOptions o;
    o.Argv = {c.Path, "--help"};
    std::string error;
    auto s = TPtySession::Start(o, &error);
    ASSERT_NE(s, nullptr) << error;
    ASSERT_TRUE(s->WaitForExit()) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0) << c.Name;
    // 7 is the length of "Usage: ". Looking at row 0 also shows that nothing was printed ahead of
    // the help.
    EXPECT_EQ(s->RowText(0).substr(0, 7 + std::string(c.Name).size()), "Usage: " + std::string(c.Name))
        << s->ScreenText();
  }
}

// Status 2 sets a bad argument apart from the 1 of a failed write. The usage goes to standard
// error, so a pipe reading the output receives nothing.
TEST(HostCommands, AnUnknownOptionIsABadArgument) {
  for (const TCommand& c : Commands()) {
    THostRun r = RunWithoutTerminal({c.Path, "--no-such-option", "a", "b"});
    EXPECT_EQ(r.Status, 2) << c.Name << r.Out << r.Err;
    EXPECT_EQ(r.Out, "") << c.Name;
    EXPECT_NE(r.Err.find("usage: "), std::string::npos) << c.Name << r.Err;
  }
}

}  // namespace
