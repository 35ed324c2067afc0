/*
 * Checks how TInputDecoder turns a terminal's bytes into key and mouse events. Bytes go in through
 * Feed with a time in milliseconds, Timeout says that time has passed without more bytes, and
 * Drain takes the finished events out as TSeen values that can be compared and printed. The times
 * are plain numbers chosen by each test, so nothing sleeps. Tables of cases drive the
 * parameterised tests; the single tests cover waiting, double clicks and a decoder with the mouse
 * off. Each test makes its own decoder, because a decoder carries state from one Feed to the next.
 */
#include "tv/input_decoder.h"

#include "dos/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// An event reduced to what the decoder sets, printable for failure messages.
struct TSeen {
  ushort What = 0;
  ushort KeyCode = 0;
  ushort State = 0;
  int X = 0, Y = 0;
  int Buttons = 0, Flags = 0;
  // Compares all the fields, also those that the kind of event leaves unused. The zero defaults
  // therefore matter: an expected key must have zero mouse fields and a mouse event a zero key
  // code.
  friend bool operator==(const TSeen&, const TSeen&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TSeen.
void PrintTo(const TSeen& e, std::ostream* os) {
  char buf[96];
  if (e.What == evKeyDown) std::snprintf(buf, sizeof buf, "key %04X state %X", e.KeyCode, e.State);
  else
    std::snprintf(buf, sizeof buf, "mouse %X at %d,%d buttons %d flags %d", e.What, e.X, e.Y, e.Buttons,
                  e.Flags);
  *os << buf;
}

TSeen Key(ushort code, ushort state = 0) { return {evKeyDown, code, state, 0, 0, 0, 0}; }
// Positions are cells counted from zero, while the reports in the byte strings count from one.
TSeen Mouse(ushort what, int x, int y, int buttons, int flags = 0) {
  return {what, 0, 0, x, y, buttons, flags};
}
// For a press, b holds all the buttons down after it: right pressed while left is held is expected
// as mbLeftButton | mbRightButton.
TSeen Down(int x, int y, int b, int f = 0) { return Mouse(evMouseDown, x, y, b, f); }
// For a release, b is the button let go, not those still held: in SgrBothButtons the right button
// goes up first and is expected as mbRightButton alone.
TSeen Up(int x, int y, int b) { return Mouse(evMouseUp, x, y, b); }
TSeen Move(int x, int y, int b) { return Mouse(evMouseMove, x, y, b, meMouseMoved); }

// Empties the decoder's queue, so a second call gives just what was decoded since the first. An
// empty result means that nothing is finished yet; Pending tells whether bytes are still waiting.
std::vector<TSeen> Drain(TInputDecoder& d) {
  std::vector<TSeen> out;
  TEvent ev;
  while (d.Next(ev)) {
    TSeen s;
    s.What = ev.What;
    // Reads the part of the event that belongs to its kind; the rest of s stays zero, as in the
    // values made by Key and Mouse.
    if (ev.What == evKeyDown) {
      s.KeyCode = ev.KeyDown.KeyCode;
      s.State = ev.KeyDown.ControlKeyState;
    } else {
      s.X = ev.Mouse.Where.x;
      s.Y = ev.Mouse.Where.y;
      s.Buttons = ev.Mouse.Buttons;
      s.Flags = ev.Mouse.EventFlags;
    }
    out.push_back(s);
  }
  return out;
}

// Bytes fed in one read; complete sequences need no timeout.
std::vector<TSeen> DecodeAll(const std::string& bytes) {
  TInputDecoder d;
  d.Feed(bytes, 1000);
  return Drain(d);
}

// Builds the older mouse report: three bytes after ESC [ M, offset so that they are printable.
// Legacy(0, 9, 4) ends in 32, 42 and 37, that is a space, 0x2A and 0x25. One byte per coordinate
// reaches x = 222 at most (33 + 222 = 255). Button 3 stands for a release and doesn't say which
// button, so the decoder must remember what was held.
std::string Legacy(int button, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + x) +
         static_cast<char>(33 + y);
}

// Bytes is made from a literal, so it would end at the first zero byte. Name becomes part of the
// test's name and must be unique in its table, with letters and digits only.
struct TCase {
  const char* Name;
  std::string Bytes;
  std::vector<TSeen> Expected;
};

constexpr ushort Alt = kbAltShift;
constexpr ushort Ctrl = kbCtrlShift;
constexpr ushort Shift = kbLeftShift;

class DecoderTable : public ::testing::TestWithParam<TCase> {};

TEST_P(DecoderTable, DecodesSequence) { EXPECT_EQ(DecodeAll(GetParam().Bytes), GetParam().Expected); }

// A key code has the scan code in its high byte and the character in the low one: 0x1E61 is scan
// code 0x1E with 'a' (0x61). Characters beyond ASCII have a zero high byte and their CP437 code.
// In SGR mouse reports M ends a press and m a release, and 32 added to the button marks movement,
// so 34 is a move with button 2. Some literals are split because a hex escape would swallow a
// following hex digit: "\x1b" "C" is two characters, "\x1bC" a single escape.
const TCase Cases[] = {
    {"LetterWithScanCode", "a", {Key(0x1E61)}},
    {"CapitalAndDigit", "Q7", {Key(0x1051), Key(0x0837)}},
    {"Space", " ", {Key(kbSpace)}},
    {"EnterCr", "\r", {Key(kbEnter)}},
    {"EnterLf", "\n", {Key(kbEnter)}},
    {"Tab", "\t", {Key(kbTab)}},
    {"BackspaceDel", "\x7f", {Key(kbBack)}},
    {"BackspaceCtrlH", "\x08", {Key(kbBack)}},
    {"CtrlLetter", "\x01\x19", {Key(0x1E01, Ctrl), Key(0x1519, Ctrl)}},
    {"AltByEscPrefix", "\x1bx", {Key(kbAltX, Alt)}},
    {"AltCapitalLetter",
     "\x1b"
     "C",
     {Key(kbAltC, Alt)}},
    {"AltDigit",
     "\x1b"
     "1",
     {Key(kbAlt1, Alt)}},
    {"AltByMetaBit", "\xf8", {Key(kbAltX, Alt)}},
    {"F1Xterm", "\x1bOP", {Key(kbF1)}},
    {"F4Xterm", "\x1bOS", {Key(kbF4)}},
    {"F1Tilde", "\x1b[11~", {Key(kbF1)}},
    {"F1LinuxConsole", "\x1b[[A", {Key(kbF1)}},
    {"F5LinuxConsole", "\x1b[[E", {Key(kbF5)}},
    {"F5", "\x1b[15~", {Key(kbF5)}},
    {"F6ToF10",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {Key(kbF6), Key(kbF7), Key(kbF8), Key(kbF9), Key(kbF10)}},
    {"F11F12", "\x1b[23~\x1b[24~", {Key(kbF11), Key(kbF12)}},
    {"ShiftF1", "\x1b[1;2P", {Key(0x5400, Shift)}},
    {"AltF4", "\x1b[1;3S", {Key(0x6B00, Alt)}},
    {"ArrowsNormalMode", "\x1b[A\x1b[B\x1b[C\x1b[D", {Key(kbUp), Key(kbDown), Key(kbRight), Key(kbLeft)}},
    {"ArrowsApplicationMode", "\x1bOA\x1bOD", {Key(kbUp), Key(kbLeft)}},
    {"CtrlArrows", "\x1b[1;5D\x1b[1;5C", {Key(kbCtrlLeft, Ctrl), Key(kbCtrlRight, Ctrl)}},
    {"HomeEndVariants",
     "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1b[4~\x1b[8~",
     {Key(kbHome), Key(kbHome), Key(kbHome), Key(kbHome), Key(kbEnd), Key(kbEnd), Key(kbEnd)}},
    {"PageKeys", "\x1b[5~\x1b[6~\x1b[5;5~", {Key(kbPgUp), Key(kbPgDn), Key(kbCtrlPgUp, Ctrl)}},
    {"InsDel", "\x1b[2~\x1b[3~", {Key(kbIns), Key(kbDel)}},
    {"ShiftTab", "\x1b[Z", {Key(kbShiftTab, Shift)}},
    {"UnknownSequenceSkipped", "\x1b[99~x", {Key(0x2D78)}},
    {"Utf8ToCp437", "\xc3\xa9\xc3\xbc\xe2\x96\x91", {Key(0x0082), Key(0x0081), Key(0x00B0)}},
    {"Utf8WithoutCp437Dropped",
     "\xe2\x82\xac"
     "a",
     {Key(0x1E61)}},
    {"SgrLeftPressRelease", "\x1b[<0;10;5M\x1b[<0;10;5m", {Down(9, 4, mbLeftButton), Up(9, 4, mbLeftButton)}},
    {"SgrRightPress", "\x1b[<2;1;1M", {Down(0, 0, mbRightButton)}},
    {"SgrMiddlePress", "\x1b[<1;2;3M", {Down(1, 2, mbMiddleButton)}},
    {"SgrMoveWithLeftHeld",
     "\x1b[<0;3;3M\x1b[<32;4;3M\x1b[<0;4;3m",
     {Down(2, 2, mbLeftButton), Move(3, 2, mbLeftButton), Up(3, 2, mbLeftButton)}},
    {"SgrMoveWithRightHeld",
     "\x1b[<2;3;3M\x1b[<34;3;4M",
     {Down(2, 2, mbRightButton), Move(2, 3, mbRightButton)}},
    {"SgrBothButtons",
     "\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<34;6;5M\x1b[<2;6;5m\x1b[<0;6;5m",
     {Down(4, 4, mbLeftButton), Down(4, 4, mbLeftButton | mbRightButton),
      Move(5, 4, mbLeftButton | mbRightButton), Up(5, 4, mbRightButton), Up(5, 4, mbLeftButton)}},
    {"SgrColumnPast223", "\x1b[<0;300;2M", {Down(299, 1, mbLeftButton)}},
    {"SgrWheelIgnored", "\x1b[<64;3;3Ma", {Key(0x1E61)}},
    {"LegacyPressRelease",
     Legacy(0, 9, 4) + Legacy(3, 9, 4),
     {Down(9, 4, mbLeftButton), Up(9, 4, mbLeftButton)}},
    {"LegacyRightPress", Legacy(2, 100, 0), {Down(100, 0, mbRightButton)}},
    {"LegacyMoveWithLeftHeld",
     Legacy(0, 1, 1) + Legacy(32, 2, 1),
     {Down(1, 1, mbLeftButton), Move(2, 1, mbLeftButton)}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, DecoderTable, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.Name); });

