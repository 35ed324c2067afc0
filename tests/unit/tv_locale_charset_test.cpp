// The locale's character set in the terminal back end: the frames sent in each mode
// (UTF-8; an 8-bit codeset with the terminal's alternate character set or without
// one; ASCII), byte for byte. What each locale makes of the CP437 characters is the
// DOS services' (dos_locale_charset_test).
#include "locale_charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "curses_output.h"
#include "support/all_codes_frame.h"
#include "support/test_locales.h"

namespace {

class LocaleCharsetTest : public TLatin1LocaleTest {};

// Terminfo strings as xterm, vt52 and adm3a have them (padding removed).
TTermCaps Xterm() {
  TTermCaps c;
  c.Cup = "\x1b[%i%p1%d;%p2%dH";
  c.Home = "\x1b[H";
  c.Cuf = "\x1b[%p1%dC";
  c.Cr = "\r";
  c.Cud1 = "\n";
  c.Rep = "%p1%c\x1b[%p2%{1}%-%db";
  c.Sgr0 = "\x1b(B\x1b[m";
  c.Rev = "\x1b[7m";
  c.Civis = "\x1b[?25l";
  c.Cnorm = "\x1b[?12l\x1b[?25h";
  c.Acsc = "``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
  c.Smacs = "\x1b(0";
  c.Rmacs = "\x1b(B";
  c.AutoMargins = c.LateWrap = true;
  return c;
}
TTermCaps Vt52() {
  TTermCaps c;
  c.Cup = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  c.Home = "\x1bH";
  c.Cr = "\r";
  c.Cud1 = "\n";
  c.Acsc = "+h.k0affggolpnqprrss";
  c.Smacs =
      "\x1b"
      "F";
  c.Rmacs =
      "\x1b"
      "G";
  return c;
}
TTermCaps Adm3a() {
  TTermCaps c;
  c.Cup = "\x1b=%p1%' '%+%c%p2%' '%+%c";
  c.Home = "\x1e";
  c.Cr = "\r";
  c.Cud1 = "\n";
  c.AutoMargins = true;
  return c;
}

// ansi's acsc gives PC codes, among them control characters and a C1 byte.
TTermCaps Ansi() {
  TTermCaps c = Xterm();
  c.Sgr0 = "\x1b[0;10m";
  c.Acsc = "+\020}\234q\304";
  c.Smacs = "\x1b[11m";
  c.Rmacs = "\x1b[10m";
  return c;
}

// A 10 x 3 monochrome terminal after its first (blank) frame.
struct TTerm {
  TTerm(const TTermCaps& caps, const TLocaleCharset* cs) : Encoder(caps, TColorDepth::None, true, cs) {
    Screen.Resize(10, 3);
    Shown.Resize(10, 3);
    First = Frame();
  }
  std::string Frame() {
    std::string out;
    Encoder.Encode(Screen, Shown, -1, -1, false, out);
    return out;
  }
  // The bytes that put `cp437` at the top left.
  std::string Show(const std::string& cp437) {
    for (std::size_t i = 0; i < cp437.size(); ++i)
      Screen.At(static_cast<int>(i), 0) = MakeCell(static_cast<uchar>(cp437[i]), 0x07);
    return Frame();
  }
  TFrameEncoder Encoder;
  TScreenBuffer Screen, Shown;
  std::string First;
};

enum class TCs { Latin1, Ascii };
enum class TCaps { Xterm, Vt52, Adm3a, Ansi };

struct TFrameCase {
  const char* Name;
  TCs Charset;
  TCaps Caps;
  std::string Cp437;
  std::string Bytes;
};

class LocaleFrames : public LocaleCharsetTest, public ::testing::WithParamInterface<TFrameCase> {};

TTermCaps CapsOf(TCaps c) {
  switch (c) {
    case TCaps::Xterm: return Xterm();
    case TCaps::Vt52: return Vt52();
    case TCaps::Adm3a: return Adm3a();
    case TCaps::Ansi: return Ansi();
  }
  return {};
}

TEST_P(LocaleFrames, SendsTheLocalesBytes) {
  const TFrameCase& c = GetParam();
  const TLocaleCharset cs = LocaleCharset(c.Charset == TCs::Latin1 ? Latin1Locale : "C");
  TTerm t(CapsOf(c.Caps), &cs);
  EXPECT_EQ(t.Show(c.Cp437), c.Bytes);
}

// clang-format off
const TFrameCase FrameCases[] = {
    // Latin-1 letters as themselves; lines in the alternate set, switched around them.
    {"Latin1Letter", TCs::Latin1, TCaps::Xterm, "\x82\x90", "\x1b[H\xe9\xc9"},
    {"Latin1DoubleLineBySingleAcs", TCs::Latin1, TCaps::Xterm, "\xc9\xcd\xbb", "\x1b[H\x1b(0lqk"},
    {"Latin1LineLetterLine", TCs::Latin1, TCaps::Xterm, "\xcd\x82\xcd", "\x1b[H\x1b(0q\x1b(B\xe9\x1b(0q"},
    {"Latin1ShadeSecondChoice", TCs::Latin1, TCaps::Xterm, "\xb0\xb1", "\x1b[H\x1b(0aa"},
    {"Latin1BlockNotInAcsc", TCs::Latin1, TCaps::Xterm, "\xdb\xfe", "\x1b[H##"},
    {"Latin1SignsOwn", TCs::Latin1, TCaps::Xterm, "\xf8\xab\xff", "\x1b[H\xb0\xbd\xa0"},
    {"Latin1LacksPeseta", TCs::Latin1, TCaps::Xterm, "\x9e\x9f", "\x1b[HPf"},
    {"Latin1ArrowsAsAscii", TCs::Latin1, TCaps::Xterm, "\x10\x11", "\x1b[H><"},
    // vt52: sgr0 says nothing of the alternate set; only ─ of the lines is there.
    {"Vt52Line", TCs::Latin1, TCaps::Vt52, "\xcd\xc4", "\x1bH\x1b" "Fpp"},
    {"Vt52LacksCorner", TCs::Latin1, TCaps::Vt52, "\xc9\xba\x10", "\x1bH+|\x1b" "Fh"},
    // No alternate set at all: ASCII forms.
    {"Adm3aFrame", TCs::Latin1, TCaps::Adm3a, "\xc9\xcd\xbb\xba", "\x1e+=+|"},
    {"Adm3aLatin1Letter", TCs::Latin1, TCaps::Adm3a, "\x82", "\x1e\xe9"},
    // ASCII: letters by their nearest forms, signs through the alternate set.
    {"AsciiLetters", TCs::Ascii, TCaps::Xterm, "\x82\x90\xa4", "\x1b[HeEn"},
    {"AsciiDegreeAcs", TCs::Ascii, TCaps::Xterm, "\xf8\xf1", "\x1b[H\x1b(0fg"},
    {"AsciiNoAcs", TCs::Ascii, TCaps::Adm3a, "\xf8\xab\xcd\xdb", "\x1eo?=#"},
    {"AnsiControlsAndC1NotSent", TCs::Ascii, TCaps::Ansi, "\x9c\x10\xc4", "\x1b[HL>\x1b[11m\xc4"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Modes, LocaleFrames, ::testing::ValuesIn(FrameCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// Every code at once: nothing a terminal would take for a C1 control in Latin-1, and
// nothing but ASCII in the C locale.
TEST_F(LocaleCharsetTest, NoC1ByteInLatin1AndNoHighByteInAscii) {
  for (const char* name : {Latin1Locale, "C"}) {
    const TLocaleCharset cs = LocaleCharset(name);
    for (const TTermCaps& caps : {Xterm(), Vt52(), Adm3a()}) {
      TFrameEncoder encoder(caps, TColorDepth::None, true, &cs);
      const std::string out = AllCodesFrame(encoder, 0x07);
      for (char b : out) {
        const auto v = static_cast<unsigned char>(b);
        EXPECT_FALSE(v >= 0x80 && v <= 0x9F) << name;
        if (cs.Codeset != "ISO-8859-1") {
          EXPECT_LT(v, 0x80) << name;
        }
      }
    }
  }
}

// In a UTF-8 locale the frames are those sent without a locale, byte for byte.
TEST_F(LocaleCharsetTest, Utf8LocaleSendsTheUtf8Frames) {
  const TLocaleCharset cs = LocaleCharset("C.UTF-8");
  for (bool console : {false, true}) {
    TTermCaps caps = Xterm();
    caps.LinuxConsole = console;
    TFrameEncoder plain(caps, TColorDepth::Sixteen, true);
    TFrameEncoder withLocale(caps, TColorDepth::Sixteen, true, &cs);
    const std::string a = AllCodesFrame(plain, 0x1E);
    const std::string b = AllCodesFrame(withLocale, 0x1E);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(withLocale.UsesAlternateSet());
    EXPECT_NE(a.find("\xe2\x95\x90"), std::string::npos);  // ═ in UTF-8
  }
}

// Bytes sent to fill a gap in the cursor's way must be in the set that is on.
TEST_F(LocaleCharsetTest, AGapOfLinesIsNotResentInTheTextSet) {
  const TLocaleCharset cs = LocaleCharset(Latin1Locale);
  TTerm t(Xterm(), &cs);
  t.Show("\xcd\xcd\xcd");
  t.Screen.At(0, 0) = MakeCell('a', 0x07);
  t.Screen.At(2, 0) = MakeCell('b', 0x07);
  EXPECT_EQ(t.Frame(),
            "\r\x1b(Ba\x1b[1C"
            "b");
  // In the same set the gap is sent again, being shorter.
  t.Screen.At(0, 0) = MakeCell(0xC4, 0x07);
  t.Screen.At(2, 0) = MakeCell(0xC4, 0x07);
  EXPECT_EQ(t.Frame(), "\r\x1b(0qqq");
}

}  // namespace
