// The data tool's listings as a user's shell runs them: sorelt-versedata --list and
// --list-modules, the same on its SWORD build, and sorelt30-setup --list-translations,
// with their output on a pipe, on a full disk, closed, or on a pipe nobody reads, in a
// UTF-8 locale, an ISO-8859-1 one and the C locale; and --from-text reading back what
// --list wrote. The Bible modules are a fixture of the test's own (SWORD_PATH), not
// the machine's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dos/cp437.h"
#include "support/host_command.h"
#include "support/test_locales.h"
#include "versedata/versedata.h"

namespace {

namespace fs = std::filesystem;

const std::string Tools = SORELT_BINARY_DIR "/tools/";

class ListingTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LocaleFolder = Latin1LocaleFolder(&LocaleError); }
  void SetUp() override {
    ASSERT_FALSE(LocaleFolder.empty()) << LocaleError;
    std::string pattern = (fs::temp_directory_path() / "sorelt-listing-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    fs::create_directories(Dir / "home");
    fs::create_directories(Dir / "sword/mods.d");
    WriteConf("plain.conf",
              "[Plain]\nDataPath=./modules/texts/rawtext/plain/\nModDrv=RawText\nEncoding=UTF-8\nLang=en\n"
              "Description=A plain Bible\nCategory=Biblical Texts\n");
    WriteData("plain.dat", {{"Jesus wept.", "John 11:35"}, {"Rejoice evermore.", "1 Thessalonians 5:16"}});
    WriteText("leaks.supp", "leak:argz_add_sep\n");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void WriteConf(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(versedata::WriteFile(Path("sword/mods.d/" + name), text).Succeeded);
  }
  void WriteData(const std::string& name, const std::vector<versedata::TVerse>& verses) const {
    std::vector<std::string> records;
    for (const versedata::TVerse& v : verses)
      ASSERT_TRUE(versedata::LayoutRecord(v, records.emplace_back()).Succeeded);
    WriteRecords(name, records);
  }
  void WriteRecords(const std::string& name, const std::vector<std::string>& records) const {
    std::string file;
    ASSERT_TRUE(versedata::EncodeFile(records, file).Succeeded);
    ASSERT_TRUE(versedata::WriteFile(Path(name), file).Succeeded);
  }
  void WriteText(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(versedata::WriteFile(Path(name), text).Succeeded);
  }
  std::string Read(const std::string& name) const {
    std::string s;
    EXPECT_TRUE(versedata::ReadFile(Path(name), s).Succeeded) << name;
    return s;
  }

  // A command in the fixture's SWORD setting and a home without modules. LOCPATH is
  // the test's ISO-8859-1 locale's folder for that locale only: glibc's newlocale,
  // which a library under libsword (p11-kit) calls as it is loaded, loses memory
  // under LOCPATH, and the sanitizer build is told that this leak is none of the
  // tools'.
  THostRun Run(const std::vector<std::string>& argv, TStandardOutput output = TStandardOutput::Pipe,
               const std::string& locale = "C.UTF-8") const {
    const bool latin1 = locale == Latin1Locale;
    THostOptions o;
    o.Env = {{"SWORD_PATH", Path("sword")},
             {"HOME", Path("home")},
             {"LC_ALL", locale},
             {"LOCPATH", latin1 ? LocaleFolder : ""}};
    if (latin1)
      o.Env.push_back({"LSAN_OPTIONS", "suppressions=" + Path("leaks.supp") + ":print_suppressions=0"});
    o.Output = output;
    return RunWithoutTerminal(argv, o);
  }

  // Every listing command of the tools that this build has.
  std::vector<std::vector<std::string>> Listings() const {
    std::vector<std::vector<std::string>> listings = {
        {Tools + "sorelt-versedata", "--list", Path("plain.dat")}};
#if SORELT_HAVE_SWORD
    listings.push_back({Tools + "sorelt-versedata", "--list-modules"});
    listings.push_back({Tools + "sorelt-versedata-sword", "--list", Path("plain.dat")});
    listings.push_back({Tools + "sorelt-versedata-sword", "--list-modules"});
    listings.push_back({Tools + "sorelt30-setup", "--list-translations"});
#endif
    return listings;
  }

  fs::path Dir;
  static inline std::string LocaleFolder, LocaleError;
};

// The locales a listing is checked in, with the codeset each names in its messages.
struct TLocale {
  std::string Name, Codeset;
};
const TLocale Utf8 = {"C.UTF-8", "UTF-8"};
const TLocale Latin1 = {Latin1Locale, "ISO-8859-1"};
const TLocale Ascii = {"C", "ANSI_X3.4-1968"};

// Whether every byte of `text` is printable in the codeset, or a line end: no C0
// control, no DEL, no C1 control (as a byte, or in UTF-8), no malformed UTF-8, no
// byte beyond ASCII in the C locale.
bool OnlyPrintable(const std::string& text, const TLocale& locale) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || (b >= 0x20 && b < 0x7F)) {
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F || &locale == &Ascii) return false;
    if (&locale == &Latin1) {
      if (b <= 0x9F) return false;
      ++i;
      continue;
    }
    char32_t u = 0;
    if (!dos::DecodeUtf8(text, i, u) || u <= 0x9F) return false;
  }
  return true;
}

