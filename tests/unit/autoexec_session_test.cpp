// What `autoexec --once` decides before it runs a start-up file, where the answer
// depends on the terminal type's entry.
#include <gtest/gtest.h>

#include "autoexec/session.h"
#include "support/dos_temp_drives.h"
#include "support/env_setting.h"
#include "support/test_files.h"

namespace {

// A type that cannot show a full screen is the one silent case that the entry
// decides; short of descriptors the entry cannot be read at all, which says nothing
// of the type, so the file runs and the program it starts tells the shortage.
TEST(AutoexecOnce, WithoutAFreeDescriptorTheTerminalTypeDoesNotStopTheRun) {
  dos_test::TTempDrives drives("C");
  TEnvSetting mark(autoexec::SessionMarkVariable, nullptr);
  {
    TEnvSetting term("TERM", "xterm-256color");
    EXPECT_EQ(autoexec::DecideOnce('C'), autoexec::TOnceDecision::odRun);
    TDescriptorsTaken taken;
    EXPECT_EQ(autoexec::DecideOnce('C'), autoexec::TOnceDecision::odRun);
  }
  TEnvSetting term("TERM", "no-such-terminal-sorelt");
  EXPECT_EQ(autoexec::DecideOnce('C'), autoexec::TOnceDecision::odNoFullScreen);
  TEnvSetting dumb("TERM", "dumb");
  EXPECT_EQ(autoexec::DecideOnce('C'), autoexec::TOnceDecision::odNoFullScreen);
}

}  // namespace
