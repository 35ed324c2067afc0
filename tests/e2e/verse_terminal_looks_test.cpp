// What the verse program looks like on terminals other than a colour xterm: with
// NO_COLOR, with blinking attributes, on the Linux console, whose fonts lack some of
// the PC's pictures, and on an ANSI terminal, which wraps as soon as its last column
// is written. Installed as setup leaves it, with the delivered "Color.Pal".
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <vterm.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console_glyphs.h"
#include "support/palette_bytes.h"
#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;

// A banner cell that no window covers, between the menu bar and the verse window.
constexpr int BannerX = 10, BannerY = 2;

// The SGR parameters of the output that set a colour: 30-39, 40-49, 90-97, 100-107
// (38 and 48 with whatever follows them count as one).
std::vector<std::string> ColourParameters(const std::string& out) {
  std::vector<std::string> found;
  for (std::size_t i = 0; (i = out.find("\x1b[", i)) != std::string::npos;) {
    std::size_t e = i + 2;
    while (e < out.size() && !(out[e] >= 0x40 && out[e] <= 0x7E)) ++e;
    if (e >= out.size()) break;
    if (out[e] == 'm') {
      const std::string params = out.substr(i + 2, e - i - 2);
      std::size_t p = 0;
      while (p <= params.size()) {
        std::size_t q = params.find_first_of(";:", p);
        if (q == std::string::npos) q = params.size();
        const std::string n = params.substr(p, q - p);
        const int v = n.empty() ? 0 : std::atoi(n.c_str());
        if ((v >= 30 && v <= 49) || (v >= 90 && v <= 97) || (v >= 100 && v <= 107)) {
          found.push_back(params);
          break;
        }
        p = q + 1;
      }
    }
    i = e;
  }
  return found;
}

// Whether the cell blinks, read by playing the program's output into a terminal of
// its own (the harness's cells do not carry blinking).
bool Blinks(const TPtySession& s, int x, int y) {
  VTerm* vt = vterm_new(s.Height(), s.Width());
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, s.Output().data(), s.Output().size());
  vterm_screen_flush_damage(screen);
  VTermScreenCell cell;
  const bool blinks = vterm_screen_get_cell(screen, VTermPos{y, x}, &cell) && cell.attrs.blink;
  vterm_free(vt);
  return blinks;
}

class TerminalLooksE2E : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Sorelt30.dat", "Color.Pal", "Help.hlp", "Sorelt30.ini"});
  }
  void TearDown() override {
    Session.reset();
    TProgramFolderTest::TearDown();
  }

  // `noColor`: nullptr leaves NO_COLOR unset; otherwise its value, empty included.
  void Start(const std::string& term, const char* noColor) {
    TPtyOptions o;
    if (noColor != nullptr)  // through env(1), since the harness removes empty variables
      o.Argv = {"/usr/bin/env", std::string("NO_COLOR=") + noColor};
    else o.Argv = {"/usr/bin/env", "-u", "NO_COLOR"};
    o.Argv.push_back((Dir / "Sorelt30.exe").string());
    o.Argv.push_back("\\SORELT30");
    o.Env = {{"TERM", term}};
    Session = TProgramFolderTest::Start(o);
    ASSERT_NE(Session, nullptr);
    ASSERT_TRUE(See("Holy Verse"));
  }
  bool See(std::string_view text) { return ::See(*Session, text); }
  bool Gone(std::string_view text) { return ::Gone(*Session, text); }
  void Send(std::string_view keys) { ASSERT_TRUE(Session->Send(keys)); }
  void Continue() {
    Send(
        "\x1b"
        "c");
    ASSERT_TRUE(Session->WaitForExit());
    EXPECT_EQ(Session->ExitCode(), 0);
  }
  // Calls `check` on the start screen, the About box and the help window in turn.
  void VisitScreens(const std::function<void(const char*)>& check) {
    check("start");
    Send(
        "\x1b"
        "i");
    Send("\r");
    if (!See("Always Serving The Lord")) return;
    Session->Pump(200);
    check("About box");
    Send("\r");
    if (!Gone("Always Serving The Lord")) return;
    Send("\x1bOP");
    if (!See("The verse window")) return;
    Session->Pump(200);
    check("help window");
    Send("\x1b");
    Gone("The verse window");
  }

  const fs::path& Dir = Program;
  std::unique_ptr<TPtySession> Session;
};

TEST_F(TerminalLooksE2E, NoColorShowsNoColourWithThePaletteFileInForce) {
  Start("xterm-256color", "1");
  VisitScreens([&](const char* where) {
    for (int y = 0; y < Session->Height(); ++y)
      for (int x = 0; x < Session->Width(); ++x) {
        const TPtyCell c = Session->Cell(x, y);
        ASSERT_TRUE(c.Fg == 7 && c.Bg == 0) << where << ": colour at " << x << "," << y;
      }
  });
  // The delivered palette replaced the monochrome one: its banner entry 0x71 is
  // underlined there (the built-in 0x70 would be reverse); the menu bar's 0x70 is.
  const TPtyCell banner = Session->Cell(BannerX, BannerY);
  EXPECT_TRUE(banner.Underline);
  EXPECT_FALSE(banner.Reverse);
  EXPECT_TRUE(Session->Cell(0, 0).Reverse);
  Continue();
  EXPECT_EQ(ColourParameters(Session->Output()), std::vector<std::string>{});
  EXPECT_NE(Session->Output().find("\x1b[7m"), std::string::npos) << "reverse is not a colour";
}

