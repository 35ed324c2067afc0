// Sorelt30 against damaged delivered files, one case per file and damage: whatever it
// finds, it shows the box or the failure panel that the damage calls for (or nothing,
// where a file is optional), ends with exit code 0 on Alt+C, gives the terminal back,
// and leaves the settings file either as it was or moved on to the right record. No
// other delivered file is ever written.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/verse_data.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> Verses = {"First verse.\r\n\r\nOne 1:1", "Second verse.\r\n\r\nTwo 2:2",
                                         "Third verse.\r\n\r\nThree 3:3"};

std::string GoodData() {
  std::string data;
  for (const std::string& v : Verses) data += Scramble(v + "$");
  return data;
}

std::string Ini(int position) {
  char line[40];
  std::snprintf(line, sizeof line, "verse line = %010d\r\n", position);
  return line;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// A data file of 1 MB: records of exactly 100 bytes, "Record NNNNN" and a row of
// dashes, each ended by its terminator.
std::string MegabyteData() {
  std::string data;
  for (int i = 0; data.size() < 1024 * 1024; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "Record %05d", i);
    std::string text = std::string(head) + "\r\n";
    text += std::string(99 - text.size(), '-');
    data += Scramble(text + "$");
  }
  return data;
}

// A help file in the right format whose counts are absurd: the topic of context 1
// claims 65535 paragraphs, the first of 65535 bytes; the topic of context 0 claims
// 65535 cross references. Neither is in the file.
std::string AbsurdHelp() {
  std::string f;
  auto word = [&](unsigned v) {
    f += static_cast<char>(v & 0xFF);
    f += static_cast<char>((v >> 8) & 0xFF);
  };
  auto dword = [&](std::uint32_t v) {
    word(v & 0xFFFF);
    word(v >> 16);
  };
  dword(0x46484246);  // the magic
  dword(0);           // size less 8, patched below
  dword(12);          // the index follows the header
  word(10001);        // index
  word(2);
  const std::size_t slots = f.size();
  dword(0);
  dword(0);
  const std::uint32_t refsTopic = static_cast<std::uint32_t>(f.size());
  word(10000);  // topic: one paragraph "Hi", then 65535 cross references
  word(1);
  word(2);
  f += '\1';
  f += "Hi";
  word(65535);
  word(1);
  word(1);
  f += '\2';
  const std::uint32_t parasTopic = static_cast<std::uint32_t>(f.size());
  word(10000);
  word(65535);
  word(65535);
  f += '\1';
  f += "Absurd";
  auto patch = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      f[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  patch(slots, refsTopic);
  patch(slots + 4, parasTopic);
  patch(4, static_cast<std::uint32_t>(f.size() - 8));
  return f;
}

enum class TDamage {
  Missing,       // not there at all
  Empty,         // zero bytes
  Content,       // the case's bytes
  Directory,     // a directory of that name
  Unreadable,    // mode 000; as root the program also loses the right to ignore it
  DanglingLink,  // a symbolic link to nothing
  Fifo,          // a named pipe that nobody writes to
  DeviceLink,    // a symbolic link to /dev/zero, which never ends
  ReadOnly,      // no write permission bit
};

// What the verse window shows once every box has been closed.
enum class TWindow { FirstVerse, Empty, Panel, Text };

struct TFileCase {
  const char* Name;
  const char* File;  // "Sorelt30.ini", "Sorelt30.dat", "Color.Pal", "Help.hlp"
  TDamage Damage;
  std::string Box;  // the error box shown at start, "" for none
  TWindow Window;
  std::string Bytes;                    // for TDamage::Content
  std::string Text;                     // for TWindow::Text: the first row of the window
  std::optional<std::string> IniAfter;  // nullopt: unchanged
  std::string IniBefore = StartIni;
  std::string HelpShows;  // after F1: a text of the help window, or of its box

  TFileCase(const char* name, const char* file, TDamage damage, std::string box, TWindow window)
      : Name(name), File(file), Damage(damage), Box(std::move(box)), Window(window) {}
  TFileCase& WithBytes(std::string b) {
    Bytes = std::move(b);
    return *this;
  }
  TFileCase& Showing(std::string t) {
    Text = std::move(t);
    return *this;
  }
  TFileCase& Stored(std::string before) {
    IniBefore = std::move(before);
    return *this;
  }
  TFileCase& MovedOnTo(std::string after) {
    IniAfter = std::move(after);
    return *this;
  }
  TFileCase& HelpGives(std::string h) {
    HelpShows = std::move(h);
    return *this;
  }
};

// What the data file's first record decodes to, as the program reads it: the
// position after its terminator, or 0 when the window of 500 bytes holds none.
int TerminatorEnd(const std::string& data) {
  for (std::size_t i = 0; i < 500; ++i) {
    std::uint8_t b = i < data.size() ? static_cast<std::uint8_t>(data[i]) : 0;
    DecodeByte(b);
    if (b == '$') return static_cast<int>(i) + 1;
  }
  return 0;
}

void PrintTo(const TFileCase& c, std::ostream* os) { *os << c.Name; }

std::vector<TFileCase> Cases() {
  const std::string dist = SORELT_DIST_DIR;
  const std::string help = ReadFile(fs::path(dist) / "Help.hlp");
  const std::string palette = ReadFile(fs::path(dist) / "Color.Pal");
  std::string randomIni = RandomBytes(4096, 11);
  for (char& c : randomIni)
    if (c == '=') c = '#';  // no line can hold the key
  const std::string noIni = "File Sorelt30.ini Not Found.";
  const std::string noDat = "File Sorelt30.dat Not Found.";
  const std::string badDat = "Error Found In File Sorelt30.dat.";
  const std::string noHelp = "No help available in this context.";
  const std::string helpBox = "Could not open help file.";
  // Random data files of both kinds: one whose first 500 bytes decode to a
  // terminator somewhere, one where they do not.
  std::string withTerminator, withoutTerminator;
  for (unsigned seed = 1; withTerminator.empty() || withoutTerminator.empty(); ++seed) {
    std::string bytes = RandomBytes(2000, seed);
    std::string& slot = TerminatorEnd(bytes) > 0 ? withTerminator : withoutTerminator;
    if (slot.empty()) slot = std::move(bytes);
  }
  using TD = TDamage;
  using TW = TWindow;
  const char* ini = "Sorelt30.ini";
  const char* dat = "Sorelt30.dat";
  const char* pal = "Color.Pal";
  const char* hlp = "Help.hlp";
  return {
      // The settings file.
      TFileCase("IniEmpty", ini, TD::Empty, "", TW::Empty),
      TFileCase("IniTruncatedInTheKey", ini, TD::Content, "", TW::Empty).WithBytes(StartIni.substr(0, 8)),
      TFileCase("IniTruncatedAfterTheEqualsSign", ini, TD::Content, "", TW::FirstVerse)
          .WithBytes(StartIni.substr(0, 12))
          .MovedOnTo(Ini(24)),
      TFileCase("IniRandomBytes", ini, TD::Content, "", TW::Empty).WithBytes(randomIni),
      TFileCase("IniDirectory", ini, TD::Directory, noIni, TW::Empty),
      TFileCase("IniUnreadable", ini, TD::Unreadable, noIni, TW::Empty),
      TFileCase("IniDanglingLink", ini, TD::DanglingLink, noIni, TW::Empty),
      TFileCase("IniFifo", ini, TD::Fifo, noIni, TW::Empty),
      TFileCase("IniDevice", ini, TD::DeviceLink, noIni, TW::Empty),
      TFileCase("IniReadOnly", ini, TD::ReadOnly, "Error Found In File Sorelt30.ini.", TW::FirstVerse),
      TFileCase("IniOneLineOf10000Characters", ini, TD::Content, "", TW::FirstVerse)
          .WithBytes("verse line = " + std::string(9987, '7'))
          .MovedOnTo(Ini(24)),
      // The verse data file.
      TFileCase("DatMissing", dat, TD::Missing, noDat, TW::Panel),
      TFileCase("DatEmpty", dat, TD::Empty, badDat, TW::Panel),
      TFileCase("DatTruncatedInTheFirstRecord", dat, TD::Content, badDat, TW::Panel)
          .WithBytes(GoodData().substr(0, 10)),
      TFileCase("DatTruncatedInTheRecordToShow", dat, TD::Content, badDat, TW::Panel)
          .WithBytes(GoodData().substr(0, 30))
          .Stored(Ini(24)),
      TFileCase("DatRandomBytesWithATerminator", dat, TD::Content, "", TW::Text).WithBytes(withTerminator),
      TFileCase("DatRandomBytesWithoutATerminator", dat, TD::Content, badDat, TW::Panel)
          .WithBytes(withoutTerminator),
      TFileCase("DatDirectory", dat, TD::Directory, noDat, TW::Panel),
      TFileCase("DatUnreadable", dat, TD::Unreadable, noDat, TW::Panel),
      TFileCase("DatDanglingLink", dat, TD::DanglingLink, noDat, TW::Panel),
      TFileCase("DatFifo", dat, TD::Fifo, noDat, TW::Panel),
      TFileCase("DatDevice", dat, TD::DeviceLink, noDat, TW::Panel),
      TFileCase("DatOfOneMegabyte", dat, TD::Content, "", TW::Text)
          .WithBytes(MegabyteData())
          .Showing("Record 00327")
          .Stored(Ini(32700))
          .MovedOnTo(Ini(0)),
      // The palette file: every damage is silent and leaves the built-in colours.
      TFileCase("PalMissing", pal, TD::Missing, "", TW::FirstVerse).MovedOnTo(Ini(24)),
      TFileCase("PalEmpty", pal, TD::Empty, "", TW::FirstVerse).MovedOnTo(Ini(24)),
      TFileCase("PalTruncatedInTheHeader", pal, TD::Content, "", TW::FirstVerse)
          .WithBytes(palette.substr(0, 20))
          .MovedOnTo(Ini(24)),
      TFileCase("PalTruncatedInTheEntries", pal, TD::Content, "", TW::FirstVerse)
          .WithBytes(palette.substr(0, 100))
          .MovedOnTo(Ini(24)),
      TFileCase("PalRandomBytes", pal, TD::Content, "", TW::FirstVerse)
          .WithBytes(RandomBytes(161, 7))
          .MovedOnTo(Ini(24)),
      TFileCase("PalDirectory", pal, TD::Directory, "", TW::FirstVerse).MovedOnTo(Ini(24)),
      TFileCase("PalUnreadable", pal, TD::Unreadable, "", TW::FirstVerse).MovedOnTo(Ini(24)),
      // The help file: the window opens on the no-help topic, or the box says it
      // cannot be opened.
      TFileCase("HlpEmpty", hlp, TD::Empty, "", TW::FirstVerse).MovedOnTo(Ini(24)).HelpGives(noHelp),
      TFileCase("HlpTruncated", hlp, TD::Content, "", TW::FirstVerse)
          .WithBytes(help.substr(0, help.size() / 2))
          .MovedOnTo(Ini(24))
          .HelpGives(noHelp),
      TFileCase("HlpRandomBytes", hlp, TD::Content, "", TW::FirstVerse)
          .WithBytes(RandomBytes(3000, 3))
          .MovedOnTo(Ini(24))
          .HelpGives(noHelp),
      TFileCase("HlpAbsurdCounts", hlp, TD::Content, "", TW::FirstVerse)
          .WithBytes(AbsurdHelp())
          .MovedOnTo(Ini(24))
          .HelpGives(noHelp),
      TFileCase("HlpDirectory", hlp, TD::Directory, "", TW::FirstVerse).MovedOnTo(Ini(24)).HelpGives(helpBox),
      TFileCase("HlpUnreadable", hlp, TD::Unreadable, "", TW::FirstVerse)
          .MovedOnTo(Ini(24))
          .HelpGives(helpBox),
  };
}

// Root reads a file of mode 000 all the same; the program started from here
// loses that right for the rest of this test's process.
bool DropRootsRightToReadAnything(std::string& why) {
  if (geteuid() != 0) return true;
  if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
      prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0) {
    why = "running as root without the right to drop CAP_DAC_OVERRIDE for the program";
    return false;
  }
  return true;
}

