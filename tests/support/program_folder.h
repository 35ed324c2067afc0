// Fixtures for end-to-end tests of the real programs on a pseudo-terminal.
//
// TDriveFolderTest: drive C in a temporary folder of its own (Base / "c"), and
// programs started with it as their drive C.
// TProgramFolderTest: besides, the verse program installed as C:\SORELT30 (a
// one-verse data file, position 0), and a source folder (Base / "src") holding the
// delivered files, where setup is started. A test changes the folders as it needs.
// Needs SORELT30_EXE, SETUP_EXE and SORELT_DIST_DIR, which the e2e build defines.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

// The five files the installer copies, under their delivered names.
inline const char* const DistFiles[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp",
                                        "Sorelt30.ini"};

class TDriveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "sorelt30-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Base = fs::canonical(pattern);
    Drive = Base / "c";
    fs::create_directories(Drive);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(Base, ec);
  }

  // Starts o.Argv with drive C the fixture's (before o.Env) and, unless o.Cwd says
  // otherwise, drive C's folder as the current directory.
  std::unique_ptr<TPtySession> Start(TPtyOptions o) {
    // Added at the end and turned to the front: gcc 12 at -O3 takes the vector's
    // reallocating insert at the front for a null dereference.
    o.Env.emplace_back("SORELT_DRIVES", "C=" + Drive.string());
    std::rotate(o.Env.begin(), o.Env.end() - 1, o.Env.end());
    if (o.Cwd.empty()) o.Cwd = Drive.string();
    std::string error;
    auto s = TPtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  // Starts a program on a w x h pseudo-terminal in cwd.
  std::unique_ptr<TPtySession> Start(const std::string& exe, int w, int h, const std::filesystem::path& cwd,
                                     std::vector<std::string> args = {}) {
    TPtyOptions o;
    o.Width = w;
    o.Height = h;
    o.Argv = {exe};
    for (auto& a : args) o.Argv.push_back(a);
    o.Cwd = cwd.string();
    return Start(o);
  }

  std::filesystem::path Base, Drive;
};

class TProgramFolderTest : public TDriveFolderTest {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    TDriveFolderTest::SetUp();
    if (HasFatalFailure()) return;
    Program = Drive / "SORELT30";
    Source = Base / "src";
    fs::create_directories(Program);
    fs::create_directories(Source);
    fs::copy_file(SORELT30_EXE, Program / "Sorelt30.exe");
    WriteFile(Program / "Sorelt30.dat", Scramble("A verse.\r\n\r\nBook 1:1$"));
    WriteFile(Program / "Sorelt30.ini", StartIni);
    for (const char* f : DistFiles) {
      const fs::path from = fs::path(SORELT_DIST_DIR) / f;
      ASSERT_TRUE(fs::exists(from)) << from << " is missing: build the whole project first";
      fs::copy_file(from, Source / f);
    }
  }

  // Puts delivered files beside the verse program, as setup leaves them ("Color.Pal",
  // "Help.hlp", ...; not the program).
  void InstallDelivered(const std::vector<std::string>& names) {
    for (const std::string& f : names)
      std::filesystem::copy_file(Source / f, Program / f, std::filesystem::copy_options::overwrite_existing);
  }

  // Two verses, the first with its reference, from the first position; once the
  // first has been shown the settings file holds MovedOnIni.
  void InstallTwoVerses() {
    WriteFile(Program / "Sorelt30.dat",
              Scramble("First verse.\r\n\r\nOne 1:1$") + Scramble("Second verse.$"));
    WriteFile(Program / "Sorelt30.ini", StartIni);
  }
  static inline const std::string MovedOnIni = "verse line = 0000000024\r\n";

  using TDriveFolderTest::Start;
  // The verse program installed on drive C, started as its start line does.
  std::unique_ptr<TPtySession> StartVerse(int w = 80, int h = 25) {
    return Start((Program / "Sorelt30.exe").string(), w, h, Drive, {"\\SORELT30"});
  }
  // setup in the source folder.
  std::unique_ptr<TPtySession> StartSetup(int w = 80, int h = 25) { return Start(SETUP_EXE, w, h, Source); }

  std::filesystem::path Program, Source;
};