// Esc is also the first byte of longer sequences, so it can't be given at once. Pending is how the
// caller learns that a Timeout is still needed.
TEST(InputDecoder, LoneEscIsEscOnlyAfterTheDelay) {
  TInputDecoder d;
  d.Feed("\x1b", 1000);
  EXPECT_TRUE(Drain(d).empty());
  EXPECT_TRUE(d.Pending());
  d.Timeout(1030);
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Key(kbEsc)});
  EXPECT_FALSE(d.Pending());
}

// The second Esc settles the first, which comes out without a wait; the second may itself start a
// sequence and has to wait for Timeout.
TEST(InputDecoder, DoubleEscIsTwoEscKeys) {
  TInputDecoder d;
  d.Feed("\x1b\x1b", 1000);
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Key(kbEsc)});
  d.Timeout(1030);
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Key(kbEsc)});
}

TEST(InputDecoder, EscBracketCutShortIsAltBracket) {
  TInputDecoder d;
  d.Feed("\x1b[", 1000);
  EXPECT_TRUE(Drain(d).empty());
  d.Timeout(1030);
  // The mask drops the character and keeps the scan code, since an Alt key carries no character in
  // its low byte.
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Key(KeyCodeForChar('[') & 0xFF00, Alt)});
}

// 0xE3 is 'c' (0x63) with 0x80 added, but also a valid first byte of a three-byte UTF-8 character,
// so only time can decide. 0xF8 in Cases needs no wait because no UTF-8 character starts with it.
TEST(InputDecoder, MetaByteThatStartsUtf8WaitsThenIsAlt) {
  TInputDecoder d;
  d.Feed("\xe3", 1000);  // 'c' with the eighth bit, or the start of a character
  EXPECT_TRUE(Drain(d).empty());
  d.Timeout(1030);
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Key(kbAltC, Alt)});
}