class VerseDamagedFile : public TProgramFolderTest, public ::testing::WithParamInterface<TFileCase> {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp", "Color.Pal"});
    WriteFile(Program / "Sorelt30.dat", GoodData());
    WriteFile(Program / "Sorelt30.ini", GetParam().IniBefore);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(Program, fs::perms::owner_all, fs::perm_options::add, ec);
    TProgramFolderTest::TearDown();
  }
};

TEST_P(VerseDamagedFile, ShowsItsBoxOrPanelEndsWithZeroGivesTheTerminalBackAndKeepsTheSettings) {
  const TFileCase& c = GetParam();
  const fs::path file = Program / c.File;
  fs::remove(file);
  switch (c.Damage) {
    case TDamage::Missing: break;
    case TDamage::Empty: WriteFile(file, ""); break;
    case TDamage::Content: WriteFile(file, c.Bytes); break;
    case TDamage::Directory: fs::create_directories(file / "inside"); break;
    case TDamage::DanglingLink: fs::create_symlink(Base / "nowhere", file); break;
    case TDamage::Fifo: ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); break;
    case TDamage::DeviceLink: fs::create_symlink("/dev/zero", file); break;
    case TDamage::Unreadable: {
      const std::string keep = c.File == std::string("Sorelt30.ini") ? c.IniBefore : "unreadable";
      WriteFile(file, keep);
      fs::permissions(file, fs::perms::none);
      std::string why;
      if (!DropRootsRightToReadAnything(why)) GTEST_SKIP() << why;
      break;
    }
    case TDamage::ReadOnly:
      WriteFile(file, c.IniBefore);
      fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
  }
  // Everything in the folder as it stands before the start, to compare afterwards.
  std::vector<std::pair<fs::path, std::string>> before;
  for (const auto& e : fs::recursive_directory_iterator(Program)) {
    std::error_code ec;
    if (e.is_regular_file(ec) && e.path().filename() != "Sorelt30.ini" &&
        (e.status().permissions() & fs::perms::owner_read) != fs::perms::none)
      before.emplace_back(e.path(), ReadFile(e.path()));
  }

  TPtyOptions o;
  o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
  o.Env = {{"SORELT_DRIVES", "C=" + Drive.string()}};
  o.Cwd = Drive.string();
  std::string error;
  auto s = TPtySession::Start(o, &error);
  ASSERT_TRUE(s) << error;

  if (!c.Box.empty()) {
    ASSERT_TRUE(s->WaitForText(c.Box)) << s->ScreenText();
    // The error box: 40 x 9, centred, titled "Error".
    EXPECT_EQ(s->Cell(20, 8).Cp437, 0xC9) << s->ScreenText();
    EXPECT_EQ(s->Cell(59, 16).Cp437, 0xBC) << s->ScreenText();
    EXPECT_EQ(s->RowCp437(8).substr(36, 7), " Error ") << s->ScreenText();
    s->Send("\r");
  }
  ASSERT_TRUE(s->WaitForText("Holy Verse", 10000, 4) && s->WaitForText("Continue", 10000, 24))
      << s->ScreenText();
  s->Pump(100);
  // No box where none belongs, and none left standing.
  if (c.Box.empty()) {
    EXPECT_EQ(s->Output().find(" Error "), std::string::npos) << s->ScreenText();
  }
  EXPECT_EQ(s->ScreenText().find(" Error "), std::string::npos) << s->ScreenText();

  const std::string row = s->RowCp437(6);
  switch (c.Window) {
    case TWindow::FirstVerse:
      EXPECT_EQ(row.substr(2, 12), "First verse.") << s->ScreenText();
      // The built-in colours: the verse window's text, the menu bar.
      EXPECT_EQ(s->Cell(2, 6).Attr(), 0x17);
      EXPECT_EQ(s->Cell(1, 0).Attr(), 0x70);
      break;
    case TWindow::Empty:
      EXPECT_EQ(s->RowCp437(6).substr(1, 78), std::string(78, ' ')) << s->ScreenText();
      EXPECT_EQ(s->RowCp437(8).substr(1, 78), std::string(78, ' ')) << s->ScreenText();
      break;
    case TWindow::Panel:
      EXPECT_EQ(row.substr(2, 21), "Cannot Display Verse.") << s->ScreenText();
      EXPECT_EQ(s->RowCp437(8).substr(2, 26), "Please contact W.F.N. at :") << s->ScreenText();
      break;
    case TWindow::Text:
      EXPECT_EQ(s->ScreenText().find("Cannot Display Verse."), std::string::npos) << s->ScreenText();
      if (!c.Text.empty()) {
        EXPECT_EQ(row.substr(2, c.Text.size()), c.Text) << s->ScreenText();
      }
      break;
  }

  if (!c.HelpShows.empty()) {
    s->Send("\x1bOP");
    ASSERT_TRUE(s->WaitForText(c.HelpShows)) << s->ScreenText();
    s->Send("\x1b");
    ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find(c.HelpShows) == std::string::npos; }))
        << s->ScreenText();
  }

  s->Send(
      "\x1b"
      "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
  EXPECT_FALSE(s->AltScreen());
  EXPECT_TRUE(s->CursorVisible());
  EXPECT_EQ(s->MouseMode(), 0);
  EXPECT_TRUE(s->TermiosRestored());

  // The settings file: as it was, or moved on to the record after the one shown.
  std::string expectedIni = c.IniAfter ? *c.IniAfter : c.IniBefore;
  if (c.File == std::string("Sorelt30.dat") && c.Window == TWindow::Text && c.Text.empty()) {
    const int end = TerminatorEnd(c.Bytes);
    expectedIni = Ini(end >= static_cast<int>(c.Bytes.size()) ? 0 : end);
  }
  if (c.File == std::string("Sorelt30.ini")) {
    switch (c.Damage) {
      case TDamage::Directory: EXPECT_TRUE(fs::is_directory(file / "inside")); break;
      case TDamage::DanglingLink:
      case TDamage::DeviceLink: EXPECT_TRUE(fs::is_symlink(file)); break;
      case TDamage::Fifo: EXPECT_TRUE(fs::is_fifo(file)); break;
      case TDamage::Unreadable:
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::none);
        fs::permissions(file, fs::perms::owner_read);
        EXPECT_EQ(ReadFile(file), c.IniBefore);
        break;
      case TDamage::Empty: EXPECT_EQ(ReadFile(file), ""); break;
      case TDamage::Content: EXPECT_EQ(ReadFile(file), c.IniAfter ? *c.IniAfter : c.Bytes); break;
      default: EXPECT_EQ(ReadFile(file), expectedIni); break;
    }
  } else {
    EXPECT_EQ(ReadFile(Program / "Sorelt30.ini"), expectedIni);
  }
  for (const auto& [path, bytes] : before) EXPECT_EQ(ReadFile(path), bytes) << path << " was changed";
  // Nothing was left behind: no half-written settings file beside the real one.
  for (const auto& e : fs::directory_iterator(Program))
    EXPECT_NE(e.path().filename().string().rfind(".sorelt30-", 0), 0u) << e.path();
}

INSTANTIATE_TEST_SUITE_P(DeliveredFiles, VerseDamagedFile, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
