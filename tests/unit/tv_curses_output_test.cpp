// The real terminal's frames, byte for byte, for terminfo strings as xterm and vt100
// have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <term.h>

#include "curses_output.h"

namespace {

TTermCaps XtermCaps(bool sixteen) {
  TTermCaps c;
  c.Cup = "\x1b[%i%p1%d;%p2%dH";
  c.Home = "\x1b[H";
  c.Cuf = "\x1b[%p1%dC";
  c.Cr = "\r";
  c.Cud1 = "\n";
  c.Rep = "%p1%c\x1b[%p2%{1}%-%db";
  if (sixteen) {
    c.Setaf = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";
    c.Setab = "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  } else {
    c.Setaf = "\x1b[3%p1%dm";
    c.Setab = "\x1b[4%p1%dm";
  }
  c.Sgr0 = "\x1b(B\x1b[m";
  c.Bold = "\x1b[1m";
  c.Rev = "\x1b[7m";
  c.Smul = "\x1b[4m";
  c.Blink = "\x1b[5m";
  c.Civis = "\x1b[?25l";
  c.Cnorm = "\x1b[?12l\x1b[?25h";
  c.Smam = "\x1b[?7h";
  c.Rmam = "\x1b[?7l";
  c.AutoMargins = true;
  c.LateWrap = true;
  return c;
}

TTermCaps Vt100Caps() {
  TTermCaps c;
  c.Cup = "\x1b[%i%p1%d;%p2%dH";
  c.Home = "\x1b[H";
  c.Cuf = "\x1b[%p1%dC";
  c.Cr = "\r";
  c.Cud1 = "\n";
  c.Sgr0 = "\x1b[m\x0f";
  c.Bold = "\x1b[1m";
  c.Rev = "\x1b[7m";
  c.Smul = "\x1b[4m";
  c.Blink = "\x1b[5m";
  c.AutoMargins = true;
  c.LateWrap = true;
  return c;
}

// The same strings in forms that tiparm gives the same bytes for but that are not
// filled in directly: a no-op addition before each number or character.
TTermCaps GeneralForms(TTermCaps c) {
  for (std::string* cap : {&c.Cup, &c.Cuf, &c.Rep, &c.Setaf, &c.Setab}) {
    for (const char* p : {"%p1%d", "%p2%d", "%p1%c"}) {
      const std::string from = p;
      const std::string to = from.substr(0, 3) + "%{0}%+" + from.substr(3);
      for (std::size_t at = cap->find(from); at != std::string::npos; at = cap->find(from, at + to.size()))
        cap->replace(at, from.size(), to);
    }
  }
  return c;
}

struct TChange {
  int X, Y;
  uchar Ch, Attr;
};

// A 10 x 3 terminal that shows a blank screen in light grey on black (the first
// frame sent), the cursor hidden.
struct TTerm {
  TTerm(const TTermCaps& caps, TColorDepth depth) : Encoder(caps, depth, true) {
    Screen.Resize(10, 3);
    Shown.Resize(10, 3);
    First = Frame();
  }
  std::string Frame(int cx = -1, int cy = -1, bool visible = false) {
    std::string out;
    Encoder.Encode(Screen, Shown, cx, cy, visible, out);
    return out;
  }
  std::string Change(const std::vector<TChange>& changes) {
    for (const auto& c : changes) Screen.At(c.X, c.Y) = MakeCell(c.Ch, c.Attr);
    return Frame();
  }
  TFrameEncoder Encoder;
  TScreenBuffer Screen, Shown;
  std::string First;
};

TEST(CursesOutput, FirstFrameSetsTheAttributesAndDrawsEveryCell) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  EXPECT_EQ(t.First,
            "\x1b[H\x1b(B\x1b[m\x1b[37m\x1b[40m \x1b[9b"
            "\x1b[2;1H \x1b[9b"
            "\x1b[3;1H \x1b[9b");
  EXPECT_EQ(t.Shown.Cells, t.Screen.Cells);
}

struct TCase {
  const char* Name;
  TColorDepth Depth;
  std::vector<TChange> Changes;
  std::string Bytes;
};

class Frames : public ::testing::TestWithParam<TCase> {};

