// On the Linux console every character the programs can send must be one that the
// console's font has: checked against the Unicode tables of the 8x16 fonts Debian's
// console-setup loads by default (FONTFACE Fixed, FONTSIZE 8x16; the Lat15 set for
// most European locales, Uni2 otherwise), from the package console-setup-linux.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "curses_output.h"
#include "support/all_codes_frame.h"

namespace {

const char* const FontDir = "/usr/share/consolefonts";

// The whole file, gunzipped; empty when it cannot be read.
std::string Gunzip(const std::string& path) {
  std::string out;
  const std::string command = "gzip -dc < '" + path + "'";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) out.clear();
  return out;
}

unsigned Le(const std::string& d, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  return v;
}

// Decodes one UTF-8 character at `i`; false when malformed.
bool NextUtf8(const std::string& s, std::size_t& i, char32_t& u) {
  const auto b = static_cast<unsigned char>(s[i]);
  int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) return false;
  u = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    u = (u << 6) | (c & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return true;
}

// The single code points a PSF font's Unicode table gives its glyphs (sequences of
// combining characters left out); `error` says what was wrong with the file.
std::set<char32_t> UnicodeTable(const std::string& d, std::string& error) {
  std::set<char32_t> codes;
  if (d.size() >= 4 && static_cast<unsigned char>(d[0]) == 0x36 && static_cast<unsigned char>(d[1]) == 0x04) {
    const unsigned mode = static_cast<unsigned char>(d[2]);
    const unsigned height = static_cast<unsigned char>(d[3]);
    const unsigned glyphs = (mode & 1) ? 512 : 256;
    if (!(mode & 2)) {
      error = "PSF1 font without a Unicode table";
      return codes;
    }
    std::size_t p = 4 + glyphs * height;
    bool sequence = false;
    for (unsigned g = 0; g < glyphs;) {
      if (p + 2 > d.size()) {
        error = "PSF1 Unicode table cut short";
        return codes;
      }
      const unsigned u = Le(d, p, 2);
      p += 2;
      if (u == 0xFFFF) {
        ++g;
        sequence = false;
      } else if (u == 0xFFFE) {
        sequence = true;
      } else if (!sequence) {
        codes.insert(u);
      }
    }
    return codes;
  }
  if (d.size() >= 32 && d.compare(0, 4, "\x72\xB5\x4A\x86") == 0) {
    const unsigned headerSize = Le(d, 8, 4), flags = Le(d, 12, 4), glyphs = Le(d, 16, 4),
                   bytes = Le(d, 20, 4);
    if (!(flags & 1)) {
      error = "PSF2 font without a Unicode table";
      return codes;
    }
    std::size_t p = headerSize + static_cast<std::size_t>(glyphs) * bytes;
    bool sequence = false;
    for (unsigned g = 0; g < glyphs;) {
      if (p >= d.size()) {
        error = "PSF2 Unicode table cut short";
        return codes;
      }
      const auto b = static_cast<unsigned char>(d[p]);
      if (b == 0xFF) {
        ++g;
        ++p;
        sequence = false;
      } else if (b == 0xFE) {
        ++p;
        sequence = true;
      } else {
        char32_t u;
        if (!NextUtf8(d, p, u)) {
          error = "malformed UTF-8 in the PSF2 Unicode table";
          return codes;
        }
        if (!sequence) codes.insert(u);
      }
    }
    return codes;
  }
  error = "not a PSF font";
  return codes;
}

// Every code point the encoder sends for the 256 CP437 codes, its control sequences
// taken out.
std::set<char32_t> SentCharacters(bool linuxConsole) {
  TTermCaps caps;
  caps.Cup = "\x1b[%i%p1%d;%p2%dH";
  caps.Sgr0 = "\x1b[m";
  caps.LinuxConsole = linuxConsole;
  TFrameEncoder encoder(caps, TColorDepth::None, true);
  const std::string out = AllCodesFrame(encoder, 0x07);
  std::set<char32_t> sent;
  for (std::size_t i = 0; i < out.size();) {
    if (out[i] == '\x1b' && i + 1 < out.size() && out[i + 1] == '[') {
      i += 2;
      while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7E)) ++i;
      ++i;
      continue;
    }
    char32_t u;
    if (!NextUtf8(out, i, u)) {
      ADD_FAILURE() << "malformed UTF-8 at byte " << i;
      break;
    }
    sent.insert(u);
  }
  return sent;
}

class ConsoleFont : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleFont, HasEveryCharacterTheLinuxConsoleIsSent) {
  const std::string path = std::string(FontDir) + "/" + GetParam() + ".psf.gz";
  if (!std::filesystem::exists(path))
    GTEST_SKIP() << path << " is not installed: the Debian package console-setup-linux has it";
  std::string error;
  const std::set<char32_t> font = UnicodeTable(Gunzip(path), error);
  ASSERT_EQ(error, "");
  ASSERT_GT(font.size(), 256u) << "a Unicode table that small was not read right";
  // The table was read right: the block elements of the PC's button shadows are
  // missing there, its shades are not.
  ASSERT_EQ(font.count(U'\u2584'), 0u);
  ASSERT_EQ(font.count(U'\u2592'), 1u);

  const std::set<char32_t> sent = SentCharacters(true);
  EXPECT_GE(sent.size(), 200u);
  for (char32_t u : sent)
    EXPECT_EQ(font.count(u), 1u) << "U+" << std::hex << std::uppercase << static_cast<unsigned>(u)
                                 << " is not in " << GetParam();
  // Elsewhere the PC's pictures go out as they are, and this font lacks some of them.
  int lacking = 0;
  for (char32_t u : SentCharacters(false)) lacking += font.count(u) == 0;
  EXPECT_GT(lacking, 0);
}

INSTANTIATE_TEST_SUITE_P(Debian, ConsoleFont, ::testing::Values("Lat15-Fixed16", "Uni2-Fixed16"),
                         [](const auto& test) {
                           std::string n = test.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
