// The bytes that give the terminal back and take it again, read from a pipe in the
// terminal's place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "terminal_handover.h"

namespace {

TTermCaps Caps(bool lateWrap, bool ich) {
  TTermCaps c;
  c.Cup = "\x1b[%i%p1%d;%p2%dH";
  c.Sgr0 = "\x1b[m";
  c.Civis = "\x1b[?25l";
  c.Cnorm = "\x1b[?25h";
  c.AutoMargins = true;
  c.LateWrap = lateWrap;
  if (ich) c.Ich = "\x1b[%p1%d@";
  c.Smir = "\x1b[4h";
  c.Rmir = "\x1b[4l";
  return c;
}

std::string Drain(int fd) {
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// A frame cut off in insert mode, at a signal, leaves the terminal inserting: giving
// it back and taking it again end insert mode, on a terminal whose bottom right cell
// is pushed over in it; elsewhere the bytes have no rmir.
TEST(TerminalHandover, GivingBackAndTakingAgainEndInsertMode) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
  struct termios shell = {};
  tty::AdoptTerminal(-1, p[1], shell);
  const struct {
    const char* Name;
    TTermCaps Caps;
    bool Rmir;
  } cases[] = {
      {"insert mode", Caps(false, false), true},
      {"ich", Caps(false, true), false},
      {"late wrap", Caps(true, false), false},
  };
  tty::TScreenSwitch screens;
  screens.Enter = "\x1b[?1049h";
  screens.Leave = "\x1b[?1049l";
  for (const auto& c : cases) {
    tty::PrepareHandoverBytes(c.Caps, screens, false, false);
    tty::EnterProgramModes();
    std::string take;
    tty::TakeWithFrame(take);
    EXPECT_EQ(take.find("\x1b[4l") != std::string::npos, c.Rmir) << c.Name << ": " << take;
    tty::GiveBack(true);
    const std::string give = Drain(p[0]);
    EXPECT_EQ(give.substr(0, 5) == "\x18\x1b[4l", c.Rmir) << c.Name << ": " << give;
    EXPECT_EQ(give.find("\x1b[4l") != std::string::npos, c.Rmir) << c.Name << ": " << give;
  }
  tty::ReleaseTerminal();
  close(p[0]);
  close(p[1]);
}

// A continue may have cut a frame off in the middle of a sequence, and the encoder that
// knew it is new: the bytes that take the terminal again start with a CAN, the first
// frame's do not.
TEST(TerminalHandover, TakingAgainCancelsWhatWasCutOff) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
  struct termios shell = {};
  tty::AdoptTerminal(-1, p[1], shell);
  tty::TScreenSwitch screens;
  screens.Enter = "\x1b[?1049h";
  screens.Leave = "\x1b[?1049l";
  tty::PrepareHandoverBytes(Caps(true, false), screens, false, false);
  tty::EnterProgramModes();
  // The bytes a frame starts with, and that their count is told.
  auto take = [] {
    std::string frame;
    const std::size_t n = tty::TakeWithFrame(frame);
    EXPECT_EQ(n, frame.size());
    return frame;
  };
  EXPECT_EQ(take(), "\x1b[?1049h\x1b[?25l");
  EXPECT_EQ(take(), "");
  // A continue without a stop of the program's own: still on its screen.
  tty::TakeAgain();
  EXPECT_EQ(take(), "\x18\x1b[?25l");
  // A stop and a continue.
  tty::GiveBack(true);
  tty::TakeAgain();
  EXPECT_EQ(take(), "\x18\x1b[?1049h\x1b[?25l");
  EXPECT_EQ(Drain(p[0]).substr(0, 1), "\x18");  // the giving back's
  tty::ReleaseTerminal();
  close(p[0]);
  close(p[1]);
}

}  // namespace
