// A fixture for end-to-end tests of the real programs: drive C in a folder of its own
// with the verse program installed as C:\SORELT30 (a one-verse data file, position 0),
// and a source folder holding the delivered files, where setup is started.
// Needs SORELT30_EXE and SORELT_DIST_DIR, which the e2e build defines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

class TProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    Base = fs::temp_directory_path() / ("program_folder_e2e_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Base);
    Program = Base / "c" / "SORELT30";
    fs::create_directories(Program);
    fs::create_directories(Base / "src");
    fs::copy_file(SORELT30_EXE, Program / "Sorelt30.exe");
    WriteFile(Program / "Sorelt30.dat", Scramble("A verse.\r\n\r\nBook 1:1$"));
    WriteFile(Program / "Sorelt30.ini", "verse line = 0000000000\r\n");
    for (const char* f : {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"})
      fs::copy_file(fs::path(SORELT_DIST_DIR) / f, Base / "src" / f);
  }
  void TearDown() override { std::filesystem::remove_all(Base); }

  // Starts a program on a w x h pseudo-terminal in cwd, with drive C the fixture's.
  std::unique_ptr<PtySession> Start(const std::string& exe, int w, int h, const std::filesystem::path& cwd,
                                    std::vector<std::string> args = {}) {
    PtyOptions o;
    o.Width = w;
    o.Height = h;
    o.Argv = {exe};
    for (auto& a : args) o.Argv.push_back(a);
    o.Env = {{"SORELT_DRIVES", "C=" + (Base / "c").string()}};
    o.Cwd = cwd.string();
    std::string error;
    auto s = PtySession::Start(o, &error);
    EXPECT_TRUE(s) << error;
    return s;
  }
  // The verse program installed on drive C, started as its start line does.
  std::unique_ptr<PtySession> StartVerse(int w = 80, int h = 25) {
    return Start((Program / "Sorelt30.exe").string(), w, h, Base / "c", {"\\SORELT30"});
  }
  // setup in the source folder.
  std::unique_ptr<PtySession> StartSetup(int w = 80, int h = 25) { return Start(SETUP_EXE, w, h, Base / "src"); }

  std::filesystem::path Base, Program;
};