// Each case with the strings filled in directly and through tiparm.
TEST_P(Frames, OnlyWhatChangedIsSent) {
  const TCase& c = GetParam();
  for (bool general : {false, true}) {
    TTermCaps caps = c.Depth == TColorDepth::None ? Vt100Caps() : XtermCaps(c.Depth == TColorDepth::Sixteen);
    if (general) caps = GeneralForms(caps);
    ASSERT_EQ(TParamString(caps.Cup).Direct(), !general);
    TTerm t(caps, c.Depth);
    EXPECT_EQ(t.Change(c.Changes), c.Bytes) << (general ? "through tiparm" : "direct");
    EXPECT_EQ(t.Shown.Cells, t.Screen.Cells);
    EXPECT_EQ(t.Frame(), "") << "a second flush of the same screen";
  }
}

const TCase Cases[] = {
    {"NothingChanged", TColorDepth::Sixteen, {}, ""},
    {"OneCell", TColorDepth::Sixteen, {{5, 0, '1', 0x07}}, "\x1b[1;6H1"},
    {"NeighboursNeedNoMove", TColorDepth::Sixteen, {{5, 0, 'a', 0x07}, {6, 0, 'b', 0x07}}, "\x1b[1;6Hab"},
    {"SmallGapSentAgain", TColorDepth::Sixteen, {{2, 0, 'a', 0x07}, {4, 0, 'b', 0x07}}, "\x1b[1;3Ha b"},
    {"WideGapSkipped", TColorDepth::Sixteen, {{0, 1, 'a', 0x07}, {8, 1, 'b', 0x07}}, "\x1b[2;1Ha\x1b[7Cb"},
    {"ColoursOnlyWhenTheyChange",
     TColorDepth::Sixteen,
     {{1, 0, 'x', 0x1E}, {2, 0, 'y', 0x1E}, {4, 0, 'z', 0x14}},
     "\x1b[1;2H\x1b[93m\x1b[44mxy\x1b[1C\x1b[31mz"},
    // Bit 7 blinks; only sgr0 ends it, and the colours are set again after it.
    {"BlinkOnAndOff",
     TColorDepth::Sixteen,
     {{3, 0, 'a', 0x87}, {4, 0, 'b', 0x87}, {5, 0, 'c', 0x07}},
     "\x1b[1;4H\x1b[5mab\x1b(B\x1b[m\x1b[37m\x1b[40mc"},
    {"ErrorAttrBlinks", TColorDepth::Sixteen, {{0, 1, 'e', 0xCF}}, "\x1b[2;1H\x1b[5m\x1b[97m\x1b[41me"},
    {"ErrorAttrBlinksWithEightColours",
     TColorDepth::Eight,
     {{0, 1, 'e', 0xCF}},
     "\x1b[2;1H\x1b[1m\x1b[5m\x1b[41me"},
    {"BlinkOffWithEightColoursKeepsBold",
     TColorDepth::Eight,
     {{0, 1, 'e', 0xCF}, {1, 1, 'f', 0x4F}},
     "\x1b[2;1H\x1b[1m\x1b[5m\x1b[41me\x1b(B\x1b[m\x1b[1m\x1b[37m\x1b[41mf"},
    {"BlinkColourChangeWithoutReset",
     TColorDepth::Sixteen,
     {{0, 1, 'e', 0xCF}, {1, 1, 'f', 0xCE}},
     "\x1b[2;1H\x1b[5m\x1b[97m\x1b[41me\x1b[93mf"},
    {"LastColumnLeavesThePositionUnknown",
     TColorDepth::Sixteen,
     {{9, 0, 'a', 0x07}, {0, 1, 'b', 0x07}},
     "\x1b[1;10Ha\x1b[2;1Hb"},
    {"NextLineByReturnAndLineFeed",
     TColorDepth::Sixteen,
     {{8, 0, 'a', 0x07}, {0, 1, 'b', 0x07}},
     "\x1b[1;9Ha\r\nb"},
    {"RunRepeated",
     TColorDepth::Sixteen,
     {{0, 2, 'x', 0x07},
      {1, 2, 'x', 0x07},
      {2, 2, 'x', 0x07},
      {3, 2, 'x', 0x07},
      {4, 2, 'x', 0x07},
      {5, 2, 'x', 0x07},
      {6, 2, 'x', 0x07},
      {7, 2, 'x', 0x07}},
     "\x1b[3;1Hx\x1b[7b"},
    {"ShortRunWrittenOut", TColorDepth::Sixteen, {{0, 2, 'x', 0x07}, {1, 2, 'x', 0x07}}, "\x1b[3;1Hxx"},
    {"GraphicsAsUtf8NotRepeated",
     TColorDepth::Sixteen,
     {{0, 2, 0xB1, 0x07},
      {1, 2, 0xB1, 0x07},
      {2, 2, 0xB1, 0x07},
      {3, 2, 0xB1, 0x07},
      {4, 2, 0xB1, 0x07},
      {5, 2, 0xB1, 0x07},
      {6, 2, 0xB1, 0x07}},
     "\x1b[3;1H\u2592\u2592\u2592\u2592\u2592\u2592\u2592"},
    {"EightColoursBrightIsBold", TColorDepth::Eight, {{0, 0, 'a', 0x0F}}, "\x1b[H\x1b[1ma"},
    {"EightColoursBoldOffResetsAndSetsColours",
     TColorDepth::Eight,
     {{0, 0, 'a', 0x0F}, {1, 0, 'b', 0x42}},
     "\x1b[H\x1b[1ma\x1b(B\x1b[m\x1b[32m\x1b[41mb"},
    {"EightColoursLowBitsOnly",
     TColorDepth::Eight,
     {{0, 0, 'a', 0x0C}, {1, 0, 'b', 0x0E}},
     "\x1b[H\x1b[1m\x1b[31ma\x1b[33mb"},
    {"MonochromeLooks",
     TColorDepth::None,
     {{0, 0, 'R', 0x70}, {1, 0, 'U', 0x01}, {2, 0, 'B', 0x0F}, {3, 0, 'H', 0x00}, {4, 0, 'N', 0x17}},
     "\x1b[H\x1b[7mR\x1b[m\x0f\x1b[4mU\x1b[m\x0f\x1b[1mB\x1b[m\x0f N"},
    {"MonochromeErrorAttrBrightAndBlinking",
     TColorDepth::None,
     {{0, 1, 'e', 0xCF}, {1, 1, 'f', 0x0F}},
     "\x1b[2;1H\x1b[1m\x1b[5me\x1b[m\x0f\x1b[1mf"},
    {"MonochromeAddsWithoutReset",
     TColorDepth::None,
     {{0, 0, 'a', 0x01}, {1, 0, 'b', 0x09}},
     "\x1b[H\x1b[4ma\x1b[1mb"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Frames, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(CursesOutput, BlinkDroppedWithoutTheCapability) {
  for (TColorDepth depth : {TColorDepth::Sixteen, TColorDepth::Eight, TColorDepth::None}) {
    TTermCaps caps = depth == TColorDepth::None ? Vt100Caps() : XtermCaps(depth == TColorDepth::Sixteen);
    caps.Blink.clear();
    TTerm blinking(caps, depth);
    TTerm plain(caps, depth);
    const std::string withBit = blinking.Change({{3, 0, 'a', 0xCF}});
    EXPECT_EQ(withBit, plain.Change({{3, 0, 'a', 0x4F}})) << "depth " << static_cast<int>(depth);
    EXPECT_EQ(withBit.find("\x1b[5m"), std::string::npos);
  }
}

// What the encoder sends for each CP437 code, as UTF-8.
std::string Glyph(bool linuxConsole, uchar ch) {
  TTermCaps caps = XtermCaps(true);
  caps.LinuxConsole = linuxConsole;
  TTerm t(caps, TColorDepth::Sixteen);
  std::string out = t.Change({{0, 1, ch, 0x07}});
  const std::string move = "\x1b[2;1H";
  EXPECT_EQ(out.substr(0, move.size()), move);
  return out.substr(move.size());
}

TEST(CursesOutput, LinuxConsoleGetsStandInsForWhatItsFontsLack) {
  const struct {
    uchar Ch;
    const char* Pc;       // elsewhere: the PC's own picture
    const char* Console;  // on the Linux console
  } cases[] = {
      {0xDC, "\u2584", "\u25A0"},  // a button's shadow at its right
      {0xDF, "\u2580", "\u00AF"},  // ... and below it
      {0xB2, "\u2593", "\u2592"},  // banner strip, scroll bar
      {0x10, "\u25BA", "\u25B6"},  // submenu mark, input line arrow
      {0x11, "\u25C4", "\u25C0"},
      {0x12, "\u2195", "\u2193"},  // a zoomed window's icon
      {0x01, "\u263A", "\u25CF"},  // the Info menu's title
      {0xE0, "\u03B1", "a"},
      {0xFB, "\u221A", "v"},
      // What the fonts have stays as it is.
      {0xDB, "\u2588", "\u2588"},
      {0xB1, "\u2592", "\u2592"},
      {0xFE, "\u25A0", "\u25A0"},
      {0x18, "\u2191", "\u2191"},
      {0xC9, "\u2554", "\u2554"},
      {0x13, "\u203C", "\u203C"},
      {0xAE, "\u00AB", "\u00AB"},
      {'A', "A", "A"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Glyph(false, c.Ch), c.Pc) << "code " << int(c.Ch);
    EXPECT_EQ(Glyph(true, c.Ch), c.Console) << "code " << int(c.Ch);
  }
}

TEST(CursesOutput, CursorPlacedAndHiddenOnlyWhenThatChanges) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  EXPECT_EQ(t.Frame(3, 1, true), "\x1b[2;4H\x1b[?12l\x1b[?25h");
  EXPECT_EQ(t.Frame(3, 1, true), "");
  // A cell written elsewhere: the cursor goes back where it belongs.
  t.Screen.At(0, 0) = MakeCell('a', 0x07);
  EXPECT_EQ(t.Frame(3, 1, true), "\x1b[Ha\x1b[2;4H");
  EXPECT_EQ(t.Frame(3, 1, false), "\x1b[?25l");
  EXPECT_EQ(t.Frame(3, 1, false), "");
  EXPECT_EQ(t.Frame(20, 1, true), "") << "outside the screen the cursor stays hidden";
}

// A screen reader reads where the cursor is, shown or not: after the cells, even a
// hidden one goes back to its place, and only when it is elsewhere.
TEST(CursesOutput, HiddenCursorRestsInItsPlace) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  EXPECT_EQ(t.Frame(2, 1, false), "\x1b[2;3H");
  EXPECT_EQ(t.Frame(2, 1, false), "");
  t.Screen.At(9, 0) = MakeCell('9', 0x07);  // a clock's last digit, far from it
  EXPECT_EQ(t.Frame(2, 1, false), "\x1b[1;10H9\x1b[2;3H");
  EXPECT_EQ(t.Frame(3, 1, false), " ") << "the shortest move: the blank sent again";
  EXPECT_EQ(t.Frame(3, 2, true), "\x1b[3;4H\x1b[?12l\x1b[?25h");
  EXPECT_EQ(t.Frame(0, 2, false), "\x1b[?25l\r") << "hidden before it moves";
  t.Screen.At(9, 0) = MakeCell('8', 0x07);
  EXPECT_EQ(t.Frame(-1, -1, false), "\x1b[1;10H8") << "no place: left where the cells leave it";
  EXPECT_EQ(t.Frame(10, 0, false), "") << "off the screen: the same";
}