struct TSplit {
  const char* Name;
  std::string First, Second;
  std::vector<TSeen> Expected;
};

class DecoderSplit : public ::testing::TestWithParam<TSplit> {};

// The first read must give nothing and the second must complete the event without a Timeout,
// leaving no bytes behind. The 5 ms between them are shorter than the delay.
TEST_P(DecoderSplit, SequenceInTwoReads) {
  TInputDecoder d;
  d.Feed(GetParam().First, 1000);
  EXPECT_TRUE(Drain(d).empty());
  d.Feed(GetParam().Second, 1005);
  EXPECT_EQ(Drain(d), GetParam().Expected);
  EXPECT_FALSE(d.Pending());
}

// In LegacyMouse the first part ends with a space, the button byte 32 for button 0; 0x2A and 0x25
// then give column 42 - 33 = 9 and row 37 - 33 = 4.
const TSplit Splits[] = {
    {"FunctionKey", "\x1b[1", "5~", {Key(kbF5)}},
    {"AfterEsc", "\x1b", "OP", {Key(kbF1)}},
    {"SgrMouse", "\x1b[<0;10", ";5M", {Down(9, 4, mbLeftButton)}},
    {"LegacyMouse", "\x1b[M ", std::string("\x2a\x25"), {Down(9, 4, mbLeftButton)}},
    {"Utf8", "\xc3", "\xa9", {Key(0x0082)}},
};