// Spanish verses, in code page 437 as a module's data file holds them.
const std::vector<versedata::TVerse> Spanish = {
    {"EN el principio cri\xA2 Dios los cielos y la tierra.", "G\x82nesis 1:1"},
    {"\xA8Qui\x82n es \x82ste? \xADJes\xA3s!", "Juan 1:1"}};

std::string Shown(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
  return line;
}

TEST_F(ListingTool, AListingThatCannotBeWrittenFailsWithAMessage) {
  struct TCase {
    TStandardOutput Output;
    const char* Name;
  };
  const TCase cases[] = {{TStandardOutput::DevFull, "/dev/full"},
                         {TStandardOutput::Closed, "closed"},
                         {TStandardOutput::BrokenPipe, "a pipe nobody reads"}};
  for (const std::vector<std::string>& argv : Listings()) {
    SCOPED_TRACE(Shown(argv));
    const THostRun ok = Run(argv);
    EXPECT_EQ(ok.Status, 0) << ok.Err;
    EXPECT_NE(ok.Out, "");
    for (const TCase& c : cases) {
      if (c.Output == TStandardOutput::DevFull && access("/dev/full", W_OK) != 0) continue;
      const THostRun r = Run(argv, c.Output);
      EXPECT_EQ(r.Status, 1) << c.Name << ": " << r.Err;
      EXPECT_NE(r.Err.find("sorelt-versedata: cannot write to standard output"), std::string::npos)
          << c.Name << ": " << r.Err;
    }
  }
}

// An input larger than any that the tool could use is refused once that much is read:
// a data file holds at most 32,767 bytes, and a text of verses or references may hold
// a megabyte, many times the listing of the largest data file.
TEST_F(ListingTool, AnInputLargerThanItCouldBeIsRefused) {
  WriteText("big.dat", std::string(32768, 'x'));
  WriteText("big.txt", std::string(1 << 20, ' ') + "x\nJohn 1:1\n");
  WriteText("most.txt", std::string((1 << 20) - 12, ' ') + "x\nJohn 1:1\n");
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;
  };
  const std::string data = "\" is larger than 32767 bytes, the most that a verse data file holds\n";
  const std::string text =
      "\" is larger than 1048576 bytes, the most that a text of verses or references holds\n";
  const TCase cases[] = {
      {{"--list", Path("big.dat")}, "sorelt-versedata: \"" + Path("big.dat") + data},
      {{"--from-text", Path("big.txt"), Path("out.dat")}, "sorelt-versedata: \"" + Path("big.txt") + text},
      {{Path("big.txt"), Path("out.dat")}, "sorelt-versedata: \"" + Path("big.txt") + text},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> argv = {Tools + "sorelt-versedata"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(Shown(argv));
    const THostRun r = Run(argv);
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, c.Err);
    EXPECT_EQ(r.Out, "");
    EXPECT_FALSE(fs::exists(Path("out.dat")));
    fs::remove(Path("out.dat"));
  }
  // A text of just the most is read.
  const THostRun r = Run({Tools + "sorelt-versedata", "--from-text", Path("most.txt"), Path("out.dat")});
  EXPECT_EQ(r.Status, 0) << r.Err;
}

