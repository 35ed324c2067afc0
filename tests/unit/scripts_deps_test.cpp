// scripts/deps.sh on a machine where every package is missing and the user is root,
// made of stand-ins on a PATH of its own: what it would install, and that an argument
// it does not know installs nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

class DepsScript : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt30-deps-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // mkdtemp has put the real name over the X's in place, so the pattern is the path only from
    // here on.
    Base = pattern;
    fs::create_directories(Base / "bin");
    // No package is installed, the user is root, and apt-get only writes down what
    // it was asked.
    Tool("dpkg-query", "exit 1");
    Tool("id", "echo 0");
    // "$*" joins the arguments with spaces, one line a call, and >> keeps the earlier calls of the
    // same test.
    Tool("apt-get", "echo \"$*\" >>'" + (Base / "apt-get.log").string() + "'");
    for (const char* tool : {"grep", "cat"}) fs::create_symlink(fs::path("/bin") / tool, Base / "bin" / tool);
  }
  void TearDown() override {
    // With an error code a failed removal does not throw out of the teardown.
    std::error_code ec;
    fs::remove_all(Base, ec);
  }

  void Tool(const std::string& name, const std::string& body) const {
    WriteFile(Base / "bin" / name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(Base / "bin" / name, fs::perms::owner_all);
  }

  THostRun Run(const std::vector<std::string>& args) const {
    // env -i drops the caller's environment; env and bash go by absolute path, as bin holds
    // neither.
    std::vector<std::string> argv = {"/usr/bin/env", "-i", "PATH=" + (Base / "bin").string(), "/bin/bash",
                                     SORELT_SOURCE_DIR "/scripts/deps.sh"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunWithoutTerminal(argv);
  }
  // The tests count on a log that was never made reading as "".
  std::string AptCalls() const { return ReadFile(Base / "apt-get.log"); }

  fs::path Base;
};

TEST_F(DepsScript, AnUnknownArgumentIsRefusedBeforeAnythingIsInstalled) {
  // In {"--package", "extra"} a known option comes first, and the message must still name "extra".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus"}, {"-h"}, {"--package", "extra"}, {"package"}}) {
    SCOPED_TRACE(args.back());
    const THostRun r = Run(args);
    EXPECT_EQ(r.Status, 2) << r.Out << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_NE(r.Err.find("unknown argument \"" + args.back() + "\""), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("usage: bash scripts/deps.sh"), std::string::npos) << r.Err;
    EXPECT_EQ(AptCalls(), "");
  }
}

TEST_F(DepsScript, HelpSaysWhatItDoesAndInstallsNothing) {
  const THostRun r = Run({"--help"});
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(r.Out.starts_with("Usage: bash scripts/deps.sh [--package]\n")) << r.Out;
  EXPECT_NE(r.Out.find("--package"), std::string::npos) << r.Out;
  EXPECT_EQ(AptCalls(), "");
}

TEST_F(DepsScript, AsRootTheMissingPackagesAreInstalledThePackagingToolsWithPackage) {
  EXPECT_EQ(Run({}).Status, 0);
  std::string calls = AptCalls();
  EXPECT_NE(calls.find("install -y -qq cmake "), std::string::npos) << calls;
  EXPECT_EQ(calls.find("debhelper"), std::string::npos) << calls;
  // The log only grows, so the first run's calls must go before the second's are read.
  fs::remove(Base / "apt-get.log");
  EXPECT_EQ(Run({"--package"}).Status, 0);
  calls = AptCalls();
  EXPECT_NE(calls.find("install -y -qq cmake "), std::string::npos) << calls;
  // The spaces around the name make it match only as a whole argument.
  EXPECT_NE(calls.find(" debhelper "), std::string::npos) << calls;
}

}  // namespace
