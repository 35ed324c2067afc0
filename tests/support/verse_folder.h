// A fixture for screen tests of whole programs: the verse program's folder in a
// temporary directory (a one-verse data file, position 0), made the program
// directory, with the library's standard colours in use.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos/paths.h"
#include "support/app_fixture.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"
#include "tv/palettes.h"
#include "verse/program_start.h"
#include "verse/verse_palettes.h"

class TVerseFolderTest : public TScreenTest {
 protected:
  void SetUp() override {
    AppPalettes[apColor] = TPalette::FromTable(StdAppColor);
    Dir = std::filesystem::temp_directory_path() /
          ("verse_folder_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    WriteFile(Dir / "Sorelt30.ini", StartIni);
    WriteFile(Dir / "Sorelt30.dat", Scramble("A verse.\r\n\r\nBook 1:1$"));
    ASSERT_TRUE(dos::HostToDosPath(Dir.string(), ProgramDirectory));
  }
  void TearDown() override {
    std::filesystem::remove_all(Dir);
    ProgramDirectory.clear();
    TScreenTest::TearDown();
  }
  std::filesystem::path Dir;
};