TEST(CursesOutput, InvalidatedTerminalIsDrawnAgainFromSgr0) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  t.Screen.At(0, 0) = MakeCell('a', 0x1E);
  t.Frame();
  t.Encoder.Invalidate();
  t.Screen.At(0, 0) = MakeCell('a', 0x07);
  EXPECT_EQ(t.Frame(),
            "\x1b[H\x1b(B\x1b[m\x1b[37m\x1b[40ma \x1b[8b"
            "\x1b[2;1H \x1b[9b"
            "\x1b[3;1H \x1b[9b");
}

TEST(CursesOutput, BottomRightCellWithoutLateWrap) {
  TTermCaps caps = XtermCaps(true);
  caps.LateWrap = false;
  TTerm t(caps, TColorDepth::Sixteen);
  // Margins off for it, so that the screen does not scroll; no repeat into it, and
  // none that stops just before the last column.
  EXPECT_EQ(t.First,
            "\x1b[H\x1b(B\x1b[m\x1b[37m\x1b[40m \x1b[9b"
            "\x1b[2;1H \x1b[9b"
            "\x1b[3;1H \x1b[7b \x1b[?7l \x1b[?7h");
  caps.Rmam.clear();
  TTerm u(caps, TColorDepth::Sixteen);
  u.Screen.At(9, 2) = MakeCell('#', 0x07);
  EXPECT_EQ(u.Frame(), "") << "without a way to switch margins off it is left";
}