TEST_F(TerminalLooksE2E, EmptyNoColorOrNoneKeepsTheColours) {
  for (const char* noColor : {"", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(noColor ? "NO_COLOR empty" : "NO_COLOR unset");
    Start("xterm-256color", noColor);
    EXPECT_TRUE(Session->WaitUntil([&] {
      const TPtyCell c = Session->Cell(BannerX, BannerY);
      return c.Fg == 1 && c.Bg == 7;  // the delivered palette: blue on light grey
    })) << Session->ScreenText();
    Continue();
    EXPECT_NE(ColourParameters(Session->Output()), std::vector<std::string>{});
    Session.reset();
  }
}

TEST_F(TerminalLooksE2E, ErrorAttributeBlinks) {
  // Entry 1 (the banner) 0: the banner is drawn in the library's error attribute,
  // 0xCF, bright white on red and blinking.
  std::string palette = ReadFile(Dir / "Color.Pal");
  ASSERT_EQ(palette.size(), 161u);
  palette[PaletteEntryAt(1)] = '\0';
  WriteFile(Dir / "Color.Pal", palette);
  const struct {
    const char* Term;
    int Fg, Bg;
    bool Bold;
  } cases[] = {
      {"xterm-256color", 15, 4, false},
      {"xterm", 7, 4, true},  // bright as bold
      {"vt100", 7, 0, true},  // no colours: bright is bold
  };
  for (const auto& e : cases) {
    SCOPED_TRACE(e.Term);
    Start(e.Term, nullptr);
    ASSERT_TRUE(Session->WaitUntil([&] {
      const TPtyCell c = Session->Cell(BannerX, BannerY);
      return c.Fg == e.Fg && c.Bg == e.Bg && c.Bold == e.Bold;
    })) << Session->ScreenText();
    EXPECT_TRUE(Blinks(*Session, BannerX, BannerY));
    EXPECT_FALSE(Blinks(*Session, 0, 0)) << "the menu bar does not blink";
    Continue();
    Session.reset();
  }
}

// The bottom right cell, which an ANSI terminal cannot take in its place without
// scrolling, is drawn at the start and after each resize, and so is the one before it:
// the colour strip's shades up to column 84, then blanks in black on light grey.
TEST_F(TerminalLooksE2E, AnsiTerminalShowsTheBottomRightCell) {
  Start("ansi", nullptr);
  static constexpr int Shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};
  auto strip = [](int x) {
    const int group = x / 5;
    return x < 85 ? std::pair<int, int>(Shades[x % 5], group == 0 ? 4 : group)
                  : std::pair<int, int>(' ', 0x70);
  };
  // Eight colours: bright is bold.
  auto shows = [&](int x, int y) {
    const TPtyCell c = Session->Cell(x, y);
    const auto [ch, attr] = strip(x);
    return c.Cp437 == ch && c.Fg == (attr & 7) && c.Bg == ((attr >> 4) & 7) && c.Bold == ((attr & 8) != 0);
  };
  const struct { int W, H; } sizes[] = {{80, 25}, {100, 30}, {80, 25}};
  for (const auto& size : sizes) {
    const std::string where = std::to_string(size.W) + "x" + std::to_string(size.H);
    if (size.W != Session->Width() || size.H != Session->Height()) Session->Resize(size.W, size.H);
    const int y = size.H - 1;
    // The frame for this size is in when the status line stands in its new place
    // and the menu bar on the top row: the screen did not scroll.
    const std::size_t at = static_cast<std::size_t>(size.W / 2 - 6);
    auto drawn = [&] {
      return Session->RowCp437(y).substr(at, 12) == "  Continue  " &&
             Session->RowText(0).find("Customize") != std::string::npos;
    };
    EXPECT_TRUE(Session->WaitUntil([&] { return drawn() && shows(size.W - 1, y) && shows(size.W - 2, y); }))
        << where << "\n"
        << Session->ScreenText();
    EXPECT_TRUE(shows(size.W - 3, y)) << where;
  }
  Continue();
}

TEST_F(TerminalLooksE2E, LinuxConsoleGetsOnlyWhatItsFontsHave) {
  // Elsewhere the same screens show characters the console fonts lack.
  Start("xterm-256color", nullptr);
  int lacking = 0;
  VisitScreens([&](const char*) {
    for (int y = 0; y < Session->Height(); ++y)
      for (int x = 0; x < Session->Width(); ++x) {
        const char32_t u = Session->Cell(x, y).Char;
        lacking += LinuxConsoleGlyph(u) != u;
      }
  });
  Continue();
  Session.reset();
  ASSERT_GT(lacking, 0);

  Start("linux", nullptr);
  EXPECT_NE(Session->RowText(0).find("\u25CF Info \u25CF"), std::string::npos) << Session->RowText(0);
  VisitScreens([&](const char* where) {
    for (int y = 0; y < Session->Height(); ++y)
      for (int x = 0; x < Session->Width(); ++x) {
        const char32_t u = Session->Cell(x, y).Char;
        ASSERT_EQ(LinuxConsoleGlyph(u), u)
            << where << ": U+" << std::hex << static_cast<unsigned>(u) << " at " << std::dec << x << "," << y;
      }
  });
  Continue();
}

}  // namespace