INSTANTIATE_TEST_SUITE_P(Reads, DecoderSplit, ::testing::ValuesIn(Splits),
                         [](const auto& test) { return std::string(test.param.Name); });

// Esc typed as the first half of an Alt key, on a terminal without Meta: what comes
// when, and whether the Esc went to a view.
struct TStep {
  // Bytes is a Feed, Delay a Timeout and Unused a call of EscapeUnused, which takes no time; AtMs
  // stays 0 there and isn't read.
  enum TKind { Bytes, Delay, Unused } Kind;
  std::uint64_t AtMs = 0;
  std::string Sent;
};
TStep Arrive(std::uint64_t at, std::string bytes) { return {TStep::Bytes, at, std::move(bytes)}; }
TStep Quiet(std::uint64_t at) { return {TStep::Delay, at, {}}; }  // no byte since: the delay is over
TStep NoViewUsedIt() { return {TStep::Unused, 0, {}}; }

struct TPrefixCase {
  const char* Name;
  std::vector<TStep> Steps;
  std::vector<TSeen> Expected;
};

// A lone Esc, given after the delay and left by every view.
const std::vector<TStep> UnusedEsc = {Arrive(1000, "\x1b"), Quiet(1025), NoViewUsedIt()};

// Takes steps by value, so UnusedEsc is copied and stays as it is for the other cases.
std::vector<TStep> Then(std::vector<TStep> steps, const std::vector<TStep>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Without a printer GoogleTest would show the raw bytes of the parameter.
void PrintTo(const TPrefixCase& c, std::ostream* os) { *os << c.Name; }

class EscapePrefix : public ::testing::TestWithParam<TPrefixCase> {};

// Plays the steps in order on one decoder and compares everything that came out, in sequence.
TEST_P(EscapePrefix, Arrivals) {
  TInputDecoder d;
  d.AddKey("\x1bOQ", kbF2);  // the terminal's own strings take part as well
  std::vector<TSeen> seen;
  for (const TStep& step : GetParam().Steps) {
    if (step.Kind == TStep::Unused) {
      // Comes after the Esc has been drained, as in a program that learns that no view used an
      // event only after handing it out. In AnEscWithMoreBehindItIsNoPrefix a second Esc is still
      // waiting at this point, and the later 'c' stays a letter.
      d.EscapeUnused();
      continue;
    }
    if (step.Kind == TStep::Bytes) d.Feed(step.Sent, step.AtMs);
    else d.Timeout(step.AtMs);
    // Draining after each step keeps the events in order of arrival and takes the Esc out before a
    // following Unused step.
    for (const TSeen& e : Drain(d)) seen.push_back(e);
  }
  EXPECT_EQ(seen, GetParam().Expected);
  EXPECT_FALSE(d.Pending());
}

const TSeen EscKey = Key(kbEsc);
// Plain 'c' (0x63, scan code 0x2E) without a modifier, the counterpart of Key(kbAltC, Alt) in the
// cases below.
const TSeen LetterC = Key(0x2E63);

// The Esc has already been given out when the next byte arrives, so it stays in every expected
// list and the Alt or function key follows it. With the Esc at 1000, a letter at 2000 is still Alt
// and one at 2100 is a plain letter. A newer unused Esc starts the time afresh: in
// TheSecondUnusedEscCounts 'c' at 2800 is 1800 ms after the first Esc but 900 ms after the second.
// The prefix is used up by the first key, and a digit doesn't become Alt.
const TPrefixCase PrefixCases[] = {
    {"LetterAtHumanSpeedIsAlt", Then(UnusedEsc, {Arrive(1400, "c")}), {EscKey, Key(kbAltC, Alt)}},
    {"CapitalIsTheSameAlt", Then(UnusedEsc, {Arrive(1400, "C")}), {EscKey, Key(kbAltC, Alt)}},
    {"LetterOneSecondAfterIsStillAlt", Then(UnusedEsc, {Arrive(2000, "x")}), {EscKey, Key(kbAltX, Alt)}},
    {"LetterAfterMoreThanASecondIsALetter", Then(UnusedEsc, {Arrive(2100, "c")}), {EscKey, LetterC}},
    {"LetterAfterAnEscAViewUsedIsALetter",
     {Arrive(1000, "\x1b"), Quiet(1025), Arrive(1400, "c")},
     {EscKey, LetterC}},
    {"LoneEscIsEscAndNothingWaits", UnusedEsc, {EscKey}},
    {"OnlyTheFirstLetterIsAlt",
     Then(UnusedEsc, {Arrive(1300, "c"), Arrive(1400, "c")}),
     {EscKey, Key(kbAltC, Alt), LetterC}},
    {"LettersInOneReadAltThenTyped",
     Then(UnusedEsc, {Arrive(1300, "cx")}),
     {EscKey, Key(kbAltC, Alt), Key(0x2D78)}},
    {"DigitIsADigit", Then(UnusedEsc, {Arrive(1300, "1")}), {EscKey, Key(0x0231)}},
    {"SplitF1InOneRead", Then(UnusedEsc, {Arrive(1300, "OP")}), {EscKey, Key(kbF1)}},
    {"SplitF1InTwoReads", Then(UnusedEsc, {Arrive(1300, "O"), Arrive(1310, "P")}), {EscKey, Key(kbF1)}},
    {"SplitTerminalKey", Then(UnusedEsc, {Arrive(1300, "O"), Arrive(1310, "Q")}), {EscKey, Key(kbF2)}},
    {"OAloneIsAltO", Then(UnusedEsc, {Arrive(1300, "O"), Quiet(1325)}), {EscKey, Key(kbAltO, Alt)}},
    {"PAfterTheDelayIsALetter",
     Then(UnusedEsc, {Arrive(1300, "O"), Quiet(1325), Arrive(1400, "P")}),
     {EscKey, Key(kbAltO, Alt), Key(0x1950)}},
    {"OWithWhatMakesNoKeyIsAltOThenTyped",
     Then(UnusedEsc, {Arrive(1300, "Oz")}),
     {EscKey, Key(kbAltO, Alt), Key(0x2C7A)}},
    {"AMouseReportInBetweenEndsIt",
     Then(UnusedEsc, {Arrive(1200, "\x1b[<0;3;3M"), Arrive(1300, "c")}),
     {EscKey, Down(2, 2, mbLeftButton), LetterC}},
    {"TheSecondUnusedEscCounts",
     Then(UnusedEsc, Then({Arrive(1900, "\x1b"), Quiet(1925), NoViewUsedIt()}, {Arrive(2800, "c")})),
     {EscKey, EscKey, Key(kbAltC, Alt)}},
    {"AnEscWithMoreBehindItIsNoPrefix",
     {Arrive(1000, "\x1b\x1b"), NoViewUsedIt(), Quiet(1025), Arrive(1300, "c")},
     {EscKey, EscKey, LetterC}},
};

INSTANTIATE_TEST_SUITE_P(Steps, EscapePrefix, ::testing::ValuesIn(PrefixCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(InputDecoder, TerminalKeyStringsWinOverTheTable) {
  TInputDecoder d;
  d.AddKey("\x1b[25~", kbF1);
  // The built-in meaning of this string is kbUp, as ArrowsNormalMode shows, so kbDown proves that
  // the added string comes first.
  d.AddKey("\x1b[A", kbDown);
  d.Feed("\x1b[25~\x1b[A", 1000);
  EXPECT_EQ(Drain(d), (std::vector<TSeen>{Key(kbF1), Key(kbDown)}));
}

struct TClick {
  const char* Name;
  std::uint64_t SecondAt;
  int SecondX;
  int Flags;
};

class DoubleClick : public ::testing::TestWithParam<TClick> {};

TEST_P(DoubleClick, SecondLeftPress) {
  TInputDecoder d;
  d.Feed("\x1b[<0;5;5M\x1b[<0;5;5m", 1000);
  // Discards the first click's press and release, so that the comparison below sees the second
  // press alone. The decoder still remembers the click.
  Drain(d);
  // Turns the cell into the report's count from one: SecondX = 4 gives "\x1b[<0;5;5M", the same
  // place as the first click.
  std::string press = "\x1b[<0;" + std::to_string(GetParam().SecondX + 1) + ";5M";
  d.Feed(press, GetParam().SecondAt);
  EXPECT_EQ(Drain(d), std::vector<TSeen>{Down(GetParam().SecondX, 4, mbLeftButton, GetParam().Flags)});
}

// With the first press at 1000, a gap of 300 ms counts as a double click and 500 ms doesn't; where
// the limit lies between them is not fixed here.
const TClick Clicks[] = {
    {"QuickAtSameCell", 1300, 4, meDoubleClick},
    {"TooLate", 1500, 4, 0},
    {"OtherCell", 1100, 5, 0},
};

INSTANTIATE_TEST_SUITE_P(Presses, DoubleClick, ::testing::ValuesIn(Clicks),
                         [](const auto& test) { return std::string(test.param.Name); });

// A double click uses up both its presses, so the third, 100 ms after the second, starts a new
// count. Each full click gives two events, which puts the presses at indexes 0, 2 and 4.
TEST(InputDecoder, ThirdQuickPressIsNotAnotherDoubleClick) {
  TInputDecoder d;
  d.Feed("\x1b[<0;5;5M\x1b[<0;5;5m", 1000);
  d.Feed("\x1b[<0;5;5M\x1b[<0;5;5m", 1100);
  d.Feed("\x1b[<0;5;5M", 1200);
  std::vector<TSeen> seen = Drain(d);
  // ASSERT, not EXPECT, because the indexing below would run past the end of a shorter list.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[2].Flags, meDoubleClick);
  EXPECT_EQ(seen[4].Flags, 0);
}

TEST(InputDecoder, RightPressDoesNotCountTowardsDoubleClick) {
  TInputDecoder d;
  d.Feed("\x1b[<2;5;5M\x1b[<2;5;5m\x1b[<0;5;5M", 1000);
  std::vector<TSeen> seen = Drain(d);
  ASSERT_EQ(seen.size(), 3u);
  // Down leaves the flags at 0, so the comparison also checks that meDoubleClick is absent,
  // although the left press has the same cell and time as the right one.
  EXPECT_EQ(seen[2], Down(4, 4, mbLeftButton));
}

// The locale's character set decides what the bytes 0x80 and above are. Latin-1's
// bytes are its code points; the ASCII codeset (C, POSIX) has no characters there.
enum class TCharsetMode { Utf8, Latin1, Ascii };

// Decodes bytes as typed under one character set. For Utf8 the decoder is left as constructed, so
// its default mode is tested.
std::vector<TSeen> DecodeIn(TCharsetMode mode, const std::string& bytes) {
  TInputDecoder d;
  if (mode != TCharsetMode::Utf8) {
    // One entry for each byte from 0x80 up, holding its CP437 code; zero means that the byte gives
    // no key. In Ascii mode all entries stay zero.
    unsigned char typed[128] = {};
    if (mode == TCharsetMode::Latin1)
      for (int b = 0xA0; b < 0x100; ++b) {
        unsigned char cp = 0;
        // 0xE9 (é) sets typed[0x69] to 0x82. If CP437 lacks the character, the entry stays zero
        // and the byte is dropped. The loop starts at 0xA0, which leaves the C1 controls 0x80 to
        // 0x9F at zero too.
        if (dos::UnicodeToCp437(static_cast<char32_t>(b), cp)) typed[b - 0x80] = cp;
      }
    d.SetEightBitCharset(typed);
  }
  d.Feed(bytes, 1000);
  // Settles what is still waiting: without it, the lone 0xE3 of Utf8MetaBitStaysAlt would give
  // nothing.
  d.Timeout(2000);
  return Drain(d);
}

struct TCharsetCase {
  const char* Name;
  TCharsetMode Mode;
  std::string Bytes;
  std::vector<TSeen> Expected;
};

void PrintTo(const TCharsetCase& c, std::ostream* os) { *os << c.Name; }

class CharsetInputTable : public ::testing::TestWithParam<TCharsetCase> {};

TEST_P(CharsetInputTable, DecodesTypedBytes) {
  EXPECT_EQ(DecodeIn(GetParam().Mode, GetParam().Bytes), GetParam().Expected);
}

// The same byte has a different meaning in each mode: 0xE3 is dropped in Latin1 and Ascii but is
// Alt+C in Utf8 once the wait is over. Alt by an Esc prefix works in all three for ASCII letters,
// while Esc before a Latin-1 letter gives two separate keys.
const TCharsetCase CharsetCases[] = {
    // Typed in ISO-8859-1: é ï É are characters (CP437 0x82, 0x8B, 0x90), never Alt+i,
    // Alt+o or Alt+I; ã, which CP437 lacks, is nothing at all, not Alt+C.
    {"Latin1Letters", TCharsetMode::Latin1, "\xe9\xef\xc9", {Key(0x0082), Key(0x008B), Key(0x0090)}},
    {"Latin1LetterCp437LacksDropped", TCharsetMode::Latin1, "\xe3x", {Key(0x2D78)}},
    {"Latin1Signs", TCharsetMode::Latin1, "\xa3\xb0\xbd", {Key(0x009C), Key(0x00F8), Key(0x00AB)}},
    {"Latin1C1ControlsDropped",
     TCharsetMode::Latin1,
     "\x90\x9b"
     "a",
     {Key(0x1E61)}},
    {"Latin1AltByEscPrefix",
     TCharsetMode::Latin1,
     "\x1b"
     "c\x1bx",
     {Key(kbAltC, Alt), Key(kbAltX, Alt)}},
    {"Latin1EscThenLetter", TCharsetMode::Latin1, "\x1b\xe9", {Key(kbEsc), Key(0x0082)}},
    {"AsciiHighBytesDropped",
     TCharsetMode::Ascii,
     "\xe3\xef\xc9\xf8"
     "a",
     {Key(0x1E61)}},
    {"AsciiAltByEscPrefix",
     TCharsetMode::Ascii,
     "\x1b"
     "c",
     {Key(kbAltC, Alt)}},
    {"Utf8Letter", TCharsetMode::Utf8, "\xc3\xa9", {Key(0x0082)}},
    {"Utf8AltByEscPrefix",
     TCharsetMode::Utf8,
     "\x1b"
     "c",
     {Key(kbAltC, Alt)}},
    // A byte that is no UTF-8 is still Alt with the eighth bit there.
    {"Utf8MetaBitStaysAlt", TCharsetMode::Utf8, "\xe3", {Key(kbAltC, Alt)}},
};

INSTANTIATE_TEST_SUITE_P(Charsets, CharsetInputTable, ::testing::ValuesIn(CharsetCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(InputDecoder, WithoutAMouseMouseReportsAreNoMouseEvents) {
  const std::string sgr = "\x1b[<0;10;5M\x1b[<0;10;5m";
  const std::string legacy = Legacy(0, 9, 4) + Legacy(3, 9, 4);
  for (const std::string& report : {sgr, legacy}) {
    TInputDecoder d;
    d.SetMouse(false);
    // The 'a' behind the report must arrive as the last key, which shows that the decoder finds
    // its way back to normal typing.
    d.Feed(report + "a", 1000);
    d.Timeout(2000);
    const std::vector<TSeen> seen = Drain(d);
    // Checks the kind alone: what keys, if any, the bytes of a report turn into is left open.
    for (const TSeen& e : seen) EXPECT_EQ(e.What, evKeyDown);
    // Stops the test here if nothing came out, since back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), Key(0x1E61));
  }
  // The counterpart: without a call of SetMouse the same bytes are mouse events.
  TInputDecoder on;
  on.Feed(sgr, 1000);
  EXPECT_EQ(Drain(on), (std::vector<TSeen>{Down(9, 4, mbLeftButton), Up(9, 4, mbLeftButton)}));
}

}  // namespace