// Terminals that wrap at once when the last column is written (am without xenl), as
// ANSI terminals and the PC consoles' entries have it: the bottom right cell either
// goes in with the margins off, or is drawn one column to the left and pushed over
// by inserting the cell before it, or is left.
struct TCornerCase {
  const char* Name;
  TTermCaps Caps;
  // The first frame's last row, on a blank screen.
  std::string FirstLastRow;
  // Bytes for the bottom right cell changed, for the cell before it, and for both.
  std::string Corner, Before, Both;
};

TTermCaps WrapAtOnce(bool margins, const char* ich, const char* ich1, bool insertMode) {
  TTermCaps c = XtermCaps(true);
  c.LateWrap = false;
  if (!margins) c.Smam = c.Rmam = "";
  c.Ich = ich;
  c.Ich1 = ich1;
  if (insertMode) {
    c.Smir = "\x1b[4h";
    c.Rmir = "\x1b[4l";
  }
  return c;
}

TTermCaps LateWrapping() {
  TTermCaps c = WrapAtOnce(false, "\x1b[%p1%d@", "", false);
  c.LateWrap = true;
  return c;
}

void PrintTo(const TCornerCase& c, std::ostream* os) { *os << c.Name; }

class Corners : public ::testing::TestWithParam<TCornerCase> {};