// A device that never ends is read only up to what the tool could use.
TEST_F(ListingTool, AnEndlessInputIsReadOnlyUpToTheMost) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--list", "/dev/zero"},
                                               {"--from-text", "/dev/zero", Path("out.dat")},
                                               {"/dev/zero", Path("out.dat")}}) {
    std::vector<std::string> argv = {Tools + "sorelt-versedata"};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(Shown(argv));
    const THostRun r = Run(argv);
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("\"/dev/zero\" is larger than"), std::string::npos) << r.Err;
    EXPECT_FALSE(fs::exists(Path("out.dat")));
  }
}

TEST_F(ListingTool, AListingSpeaksTheLocalesCharacterSet) {
  WriteData("spanish.dat", Spanish);
  struct TCase {
    const TLocale& Locale;
    std::string Listing, Err;
  };
  const TCase cases[] = {
      {Utf8,
       "EN el principio cri\xC3\xB3 Dios los cielos y la tierra.\nG\xC3\xA9nesis 1:1\n\n"
       "\xC2\xBFQui\xC3\xA9n es \xC3\xA9ste? \xC2\xA1Jes\xC3\xBAs!\nJuan 1:1\n",
       ""},
      {Latin1,
       "EN el principio cri\xF3 Dios los cielos y la tierra.\nG\xE9nesis 1:1\n\n"
       "\xBFQui\xE9n es \xE9ste? \xA1Jes\xFAs!\nJuan 1:1\n",
       ""},
      {Ascii,
       "EN el principio crio Dios los cielos y la tierra.\nGenesis 1:1\n\n?Quien es este? !Jesus!\nJuan "
       "1:1\n",
       "sorelt-versedata: 7 characters replaced by the nearest that the locale's ANSI_X3.4-1968 has (a UTF-8 "
       "locale lists them as they are)\n"},
  };
  std::vector<std::string> tools = {"sorelt-versedata"};
#if SORELT_HAVE_SWORD
  tools.push_back("sorelt-versedata-sword");
#endif
  for (const std::string& tool : tools) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(tool + " in " + c.Locale.Name);
      const THostRun r =
          Run({Tools + tool, "--list", Path("spanish.dat")}, TStandardOutput::Pipe, c.Locale.Name);
      EXPECT_EQ(r.Status, 0);
      EXPECT_EQ(r.Out, c.Listing);
      EXPECT_EQ(r.Err, c.Err);
    }
  }
}

// Every code a record can hold: all but the control codes, DEL and "$", in words
// short enough for a line.
std::string EveryCode() {
  std::string text;
  for (int c = 0x21; c <= 0xFF; ++c) {
    if (c == '$' || c == 0x7F) continue;
    if (text.size() % 50 == 49) text += ' ';
    text += static_cast<char>(c);
  }
  return text;
}

