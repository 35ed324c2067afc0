// The verse view builds each screen row once. What it shows must be exactly what
// the character-by-character rule gives: each character written as itself and
// W - 3 blanks at the place that the steps (the row width, CR, LF) give it, rows
// below the view cut off. That rule is kept here as the reference, and both are
// drawn on the same screen, cell by cell, for the verse records of the fuzz corpus,
// those of the delivered data file and random records, at several view sizes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "dos/paths.h"
#include "formats/verse_data.h"
#include "shared/banner.h"
#include "support/app_fixture.h"
#include "support/banner_app.h"
#include "support/test_files.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"
#include "tv/screen.h"
#include "tv/window.h"
#include "verse/verse_view.h"

namespace fs = std::filesystem;

namespace {

using TRecord = std::array<std::uint8_t, VerseTextSize>;

// A view that draws either way.
class TBothWays : public TVerseView {
 public:
  using TVerseView::TVerseView;
  bool Reference = false;
  void Draw() override {
    if (Reference) DrawCharByChar();
    else TVerseView::Draw();
  }

 private:
  // The rule as stated: the line buffer keeps its first cell between characters, so
  // a 0 shows the character before it.
  void DrawCharByChar() {
    constexpr std::uint8_t cr = 13, lf = 10;
    TView::Draw();
    TextColor = static_cast<uchar>(GetColor(1));
    const int w = Size.x;
    TDrawBuffer line;
    line.MoveChar(0, ' ', TextColor, w);
    int x = 0;
    int y = 1;
    for (std::uint8_t c : VerseText) {
      line.MoveChar(0, c, TextColor, 1);
      ++x;
      if (x == w) {
        x = 1;
        ++y;
      }
      if (c == cr) x = -1;
      if (c == lf) ++y;
      if (c != cr && c != lf && y < Size.y) WriteLine(x, y, w - 2, 1, line);
    }
  }
};

// A folder whose settings file has no position: a new view loads nothing.
class TQuietFolder {
 public:
  TQuietFolder() {
    Dir = fs::temp_directory_path() / ("verse_view_rows_test_" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    WriteFile(Dir / "Sorelt30.ini", "other=1\r\n");
    std::string dos;
    EXPECT_TRUE(dos::HostToDosPath(Dir.string(), dos));
    EXPECT_EQ(dos::ChDir(dos), 0);
  }
  ~TQuietFolder() { fs::remove_all(Dir); }
  fs::path Dir;
};

// The 500-byte windows a data file gives: from its start and after each terminator,
// once as read and decoded, and once as the loader leaves it (blanks from "$" on).
void AddWindows(std::string_view scrambled, std::vector<TRecord>& out) {
  std::vector<std::uint8_t> plain(scrambled.begin(), scrambled.end());
  for (std::uint8_t& b : plain) DecodeByte(b);
  for (std::size_t start = 0; start < plain.size(); ++start) {
    if (start != 0 && plain[start - 1] != '$') continue;
    TRecord raw{};
    const std::size_t n = std::min(plain.size() - start, raw.size());
    std::copy_n(plain.begin() + static_cast<std::ptrdiff_t>(start), n, raw.begin());
    for (std::size_t i = n; i < raw.size(); ++i) DecodeByte(raw[i]);  // a zero byte, decoded
    out.push_back(raw);
    TRecord loaded = raw;
    auto end = std::find(loaded.begin(), loaded.end(), static_cast<std::uint8_t>('$'));
    std::fill(end, loaded.end(), static_cast<std::uint8_t>(' '));
    out.push_back(loaded);
  }
}

std::vector<TRecord> CorpusRecords() {
  std::vector<TRecord> out;
  const fs::path corpus = fs::path(SORELT_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / "versedata";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(corpus)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    const std::string bytes = ReadFile(f);
    if (bytes.size() > 2) AddWindows(std::string_view(bytes).substr(2), out);  // after the stored position
  }
  return out;
}

// Random records, made to reach every step: lines near the row width ended by CR LF,
// lone CRs and LFs, zero bytes, any other byte.
std::vector<TRecord> RandomRecords(int count, int width) {
  std::mt19937 rng(20261224u + static_cast<unsigned>(width));
  std::vector<TRecord> out;
  for (int k = 0; k < count; ++k) {
    TRecord r{};
    std::size_t i = 0;
    const int style = k % 3;
    while (i < r.size()) {
      if (style == 0) {
        // Text lines of W - 3 to W + 1 characters.
        const int len = std::max(0, width - 3 + static_cast<int>(rng() % 5));
        for (int j = 0; j < len && i < r.size(); ++j) r[i++] = static_cast<std::uint8_t>('a' + rng() % 26);
        if (i < r.size()) r[i++] = 13;
        if (i < r.size() && rng() % 4 != 0) r[i++] = 10;
      } else {
        const unsigned pick = rng() % 20;
        r[i++] = pick < 3 ? 13 : pick < 5 ? 10 : pick < 7 ? 0 : static_cast<std::uint8_t>(1 + rng() % 255);
      }
    }
    // Some end early, as a loaded verse does, in blanks or in zero bytes.
    if (k % 4 == 1) std::fill(r.begin() + static_cast<std::ptrdiff_t>(rng() % r.size()), r.end(), ' ');
    if (k % 4 == 2) std::fill(r.begin() + static_cast<std::ptrdiff_t>(rng() % r.size()), r.end(), 0);
    out.push_back(r);
  }
  return out;
}

// Draws the record both ways on a screen filled with marks, so that cells one way
// leaves alone and the other paints show as well, and compares every cell.
void Compare(TBothWays& v, const TRecord& record, const std::string& what) {
  auto drawn = [&](bool reference) {
    for (std::size_t i = 0; i < TScreen::Buffer.Cells.size(); ++i)
      TScreen::Buffer.Cells[i] = MakeCell(static_cast<uchar>('A' + i % 26), 0x4E);
    v.VerseText = record;
    v.Reference = reference;
    v.Draw();
    return TScreen::Buffer.Cells;
  };
  const std::vector<TCell> expected = drawn(true);
  const std::vector<TCell> got = drawn(false);
  if (got == expected) return;
  std::size_t i = 0;
  while (got[i] == expected[i]) ++i;
  const int x = static_cast<int>(i) % TScreen::Buffer.Width, y = static_cast<int>(i) / TScreen::Buffer.Width;
  ADD_FAILURE() << what << ": view " << v.Size.x << " x " << v.Size.y << ", first difference at screen cell "
                << x << "," << y << ": char " << int(CellChar(got[i])) << " attr " << int(CellAttr(got[i]))
                << ", expected char " << int(CellChar(expected[i])) << " attr " << int(CellAttr(expected[i]));
}

class VerseViewRows : public TScreenTest {};

TEST_F(VerseViewRows, ShowExactlyWhatTheCharacterByCharacterRuleShows) {
  TQuietFolder folder;
  std::vector<TRecord> corpus = CorpusRecords();
  ASSERT_GE(corpus.size(), 8u) << "the fuzz corpus of verse data is missing";
  const fs::path delivered = fs::path(SORELT_DIST_DIR) / "Sorelt30.dat";
  ASSERT_TRUE(fs::exists(delivered)) << delivered;
  std::vector<TRecord> dist;
  AddWindows(ReadFile(delivered), dist);
  ASSERT_GE(dist.size(), 4u);

  // From the smallest views on, through the one of an 80 x 25 screen, to one wider
  // than a draw buffer.
  const TPoint sizes[] = {{1, 1},  {2, 3},  {3, 3},   {4, 2},    {5, 6},
                          {10, 5}, {78, 9}, {77, 20}, {198, 44}, {1030, 4}};
  for (const TPoint& s : sizes) {
    SCOPED_TRACE(std::to_string(s.x) + " x " + std::to_string(s.y));
    Install(std::max(80, s.x + 4), std::max(25, s.y + 4));
    TBannerTestApp app;
    // The verse window's place: full width from the top, the view inside its frame.
    auto* w = Desktop->Insert(std::make_unique<TWindow>(TRect(1, 1, s.x + 3, s.y + 3), "", wnNoNumber));
    auto* v = static_cast<TBothWays*>(w->Insert(std::make_unique<TBothWays>(TRect(1, 1, s.x + 1, s.y + 1))));
    ASSERT_EQ(v->Size.x, s.x);
    ASSERT_EQ(v->Size.y, s.y);
    for (std::size_t k = 0; k < corpus.size(); ++k)
      Compare(*v, corpus[k], "corpus window " + std::to_string(k));
    for (std::size_t k = 0; k < dist.size(); ++k)
      Compare(*v, dist[k], "delivered window " + std::to_string(k));
    const std::vector<TRecord> random = RandomRecords(300, s.x);
    for (std::size_t k = 0; k < random.size(); ++k)
      Compare(*v, random[k], "random record " + std::to_string(k));
    if (HasFailure()) return;
  }
}

// The comparison above would pass for two equally wrong drawings; these cells are
// the ones a user reads, drawn the new way on an 80 x 25 screen's view.
TEST_F(VerseViewRows, AVerseOfCrLfLinesStartsAtRowOneColumnOne) {
  TQuietFolder folder;
  Install(80, 25);
  TBannerTestApp app;
  auto* w = Desktop->Insert(std::make_unique<TWindow>(TRect(0, 3, 80, 14), "", wnNoNumber));
  auto* v = static_cast<TBothWays*>(w->Insert(std::make_unique<TBothWays>(TRect(1, 1, 79, 10))));
  TRecord r;
  r.fill(' ');
  const std::string text = std::string(77, 'x') + "yz\r\nIn the beginning\r\n";
  std::copy(text.begin(), text.end(), r.begin());
  v->VerseText = r;
  v->Draw();
  const TPoint at = v->MakeGlobal({0, 0});
  ASSERT_EQ(at.x, 1);
  auto rowText = [&](int y) {
    std::string s;
    for (int x = 0; x < 78; ++x)
      s.push_back(static_cast<char>(CellChar(TScreen::Buffer.At(at.x + x, at.y + y))));
    return s;
  };
  EXPECT_EQ(rowText(0), std::string(78, ' '));
  // Padded with resize: gcc 12 at -O3 wrongly sees an overlap in "..." + std::string.
  auto padded = [](std::string s, char fill) {
    s.resize(78, fill);
    return s;
  };
  EXPECT_EQ(rowText(1), padded(" ", 'x'));
  EXPECT_EQ(rowText(2), padded(" yz", ' '));
  EXPECT_EQ(rowText(3), padded(" In the beginning", ' '));
  EXPECT_EQ(rowText(4), std::string(78, ' '));
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 78; ++x)
      ASSERT_EQ(CellAttr(TScreen::Buffer.At(at.x + x, at.y + y)), 0x17) << x << "," << y;
}

}  // namespace