TEST_P(Corners, BottomRightCellWithoutWrapping) {
  const TCornerCase& c = GetParam();
  const TCell corner = MakeCell('#', 0x1E);
  const TCell before = MakeCell('%', 0x4F);
  const struct {
    const char* What;
    bool Corner, Before;
    const std::string& Bytes;
  } changes[] = {
      {"corner", true, false, c.Corner}, {"before", false, true, c.Before}, {"both", true, true, c.Both}};
  for (const auto& change : changes) {
    TTerm t(c.Caps, TColorDepth::Sixteen);
    const std::string rows = "\x1b[H\x1b(B\x1b[m\x1b[37m\x1b[40m \x1b[9b\x1b[2;1H \x1b[9b";
    ASSERT_EQ(t.First.substr(0, rows.size()), rows);
    EXPECT_EQ(t.First.substr(rows.size()), c.FirstLastRow);
    if (change.Corner) t.Screen.At(9, 2) = corner;
    if (change.Before) t.Screen.At(8, 2) = before;
    EXPECT_EQ(t.Frame(), change.Bytes) << change.What;
    // What is shown is what the screen has, the corner included where it cannot be
    // drawn: it is not tried again at every frame.
    EXPECT_EQ(t.Shown.Cells, t.Screen.Cells) << change.What;
    EXPECT_EQ(t.Frame(), "") << change.What;
    // After a resize the corner is drawn again with the rest, where it can be.
    t.Encoder.Invalidate();
    EXPECT_EQ(t.Frame().find('#') != std::string::npos, change.Corner && !c.Corner.empty()) << change.What;
  }
}

