// The programs under locales whose codeset is not UTF-8, and on terminals without a
// mouse or line-drawing characters: the bytes they send, the screen a terminal of that
// kind shows, and typed 8-bit characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_locales.h"

namespace {

const std::string AltC =
    "\x1b"
    "c";
const std::string AltI =
    "\x1b"
    "i";

bool HasC1Byte(const std::string& out) {
  return std::any_of(out.begin(), out.end(), [](char b) {
    const auto v = static_cast<unsigned char>(b);
    return v >= 0x80 && v <= 0x9F;
  });
}
bool HasHighByte(const std::string& out) {
  return std::any_of(out.begin(), out.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

class LocaleE2E : public TProgramFolderTest {
 protected:
  static void SetUpTestSuite() { LocaleFolder = Latin1LocaleFolder(&LocaleError); }
  void SetUp() override {
    ASSERT_FALSE(LocaleFolder.empty()) << LocaleError;
    TProgramFolderTest::SetUp();
  }

  // A program under the locale `locale`, on a terminal of type `term` that reads its
  // bytes as UTF-8 or as 8-bit characters.
  std::unique_ptr<TPtySession> Run(const std::string& exe, const std::string& cwd,
                                   std::vector<std::string> args, const std::string& locale,
                                   const std::string& term, bool utf8) {
    TPtyOptions o;
    o.Argv = {exe};
    for (auto& a : args) o.Argv.push_back(a);
    o.Cwd = cwd;
    o.Env = {{"LC_ALL", locale}, {"LOCPATH", LocaleFolder}, {"TERM", term}};
    o.Utf8 = utf8;
    return Start(o);
  }
  std::unique_ptr<TPtySession> Verse(const std::string& locale, const std::string& term = "xterm-256color",
                                     bool utf8 = false) {
    return Run((Program / "Sorelt30.exe").string(), Drive.string(), {"\\SORELT30"}, locale, term, utf8);
  }

  static inline std::string LocaleFolder, LocaleError;
};

// Clock digits at the right end of the menu bar: hh:mm:ss.
bool ClockShown(const TPtySession& s) {
  const std::string row = s.RowText(0);
  if (row.size() < 79) return false;
  const std::string clock = row.substr(71, 8);
  return clock[2] == ':' && clock[5] == ':' && std::isdigit(static_cast<unsigned char>(clock[0])) &&
         std::isdigit(static_cast<unsigned char>(clock[7]));
}

TEST_F(LocaleE2E, Latin1ScreenHasItsFramesTitleClockAndLastRows) {
  auto s = Verse(Latin1Locale);
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "A verse."));
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  EXPECT_TRUE(s->WaitForText("Holy Verse", 10000, 4)) << s->ScreenText();
  EXPECT_TRUE(s->WaitUntil([&] { return ClockShown(*s); })) << s->ScreenText();
  // The window's frame in the terminal's line-drawing set.
  EXPECT_EQ(s->Cell(0, 4).Char, U'\u250C');
  EXPECT_EQ(s->Cell(79, 4).Char, U'\u2510');
  EXPECT_EQ(s->Cell(0, 5).Char, U'\u2502');
  EXPECT_EQ(s->Cell(0, 14).Char, U'\u2514');
  EXPECT_EQ(s->Cell(1, 14).Char, U'\u2500');
  EXPECT_FALSE(HasC1Byte(s->Output()));
  EXPECT_NE(s->Output().find("\x1b(0"), std::string::npos);
  EXPECT_NE(s->MouseMode(), 0);  // xterm has a mouse
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
  ExpectTerminalGivenBack(*s);
}

TEST_F(LocaleE2E, Latin1LettersTypedAreNoAltKeys) {
  auto s = Verse(Latin1Locale);
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "A verse."));
  // ã (0xE3) and ï (0xEF) were Alt+C, which ends the program, and Alt+O, which opens
  // the colours. The Info menu opened after them shows that neither happened.
  s->Send("\xe3\xef");
  s->Send(AltI);
  ASSERT_TRUE(See(*s, "About"));
  EXPECT_EQ(s->ScreenText().find("Colours"), std::string::npos);
  EXPECT_FALSE(s->Exited());
  s->Send("\x1b");
  ASSERT_TRUE(Gone(*s, "About"));
  // Esc and a letter stay Alt and the letter.
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
}