TEST_F(ListingTool, FromTextOfAListingGivesTheSameFileBack) {
  struct TCase {
    const TLocale& Locale;
    std::vector<versedata::TVerse> Verses;
  };
  const TCase cases[] = {
      {Utf8, {{EveryCode(), "Every 1:1"}, Spanish[0], Spanish[1]}},
      {Latin1, Spanish},
      {Ascii, {{"Jesus wept.", "John 11:35"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Locale.Name);
    WriteData("in.dat", c.Verses);
    const THostRun listed =
        Run({Tools + "sorelt-versedata", "--list", Path("in.dat")}, TStandardOutput::Pipe, c.Locale.Name);
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    EXPECT_EQ(listed.Err, "");
    EXPECT_TRUE(OnlyPrintable(listed.Out, c.Locale)) << listed.Out;
    WriteText("listing.txt", listed.Out);
    const THostRun built =
        Run({Tools + "sorelt-versedata", "--from-text", Path("listing.txt"), Path("out.dat")},
            TStandardOutput::Pipe, c.Locale.Name);
    ASSERT_EQ(built.Status, 0) << built.Err;
    EXPECT_EQ(built.Err, "");
    EXPECT_EQ(Read("out.dat"), Read("in.dat"));
    fs::remove(Path("out.dat"));
  }
}

// In a locale that lacks characters, the listing takes their nearest forms and says
// how many: each CP437 character beyond ASCII in the C locale, each beyond the first
// 256 of Unicode in ISO-8859-1.
TEST_F(ListingTool, WhatTheLocaleLacksIsCountedAndNeverAControl) {
  WriteData("every.dat", {{EveryCode(), "Every 1:1"}});
  for (const TLocale* locale : {&Latin1, &Ascii}) {
    SCOPED_TRACE(locale->Name);
    std::size_t lacking = 0;
    for (const char c : EveryCode()) {
      const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(c));
      if (u > (locale == &Ascii ? 0x7Fu : 0xFFu)) ++lacking;
    }
    const THostRun r =
        Run({Tools + "sorelt-versedata", "--list", Path("every.dat")}, TStandardOutput::Pipe, locale->Name);
    EXPECT_EQ(r.Status, 0);
    EXPECT_TRUE(OnlyPrintable(r.Out, *locale)) << r.Out;
    EXPECT_EQ(r.Err, "sorelt-versedata: " + std::to_string(lacking) +
                         " characters replaced by the nearest that the locale's " + locale->Codeset +
                         " has (a UTF-8 locale lists them as they are)\n");
  }
}

// A data file made by hand, or damaged, may hold control codes: they are listed as
// the pictures the PC shows for them, never sent to the terminal.
TEST_F(ListingTool, ControlCodesOfADamagedFileAreListedAsPictures) {
  WriteRecords("damaged.dat",
               {"\x1b]0;HACKED\x07\x1b[2J\r\n\r\nJohn 1:1", "Bell\x07\x08\x7f\tend\x9b\r\n\r\nR 1:1"});
  for (const TLocale* locale : {&Utf8, &Latin1, &Ascii}) {
    SCOPED_TRACE(locale->Name);
    const THostRun r =
        Run({Tools + "sorelt-versedata", "--list", Path("damaged.dat")}, TStandardOutput::Pipe, locale->Name);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(OnlyPrintable(r.Out, *locale)) << r.Out;
    EXPECT_NE(r.Out.find("]0;HACKED"), std::string::npos) << r.Out;
  }
  // ESC is the PC's left arrow, BEL its bullet.
  const THostRun r = Run({Tools + "sorelt-versedata", "--list", Path("damaged.dat")});
  EXPECT_TRUE(r.Out.starts_with("\xE2\x86\x90]0;HACKED\xE2\x80\xA2\xE2\x86\x90[2J\n")) << r.Out;
}

TEST_F(ListingTool, FromTextReadsUtf8TheLocalesCodesetAndCodePage437) {
  // "Génesis 1:1" and its verse as each kind of text spells it.
  const std::string verse = "EN el principio cri\xA2 Dios.";
  std::string expected;
  ASSERT_TRUE(versedata::LayoutRecord({verse, "G\x82nesis 1:1"}, expected).Succeeded);
  struct TCase {
    const char* Kind;
    std::string Text;
    std::vector<const TLocale*> Locales;
  };
  const TCase cases[] = {
      // UTF-8 in every locale, with a byte order mark or without one.
      {"UTF-8", "EN el principio cri\xC3\xB3 Dios.\nG\xC3\xA9nesis 1:1\n", {&Utf8, &Latin1, &Ascii}},
      {"UTF-8 with a byte order mark",
       "\xEF\xBB\xBF"
       "EN el principio cri\xC3\xB3 Dios.\nG\xC3\xA9nesis 1:1\n",
       {&Utf8, &Ascii}},
      // The locale's own 8-bit codeset.
      {"ISO-8859-1", "EN el principio cri\xF3 Dios.\nG\xE9nesis 1:1\n", {&Latin1}},
      // CP437 as --list wrote it before it spoke the locale's charset, where that
      // cannot be anything else: not UTF-8, and not the locale's codeset (0x82 is
      // a C1 control in ISO-8859-1).
      {"CP437", verse + "\nG\x82nesis 1:1\n", {&Utf8, &Latin1, &Ascii}},
  };
  for (const TCase& c : cases) {
    for (const TLocale* locale : c.Locales) {
      SCOPED_TRACE(std::string(c.Kind) + " in " + locale->Name);
      WriteText("in.txt", c.Text);
      const THostRun r = Run({Tools + "sorelt-versedata", "--from-text", Path("in.txt"), Path("out.dat")},
                             TStandardOutput::Pipe, locale->Name);
      ASSERT_EQ(r.Status, 0) << r.Err;
      EXPECT_EQ(r.Err, "");
      std::vector<std::string> records;
      ASSERT_TRUE(versedata::DecodeFile(Read("out.dat"), records).Succeeded);
      EXPECT_EQ(records, std::vector<std::string>{expected});
      fs::remove(Path("out.dat"));
    }
  }
}

TEST_F(ListingTool, FromTextCountsWhatCodePage437Lacks) {
  struct TCase {
    const TLocale& Locale;
    std::string Text, Record, Err;
  };
  const TCase cases[] = {
      {Utf8, "JEHOV\xC3\x81 \xE2\x80\x9Cpastor\xE2\x80\x9D\nSalmos 23:1\n",
       "JEHOVA \"pastor\"\r\n\r\nSalmos 23:1",
       "sorelt-versedata: 3 characters replaced by the nearest that code page 437 has\n"},
      {Latin1, "JEHOV\xC1 \xE3\nSalmos 23:1\n", "JEHOVA a\r\n\r\nSalmos 23:1",
       "sorelt-versedata: 2 characters replaced by the nearest that code page 437 has\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Locale.Name);
    WriteText("in.txt", c.Text);
    const THostRun r = Run({Tools + "sorelt-versedata", "--from-text", Path("in.txt"), Path("out.dat")},
                           TStandardOutput::Pipe, c.Locale.Name);
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, c.Err);
    std::vector<std::string> records;
    ASSERT_TRUE(versedata::DecodeFile(Read("out.dat"), records).Succeeded);
    EXPECT_EQ(records, std::vector<std::string>{c.Record});
    fs::remove(Path("out.dat"));
  }
  // A text that builds nothing says why, and counts nothing.
  WriteText("in.txt", "\xC3\x81" + std::string(80, 'a') + "\nSalmos 23:1\n");
  const THostRun r = Run({Tools + "sorelt-versedata", "--from-text", Path("in.txt"), Path("out.dat")});
  EXPECT_EQ(r.Status, 1);
  EXPECT_EQ(r.Err, "sorelt-versedata: \"Salmos 23:1\": word \"A" + std::string(39, 'a') +
                       "...\" is longer than 76 characters\n");
  EXPECT_FALSE(fs::exists(Path("out.dat")));
}

// The text that a message quotes from a file (a reference, a word too long, a line
// without its reference) is shown as the verse window would show it, its controls
// never sent to the terminal, and no more than its start; a path or a module name
// that a command line gives is shown escaped as well.
TEST_F(ListingTool, MessagesQuoteTheTextTheyRefuseEscapedAndShort) {
  const std::string hostile =
      "\x1b]0;HACKED\x07\x1b[2J\xc2\x9b"
      "1m";
  WriteText("reference.txt", "text\n" + hostile + " 1:1\n");
  WriteText("word.txt", "\xc2\xa2[2J" + std::string(100000, 'a') + "\nJohn 1:1\n");
  WriteText("latin1.txt", "\xa2[2J" + std::string(100, 'a') + "\nJohn 1:1\n");
  WriteText("lonely.txt", hostile + "\n");
  WriteText("refs.txt", hostile + " 1:1\n");
  WriteText(hostile + ".txt", "x");
  struct TCase {
    std::vector<std::string> Args;
    const TLocale& Locale;
    std::string Shows;  // what of the text the message shows
  };
  const TCase cases[] = {
    {{"--from-text", Path("reference.txt"), Path("out.dat")}, Utf8, "]0;HACKED"},
    {{"--from-text", Path("reference.txt"), Path("out.dat")}, Latin1, "]0;HACKED"},
    {{"--from-text", Path("reference.txt"), Path("out.dat")}, Ascii, "]0;HACKED"},
    {{"--from-text", Path("word.txt"), Path("out.dat")}, Utf8, "[2J"},
    {{"--from-text", Path("word.txt"), Path("out.dat")}, Ascii, "[2J"},
    {{"--from-text", Path("latin1.txt"), Path("out.dat")}, Latin1, "[2J"},
    {{"--from-text", Path("lonely.txt"), Path("out.dat")}, Utf8, "]0;HACKED"},
    {{Path("refs.txt"), Path("out.dat")}, Utf8, "]0;HACKED"},
    {{"--list", Path(hostile + ".txt")}, Utf8, "]0;HACKED"},
    {{"--from-text", Path(hostile + ".txt"), Path("out.dat")}, Utf8, "]0;HACKED"},
    {{"--from-text", Path("none" + hostile), Path("out.dat")}, Utf8, "]0;HACKED"},
#if SORELT_HAVE_SWORD
    {{"--module", hostile, Path("refs.txt"), Path("out.dat")}, Utf8, "]0;HACKED"},
#endif
  };
  for (const TCase& c : cases) {
    std::vector<std::string> argv = {Tools + "sorelt-versedata"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(Shown(argv) + " in " + c.Locale.Name);
    const THostRun r = Run(argv, TStandardOutput::Pipe, c.Locale.Name);
    EXPECT_EQ(r.Status, 1);
    EXPECT_TRUE(OnlyPrintable(r.Err, c.Locale)) << r.Err;
    EXPECT_LT(r.Err.size(), 400u) << r.Err;
    EXPECT_NE(r.Err.find(c.Shows), std::string::npos) << r.Err;
  }
}

// A conf that is no file (a FIFO nobody writes, a link to /dev/zero) would have SWORD
// wait or read for ever as it loads the modules: it is refused by name, before SWORD
// reads anything, wherever SWORD would look for it.
TEST_F(ListingTool, AConfThatIsNoFileIsRefusedByName) {
#if !SORELT_HAVE_SWORD
  GTEST_SKIP() << "built without SWORD: no conf is read";
#endif
  WriteText("refs.txt", "John 11:35\n");
  fs::create_directories(Dir / "home/.sword/mods.d");
  struct TCase {
    std::string Conf;
    bool Fifo;
  };
  const TCase cases[] = {{"sword/mods.d/fifo.conf", true},
                         {"home/.sword/mods.d/fifo.conf", true},
                         {"home/.sword/sword.conf", true},
                         {"sword/mods.d/zero.conf", false},
                         {"home/.sword/mods.d/zero.conf", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Conf);
    if (c.Fifo) ASSERT_EQ(mkfifo(Path(c.Conf).c_str(), 0600), 0);
    else fs::create_symlink("/dev/zero", Path(c.Conf));
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{Tools + "sorelt-versedata", "--list-modules"},
          {Tools + "sorelt-versedata", "--module", "Plain", Path("refs.txt"), Path("out.dat")},
          {Tools + "sorelt30-setup", "--list-translations"}}) {
      SCOPED_TRACE(Shown(argv));
      const THostRun r = Run(argv);
      EXPECT_EQ(r.Status, 1);
      EXPECT_EQ(r.Out, "");
      EXPECT_EQ(r.Err, "sorelt-versedata: cannot read the SWORD modules: \"" + Path(c.Conf) +
                           "\" is not a file (a FIFO or a device)\n");
      EXPECT_FALSE(fs::exists(Path("out.dat")));
    }
    fs::remove(Path(c.Conf));
  }
}