const TCornerCase CornerCases[] = {
    {"MarginsSwitchedOff", WrapAtOnce(true, "\x1b[%p1%d@", "", true), "\x1b[3;1H \x1b[7b \x1b[?7l \x1b[?7h",
     "\x1b[3;10H\x1b[93m\x1b[44m\x1b[?7l#\x1b[?7h", "\x1b[3;9H\x1b[97m\x1b[41m%",
     "\x1b[3;9H\x1b[97m\x1b[41m%\x1b[93m\x1b[44m\x1b[?7l#\x1b[?7h"},
    {"PushedOverWithIch", WrapAtOnce(false, "\x1b[%p1%d@", "\x1b[@", true),
     "\x1b[3;1H \x1b[7b \x1b[3;9H\x1b[1@ ", "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[37m\x1b[40m\x1b[1@ ",
     "\x1b[3;9H\x1b[97m\x1b[41m%", "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[97m\x1b[41m\x1b[1@%"},
    {"PushedOverInInsertMode", WrapAtOnce(false, "", "\x1b[@", true),
     "\x1b[3;1H \x1b[7b \x1b[3;9H\x1b[4h \x1b[4l",
     "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[37m\x1b[40m\x1b[4h \x1b[4l", "\x1b[3;9H\x1b[97m\x1b[41m%",
     "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[97m\x1b[41m\x1b[4h%\x1b[4l"},
    {"PushedOverWithIch1", WrapAtOnce(false, "", "\x1b[@", false), "\x1b[3;1H \x1b[7b \x1b[3;9H\x1b[@ ",
     "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[37m\x1b[40m\x1b[@ ", "\x1b[3;9H\x1b[97m\x1b[41m%",
     "\x1b[3;9H\x1b[93m\x1b[44m#\x1b[3;9H\x1b[97m\x1b[41m\x1b[@%"},
    {"LeftWithoutAWay", WrapAtOnce(false, "", "", false), "\x1b[3;1H \x1b[7b ", "",
     "\x1b[3;9H\x1b[97m\x1b[41m%", "\x1b[3;9H\x1b[97m\x1b[41m%"},
    {"WrittenWithLateWrap", LateWrapping(), "\x1b[3;1H \x1b[9b", "\x1b[3;10H\x1b[93m\x1b[44m#",
     "\x1b[3;9H\x1b[97m\x1b[41m%", "\x1b[3;9H\x1b[97m\x1b[41m%\x1b[93m\x1b[44m#"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Corners, ::testing::ValuesIn(CornerCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// A frame that did not all go out: the rows whose bytes were cut off come again whole
// with the next frame, after a CAN that ends the sequence cut in the middle, from a
// cursor and attributes taken as unknown; the rows that went out whole do not.
TEST(CursesOutput, RowsNotSentGoOutWithTheNextFrame) {
  const std::vector<TChange> changes = {{0, 0, 'a', 0x1E}, {0, 1, 'b', 0x07}, {0, 2, 'c', 0x07}};
  TTerm all(XtermCaps(true), TColorDepth::Sixteen);
  const std::string frame = all.Change(changes);
  const std::string row0 = "\x1b[H\x1b[93m\x1b[44ma";
  const std::string row1 = "\r\n\x1b[37m\x1b[40mb";
  ASSERT_EQ(frame, row0 + row1 + "\r\nc");
  const std::string again0 = "\x1b[H\x1b(B\x1b[m\x1b[93m\x1b[44ma\x1b[37m\x1b[40m \x1b[8b";
  const std::string again1 = "\x1b[2;1H\x1b(B\x1b[m\x1b[37m\x1b[40mb \x1b[8b";
  const std::string again2 = "\x1b[3;1Hc \x1b[8b";
  const std::string can = "\x18";
  const struct {
    std::size_t Sent;
    std::string Next;
  } cuts[] = {
      {0, again0 + again2.substr(0, 0) + "\x1b[2;1Hb \x1b[8b" + again2 + "\x1b[?25l"},
      {row0.size() - 1, can + again0 + "\x1b[2;1Hb \x1b[8b" + again2 + "\x1b[?25l"},
      {row0.size(), can + again1 + again2 + "\x1b[?25l"},
      {row0.size() + 3, can + again1 + again2 + "\x1b[?25l"},
      {frame.size() - 1, can + "\x1b[3;1H\x1b(B\x1b[m\x1b[37m\x1b[40mc \x1b[8b\x1b[?25l"},
  };
  for (const auto& cut : cuts) {
    TTerm t(XtermCaps(true), TColorDepth::Sixteen);
    ASSERT_EQ(t.Change(changes), frame);
    t.Encoder.Undelivered(cut.Sent);
    // The library clears the damage after each flush.
    t.Screen.ClearDamage();
    EXPECT_EQ(t.Frame(), cut.Next) << "cut after " << cut.Sent;
    EXPECT_EQ(t.Shown.Cells, t.Screen.Cells);
    EXPECT_EQ(t.Frame(), "") << "cut after " << cut.Sent;
  }
}

// Rows go out top to bottom whatever order they were written in; a row cut off and
// written again since goes out once, whole, with the rows written meanwhile.
TEST(CursesOutput, RowsCutOffAndRowsWrittenSinceGoOutOnceInOrder) {
  TTerm upward(XtermCaps(true), TColorDepth::Sixteen);
  TTerm downward(XtermCaps(true), TColorDepth::Sixteen);
  upward.Screen.ClearDamage();
  downward.Screen.ClearDamage();
  const std::string frame = upward.Change({{3, 2, 'c', 0x1E}, {1, 0, 'a', 0x07}, {5, 1, 'b', 0x07}});
  EXPECT_EQ(frame, downward.Change({{1, 0, 'a', 0x07}, {5, 1, 'b', 0x07}, {3, 2, 'c', 0x1E}}));
  EXPECT_LT(frame.find('a'), frame.find('b'));
  EXPECT_LT(frame.find('b'), frame.find('c'));

  // Only the first row's bytes go out: rows 1 and 2 are drawn whole next time.
  upward.Encoder.Undelivered(frame.find('a') + 1);
  upward.Screen.ClearDamage();
  upward.Screen.At(7, 2) = MakeCell('d', 0x1E);
  upward.Screen.At(9, 0) = MakeCell('e', 0x07);
  const std::string next = upward.Frame();
  EXPECT_EQ(next.find("\x1b[2;1H"), next.rfind("\x1b[2;1H")) << next;
  EXPECT_EQ(next.find("\x1b[3;1H"), next.rfind("\x1b[3;1H")) << next;
  EXPECT_NE(next.find("\x1b[3;1H"), std::string::npos) << next;
  EXPECT_LT(next.find('e'), next.find("\x1b[2;1H")) << next;
  EXPECT_LT(next.find("\x1b[2;1H"), next.find("\x1b[3;1H")) << next;
  EXPECT_EQ(upward.Shown.Cells, upward.Screen.Cells);
  upward.Screen.ClearDamage();
  EXPECT_EQ(upward.Frame(), "");
}

// A frame cut off between the insert mode's start and its end leaves the terminal
// inserting: the next frame ends it before it draws, and only then.
TEST(CursesOutput, FrameCutInInsertModeEndsItFirst) {
  const std::string smir = "\x1b[4h";
  const std::string rmir = "\x1b[4l";
  TTerm probe(WrapAtOnce(false, "", "\x1b[@", true), TColorDepth::Sixteen);
  const std::string frame = probe.Change({{9, 2, '#', 0x1E}});
  const std::size_t on = frame.find(smir);
  const std::size_t off = frame.find(rmir);
  ASSERT_NE(on, std::string::npos);
  ASSERT_NE(off, std::string::npos);
  const struct {
    std::size_t Sent;
    bool LeftOn;
  } cuts[] = {{on, false}, {on + 2, true}, {on + smir.size(), true}, {off, true}, {off + 2, true}};
  for (const auto& cut : cuts) {
    TTerm t(WrapAtOnce(false, "", "\x1b[@", true), TColorDepth::Sixteen);
    ASSERT_EQ(t.Change({{9, 2, '#', 0x1E}}), frame);
    t.Encoder.Undelivered(cut.Sent);
    t.Screen.ClearDamage();
    const std::string next = t.Frame();
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.substr(0, 1 + rmir.size()) == "\x18" + rmir, cut.LeftOn) << "cut after " << cut.Sent;
    // The corner is pushed over again, in an insert mode that is ended.
    EXPECT_LT(next.find(smir), next.find(rmir, 1 + rmir.size())) << "cut after " << cut.Sent;
    EXPECT_EQ(t.Frame(), "") << "cut after " << cut.Sent;
  }
}

// The CAN and the end of insert mode that open a frame after a cut are themselves cut
// off (nothing of the frame went out, or only a part of them): the next frame opens
// with them again.
TEST(CursesOutput, CancelCutOffComesAgain) {
  const std::string recover = "\x18\x1b[4l";
  TTerm t(WrapAtOnce(false, "", "\x1b[@", true), TColorDepth::Sixteen);
  const std::string frame = t.Change({{9, 2, '#', 0x1E}});
  t.Encoder.Undelivered(frame.find("\x1b[4h") + 4);
  t.Screen.ClearDamage();
  const struct {
    std::size_t Sent;
    std::string Opens;  // what the frame after it opens with
  } cuts[] = {{0, recover}, {1, recover}, {3, recover}, {recover.size(), "\x18\x1b[3;1H"}};
  for (const auto& cut : cuts) {
    std::string next = t.Frame();
    ASSERT_EQ(next.substr(0, recover.size()), recover) << "cut after " << cut.Sent;
    t.Encoder.Undelivered(cut.Sent);
    next = t.Frame();
    EXPECT_EQ(next.substr(0, cut.Opens.size()), cut.Opens) << "cut after " << cut.Sent;
    // Cut again in its insert mode, for the next case.
    t.Encoder.Undelivered(next.find("\x1b[4h") + 4);
  }
}

// The cursor's bytes cut off: they come again, and no row does.
TEST(CursesOutput, CursorNotSentIsPlacedAgain) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  const std::string first = t.Frame(3, 1, true);
  ASSERT_EQ(first, "\x1b[2;4H\x1b[?12l\x1b[?25h");
  t.Encoder.Undelivered(first.size() - 2);
  EXPECT_EQ(t.Frame(3, 1, true), "\x18\x1b[2;4H\x1b[?12l\x1b[?25h");
  EXPECT_EQ(t.Frame(3, 1, true), "");
}

TEST(CursesOutput, ScreenSmallerThanTheTerminalLeavesTheRest) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  TScreenBuffer small;
  small.Resize(2, 1);
  small.At(1, 0) = MakeCell('z', 0x07);
  std::string out;
  t.Encoder.Encode(small, t.Shown, -1, -1, false, out);
  EXPECT_EQ(out, "\x1b[1;2Hz");
  EXPECT_EQ(t.Shown.At(1, 0), MakeCell('z', 0x07));
  EXPECT_EQ(t.Shown.At(5, 2), MakeCell(' ', 0x07));
}