TEST_F(LocaleE2E, AsciiLocaleSendsOnlyAscii) {
  auto s = Verse("C");
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "A verse."));
  ASSERT_TRUE(s->WaitForText("Continue", 10000, 24)) << s->ScreenText();
  EXPECT_TRUE(s->WaitUntil([&] { return ClockShown(*s); })) << s->ScreenText();
  EXPECT_EQ(s->Cell(0, 4).Char, U'\u250C');
  EXPECT_FALSE(HasHighByte(s->Output()));
  s->Send(AltC);
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
}

// Terminals whose terminfo lists no mouse, and some no line-drawing set: no mouse
// sequence ever, and outside UTF-8 their own set or ASCII forms.
// clang-format off
TEST_F(LocaleE2E, TerminalsWithoutAMouseOrLineSet) {
  const struct {
    const char* Term;
    const char* Locale;
    const char* Expected;  // what the window's bottom line is sent as
  } cases[] = {
      {"vt52", Latin1Locale, "\x1b" "Fppp"},  // its ─ only, in its set
      {"vt52", "C", "\x1b" "Fppp"},
      {"adm3a", Latin1Locale, "+==="},  // no set: ASCII forms
      {"adm3a", "C", "+==="},
      {"wy50", Latin1Locale, "1::::"},  // a set of its own, with corners
      {"tvi925", "C", "+==="},
      {"vt52", "C.UTF-8", "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x90"},  // ╚══
      {"adm3a", "C.UTF-8", "\xe2\x95\x9a\xe2\x95\x90\xe2\x95\x90"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Term) + " " + c.Locale);
    WriteFile(Program / "Sorelt30.ini", StartIni);
    auto s = Verse(c.Locale, c.Term, std::string(c.Locale) == "C.UTF-8");
    ASSERT_TRUE(s);
    // Their cursor moves are not xterm's: the bytes tell what they were sent.
    ASSERT_TRUE(s->WaitUntil([&] { return s->Output().find("A verse.") != std::string::npos; }))
        << s->Output();
    ASSERT_TRUE(s->WaitUntil([&] { return s->Output().find("ontinue") != std::string::npos; }))
        << s->Output();
    const std::string out = s->Output();
    EXPECT_EQ(out.find("\x1b[?100"), std::string::npos);
    EXPECT_NE(out.find(c.Expected), std::string::npos);
    if (std::string(c.Locale) != "C.UTF-8") {
      EXPECT_FALSE(HasHighByte(out));
    }
    s->Send(AltC);
    ASSERT_TRUE(s->WaitForExit());
    EXPECT_EQ(s->ExitCode(), 0);
    EXPECT_TRUE(s->TermiosRestored());
  }
}

TEST_F(LocaleE2E, Latin1LettersTypedIntoSetupsDirectoryField) {
  auto s = Run(SETUP_EXE, Source.string(), {}, Latin1Locale, "xterm-256color", false);
  ASSERT_TRUE(s);
  ASSERT_TRUE(See(*s, "Always Serving The Lord"));
  s->Send("\x1b");
  ASSERT_TRUE(Gone(*s, "Always Serving The Lord"));
  s->Send(AltI);
  ASSERT_TRUE(See(*s, "<> Installation Menu <>"));
  // To the directory field; the first letter typed takes the place of SORELT30. É
  // (0xC9) was Alt+I.
  s->Send("\t");
  s->Send(
      "\xc9\xe9"
      "a");
  ASSERT_TRUE(s->WaitUntil([&] {
    return s->RowCp437(12).substr(36, 5) ==
           " \x90\x82"
           "a ";
  })) << s->ScreenText();
  EXPECT_FALSE(HasC1Byte(s->Output()));
  s->Send("\x1b");
  ASSERT_TRUE(Gone(*s, "<> Installation Menu <>"));
  s->Send(
      "\x1b"
      "x");
  ASSERT_TRUE(s->WaitForExit());
  EXPECT_EQ(s->ExitCode(), 0);
}

}  // namespace