// Confs as a user's own modules may have them: a description that would retitle the
// terminal and clear it, Latin-1 as the conf says or as SWORD reads a conf that names
// no encoding, and UTF-8 with characters that ISO-8859-1 and ASCII lack, a C1 control
// and a byte that is no UTF-8.
TEST_F(ListingTool, AConfsTextsAreListedEscapedInTheLocalesCharacterSet) {
#if !SORELT_HAVE_SWORD
  GTEST_SKIP() << "built without SWORD: no module is listed";
#endif
  const std::string module =
      "DataPath=./modules/texts/rawtext/none/\nModDrv=RawText\nCategory=Biblical Texts\n";
  WriteConf("hacked.conf", "[Hacked]\n" + module +
                               "Encoding=Latin-1\nLang=es\nDescription=\033]0;HACKED\007\033[2JJes\xFAs\n");
  WriteConf("noencoding.conf", "[NoEncoding]\n" + module + "Lang=es\nDescription=Jes\xFAs\n");
  WriteConf("utf8.conf", "[Utf8]\n" + module +
                             "Encoding=UTF-8\nLang=el\nDescription=\"Reina\" Jes\xC3\xBAs \xE2\x80\x94 "
                             "\xCE\xB1\xC2\x9B\xFF\n");
  struct TCase {
    const TLocale& Locale;
    std::string Listing, Err;
  };
  const TCase cases[] = {
      {Utf8,
       "Hacked      es  \\x1B]0;HACKED\\x07\\x1B[2JJes\xC3\xBAs\n"
       "NoEncoding  es  Jes\xC3\xBAs\n"
       "Plain       en  A plain Bible\n"
       "Utf8        el  \"Reina\" Jes\xC3\xBAs \xE2\x80\x94 \xCE\xB1\\xC2\\x9B\\xFF\n",
       ""},
      {Latin1,
       "Hacked      es  \\x1B]0;HACKED\\x07\\x1B[2JJes\xFAs\n"
       "NoEncoding  es  Jes\xFAs\n"
       "Plain       en  A plain Bible\n"
       "Utf8        el  \"Reina\" Jes\xFAs - a\\xC2\\x9B\\xFF\n",
       "sorelt-versedata: 2 characters replaced by the nearest that the locale's ISO-8859-1 has (a UTF-8 "
       "locale lists them as they are)\n"},
      {Ascii,
       "Hacked      es  \\x1B]0;HACKED\\x07\\x1B[2JJesus\n"
       "NoEncoding  es  Jesus\n"
       "Plain       en  A plain Bible\n"
       "Utf8        el  \"Reina\" Jesus - a\\xC2\\x9B\\xFF\n",
       "sorelt-versedata: 5 characters replaced by the nearest that the locale's ANSI_X3.4-1968 has (a UTF-8 "
       "locale lists them as they are)\n"},
  };
  const std::vector<std::vector<std::string>> commands = {
      {Tools + "sorelt-versedata", "--list-modules"},
      {Tools + "sorelt-versedata-sword", "--list-modules"},
      {Tools + "sorelt30-setup", "--list-translations"}};
  for (const std::vector<std::string>& argv : commands) {
    for (const TCase& c : cases) {
      SCOPED_TRACE(Shown(argv) + " in " + c.Locale.Name);
      const THostRun r = Run(argv, TStandardOutput::Pipe, c.Locale.Name);
      EXPECT_EQ(r.Status, 0);
      EXPECT_EQ(r.Out, c.Listing);
      EXPECT_EQ(r.Err, c.Err);
      EXPECT_TRUE(OnlyPrintable(r.Out, c.Locale));
    }
  }
}

}  // namespace