TEST(CursesOutput, OnlyRowsWrittenSinceTheLastFrameAreLookedAt) {
  TTerm t(XtermCaps(true), TColorDepth::Sixteen);
  t.Screen.ClearDamage();
  // Cells changed behind the buffer's back are not seen...
  t.Screen.Cells[1] = MakeCell('a', 0x07);
  t.Screen.Cells[25] = MakeCell('b', 0x07);
  EXPECT_EQ(t.Frame(), "");
  // ...until their row is marked; the other row stays as it is.
  t.Screen.MarkRow(2);
  EXPECT_EQ(t.Frame(), "\x1b[3;6Hb");
  // A row written to but left as it was sends nothing.
  t.Screen.ClearDamage();
  t.Screen.At(7, 1) = MakeCell(' ', 0x07);
  EXPECT_TRUE(t.Screen.RowDamaged(1));
  EXPECT_EQ(t.Frame(), "");
  // After an invalidation every row is drawn, marked or not.
  t.Screen.ClearDamage();
  t.Encoder.Invalidate();
  EXPECT_EQ(t.Frame(),
            "\x1b[H\x1b(B\x1b[m\x1b[37m\x1b[40m a \x1b[7b"
            "\x1b[2;1H \x1b[9b"
            "\x1b[3;1H     b    ");
}

