// The verse program's palette table and the palette file reader.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "support/dos_temp_drives.h"
#include "support/palette_bytes.h"
#include "tv/app.h"
#include "tv/palettes.h"
#include "verse/verse_palettes.h"

namespace {

// Turns rows of hex pairs into raw bytes. Zero entries are kept, since the string is built byte by
// byte and not from a C string; count must match the number of rows, as nothing marks the end of
// the array.
std::string Bytes(const char* const* rows, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::istringstream in(rows[i]);
    std::string hex;
    while (in >> hex) out.push_back(static_cast<char>(std::stoi(hex, nullptr, 16)));
  }
  return out;
}

// Eight rows of 16 entries and a last one of 7 make 135. Palette entries are counted from 1, so
// the last row starts at entry 129.
const char* const ColourRows[] = {"71 70 78 74 20 28 24 17 1F 1A 31 31 1E 71 1F 37",
                                  "3F 3A 13 13 3E 21 3F 70 7F 7A 13 13 70 7F 7E 70",
                                  "7F 7A 13 13 70 70 7F 7E 20 2B 2F 78 2E 70 30 3F",
                                  "3E 1F 2F 1A 20 72 31 31 30 2F 3E 31 13 38 00 17",
                                  "1F 1A 71 71 1E 17 1F 1E 20 2B 2F 78 2E 10 30 3F",
                                  "3E 70 2F 7A 20 12 31 31 30 2F 3E 31 13 38 00 37",
                                  "3F 3A 13 13 3E 30 3F 3E 20 2B 2F 78 2E 30 70 7F",
                                  "7E 1F 2F 1A 20 32 31 71 70 2F 7E 71 13 38 00 37",
                                  "0B 04 04 04 0E 0F 25"};
const char* const BlackWhiteRows[] = {"70 70 78 7F 07 07 0F 07 0F 07 70 70 07 70 0F 07",
                                      "0F 07 70 70 07 70 0F 70 7F 7F 70 07 70 07 0F 70",
                                      "7F 7F 70 07 70 70 7F 7F 07 0F 0F 78 0F 78 07 0F",
                                      "0F 0F 70 0F 07 70 70 70 07 70 0F 07 07 78 00 07",
                                      "0F 0F 07 70 07 07 0F 0F 70 78 7F 08 7F 08 70 7F",
                                      "7F 7F 0F 70 70 07 70 70 70 07 7F 70 07 78 00 70",
                                      "7F 7F 70 07 70 70 7F 7F 07 0F 0F 78 0F 78 07 0F",
                                      "0F 0F 70 0F 07 70 70 70 07 70 0F 07 07 78 00 07",
                                      "0F 07 70 70 07 0F 70"};
const char* const MonochromeRows[] = {"70 07 07 0F 70 70 70 07 0F 07 70 70 07 70 00 07",
                                      "0F 07 70 70 07 70 00 70 70 70 07 07 70 07 00 70",
                                      "70 70 07 07 70 70 70 0F 07 07 0F 70 0F 70 07 0F",
                                      "0F 07 70 07 07 70 07 07 07 70 0F 07 07 70 00 70",
                                      "70 70 07 07 70 70 70 0F 07 07 0F 70 0F 70 07 0F",
                                      "0F 07 70 07 07 70 07 07 07 70 0F 07 07 70 00 70",
                                      "70 70 07 07 70 70 70 0F 07 07 0F 70 0F 70 07 0F",
                                      "0F 07 70 07 07 70 07 07 07 70 0F 07 07 70 00 07",
                                      "0F 07 70 70 07 0F 70"};

std::string Entries(const TPalette& p) {
  std::string s;
  // Palette indexes run from 1 to Length() inclusive. Starting at 0 or stopping before Length()
  // would shift or shorten the string that is compared.
  for (int i = 1; i <= p.Length(); ++i) s.push_back(static_cast<char>(p[i]));
  return s;
}

std::string Entries(const std::uint8_t* table) { return Entries(TPalette::FromTable(table)); }

