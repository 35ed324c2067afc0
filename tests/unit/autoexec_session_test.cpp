// What `sorelt30-autoexec --once` decides before it runs a start-up file, where the answer
// depends on the terminal type's entry.
#include <gtest/gtest.h>

#include "autoexec/session.h"
#include "support/dos_temp_drives.h"
#include "support/env_setting.h"
#include "support/test_files.h"

namespace {

constexpr autoexec::TLoginChoice Full = autoexec::TLoginChoice::Full;

// A type that cannot show a full screen is the one silent case that the entry
// decides; short of descriptors the entry cannot be read at all, which says nothing
// of the type, so the file runs and the program it starts tells the shortage.
TEST(AutoexecOnce, WithoutAFreeDescriptorTheTerminalTypeDoesNotStopTheRun) {
  dos_test::TTempDrives drives("C");
  TEnvSetting mark(autoexec::SessionMarkVariable, nullptr);
  {
    TEnvSetting term("TERM", "xterm-256color");
    EXPECT_EQ(autoexec::DecideOnce('C', Full), autoexec::TOnceDecision::odRun);
    TDescriptorsTaken taken;
    EXPECT_EQ(autoexec::DecideOnce('C', Full), autoexec::TOnceDecision::odRun);
  }
  TEnvSetting term("TERM", "no-such-terminal-sorelt");
  EXPECT_EQ(autoexec::DecideOnce('C', Full), autoexec::TOnceDecision::odNoFullScreen);
  TEnvSetting dumb("TERM", "dumb");
  EXPECT_EQ(autoexec::DecideOnce('C', Full), autoexec::TOnceDecision::odNoFullScreen);
}

// The reader's choice comes after the session's mark and before the terminal type:
// plain text needs no full screen, and off needs nothing at all.
TEST(AutoexecOnce, TheLoginChoiceDecidesBeforeTheTerminalTypeAndTheDrive) {
  using autoexec::TLoginChoice;
  using autoexec::TOnceDecision;
  struct TCase {
    TLoginChoice Choice;
    const char* Mark;
    const char* Term;
    const char* Drives;
    TOnceDecision Expected;
  };
  const TCase cases[] = {
      {TLoginChoice::Plain, nullptr, "dumb", "C", TOnceDecision::odPrint},
      {TLoginChoice::Plain, nullptr, "xterm-256color", "C", TOnceDecision::odPrint},
      {TLoginChoice::Plain, nullptr, "dumb", "D", TOnceDecision::odPrint},
      {TLoginChoice::Plain, "1", "dumb", "C", TOnceDecision::odMarked},
      {TLoginChoice::Off, nullptr, "xterm-256color", "C", TOnceDecision::odOff},
      {TLoginChoice::Off, "1", "xterm-256color", "C", TOnceDecision::odMarked},
      {TLoginChoice::Full, nullptr, "xterm-256color", "C", TOnceDecision::odRun},
      {TLoginChoice::Full, nullptr, "dumb", "C", TOnceDecision::odNoFullScreen},
      {TLoginChoice::Full, nullptr, "xterm-256color", "D", TOnceDecision::odNoDrive},
  };
  for (const TCase& c : cases) {
    dos_test::TTempDrives drives(c.Drives);
    TEnvSetting mark(autoexec::SessionMarkVariable, c.Mark);
    TEnvSetting term("TERM", c.Term);
    EXPECT_EQ(autoexec::DecideOnce('C', c.Choice), c.Expected)
        << autoexec::LoginChoiceWord(c.Choice) << " " << (c.Mark ? c.Mark : "-") << " " << c.Term << " "
        << c.Drives;
  }
}

}  // namespace