// Parameterised strings as terminals have them: the usual forms are filled in without
// tiparm, every other goes through it, and both give tiparm's bytes.
TEST(CursesOutput, ParameterStringsGiveWhatTiparmGives) {
  struct TForm {
    const char* Cap;
    bool Direct;
  };
  const TForm forms[] = {
      {"\x1b[%i%p1%d;%p2%dH", true},                                                // cup, xterm
      {"\x1b[%p1%dC", true},                                                        // cuf
      {"%p1%c\x1b[%p2%{1}%-%db", true},                                             // rep
      {"\x1b[3%p1%dm", true},                                                       // setaf, 8 colours
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", true},  // setaf, 256
      {"\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m", true},
      {"\x1b[%i%p1%02d;%p2%03dH", false},      // padded numbers
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", false},  // vt52's cup
      {"\x1b[%p1%{30}%+%dm", false},           // arithmetic
      {"\x1b[%p1%d%%", false},                 // a literal percent sign
      {"\x1b[%i%p2%d;%p1%dH", false},          // the parameters swapped
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m%p2%d", false},
  };
  for (const TForm& f : forms) {
    const TParamString p(f.Cap);
    EXPECT_EQ(p.Direct(), f.Direct) << f.Cap;
    for (int a : {0, 1, 7, 8, 9, 15, 16, 99, 120, 255})
      for (int b : {0, 2, 79, 199, 999}) {
        const char* want = tiparm(f.Cap, a, b);
        ASSERT_NE(want, nullptr) << f.Cap;
        EXPECT_EQ(p.Of(a, b), want) << f.Cap << " with " << a << ", " << b;
        EXPECT_EQ(p.Length(a, b), std::string(want).size()) << f.Cap << " with " << a << ", " << b;
      }
  }
  EXPECT_TRUE(TParamString().Empty());
  EXPECT_EQ(TParamString().Of(1, 2), "");
  EXPECT_EQ(TParamString().Length(1, 2), 0u);
}

}  // namespace