TEST(AppPalettes, HoldTheThreeTablesOf135Entries) {
  const std::string colour = Bytes(ColourRows, 9);
  const std::string blackWhite = Bytes(BlackWhiteRows, 9);
  const std::string monochrome = Bytes(MonochromeRows, 9);
  // The expected tables are checked first: a pair lost from a row above stops the test here and is
  // not mistaken for a difference in the program's palettes.
  ASSERT_EQ(colour.size(), 135u);
  ASSERT_EQ(blackWhite.size(), 135u);
  ASSERT_EQ(monochrome.size(), 135u);
  // Comparing whole strings checks the palette's length as well as its entries.
  EXPECT_EQ(Entries(AppPalettes[apColor]), colour);
  EXPECT_EQ(Entries(AppPalettes[apBlackWhite]), blackWhite);
  EXPECT_EQ(Entries(AppPalettes[apMonochrome]), monochrome);
  // The library's standard palettes they start from are the same tables.
  EXPECT_EQ(Entries(StdAppColor), colour);
  EXPECT_EQ(Entries(StdAppBlackWhite), blackWhite);
  EXPECT_EQ(Entries(StdAppMonochrome), monochrome);
}

const std::string& Header = PaletteHeaderBytes;

TEST(LoadColorPalette, AcceptsOnlyAWholePaletteUnderTheRightHeader) {
  const std::string full = Bytes(ColourRows, 9);
  std::string yellowBanner = full;
  // One entry is changed so that the file differs from the standard colour table; a loader that
  // just handed back that table would fail this case.
  yellowBanner[0] = '\x1E';
  // The header is a length byte and its text, then come the palette's own length byte and its
  // entries. The text has 24 characters, 0x18, so 0x17 is refused even with the right text. A
  // palette claiming 135 entries but holding 100 is refused, not padded, while one of 200 is
  // accepted uncut although the standard table has 135.
  const struct {
    const char* Name;
    // No value means that no file is created, which is a different case from an empty string, a
    // file of zero bytes.
    std::optional<std::string> File;
    std::optional<std::string> Palette;  // none: the load fails
  } cases[] = {
      {"no file", std::nullopt, std::nullopt},
      {"full file", PaletteFileBytes(yellowBanner), yellowBanner},
      {"one entry", PaletteFileBytes("\x4F"), "\x4F"},
      {"bytes after the palette", PaletteFileBytes("\x4F\x1E") + "rest", "\x4F\x1E"},
      {"longer than the table", PaletteFileBytes(std::string(200, '\x1E')), std::string(200, '\x1E')},
      {"header in other case", std::string("\x18") + "Sorelt 3.0 color palette" + '\x01' + '\x1E',
       std::nullopt},
      {"header length differs", std::string("\x17") + "Sorelt 3.0 Color Palette" + '\x01' + '\x1E',
       std::nullopt},
      {"shorter than the header", Header.substr(0, 20), std::nullopt},
      {"header only", Header, std::nullopt},
      {"no entries", PaletteFileBytes(""), std::nullopt},
      {"palette part short of its length", PaletteFileClaiming(full.substr(0, 100), 135), std::nullopt},
      {"empty file", std::string(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case gets new drives, so a file written for one case cannot be found by the next.
    dos_test::TTempDrives drives("C");
    if (c.File) drives.WriteFile('C', "Color.Pal", *c.File);
    // The pointer starts out set to show that a failed load clears it and a successful one
    // replaces the old text.
    auto palette = std::make_unique<std::string>("stale");
    const bool ok = LoadColorPalette(palette);
    EXPECT_EQ(ok, c.Palette.has_value());
    if (c.Palette) {
      ASSERT_TRUE(palette);
      EXPECT_EQ(*palette, *c.Palette);
    } else {
      EXPECT_FALSE(palette);
    }
    if (c.File) {
      EXPECT_EQ(drives.ReadFile('C', "Color.Pal"), *c.File);  // only read
    }
  }
}

TEST(LoadColorPalette, FailsWhenMemoryIsLow) {
  dos_test::TTempDrives drives("C");
  drives.WriteFile('C', "Color.pal", PaletteFileBytes("\x4F"));
  // The low memory state outlives this call, so it must be switched off again before the test ends
  // or later tests would run under it. The check in between is an EXPECT, which lets the test go
  // on to that line even when it fails; an ASSERT would return first.
  SetLowMemory(true);
  std::unique_ptr<std::string> palette;
  EXPECT_FALSE(LoadColorPalette(palette));
  SetLowMemory(false);
  EXPECT_FALSE(palette);
  // The same file now loads, which proves that it was valid and that the refusal came from the low
  // memory state alone.
  EXPECT_TRUE(LoadColorPalette(palette));
}

}  // namespace
