// Sorelt30 on a terminal whose file description is non-blocking (another program on
// a shared terminal left O_NONBLOCK set), read slowly, on large screens: a write the
// terminal cannot take at once waits for it, and every row of every frame arrives.
// The screens are compared cell by cell with the same program's on an ordinary
// terminal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/program_folder.h"
#include "support/pty_checks.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace {

struct TSize {
  int W, H;
};

// The sizes the terminal has, one after the other: the program starts at the first
// and is resized to each of the others.
struct TNonBlockingCase {
  const char* Name;
  std::vector<TSize> Sizes;
};

void PrintTo(const TNonBlockingCase& c, std::ostream* os) { *os << c.Name; }

struct TScreenCells {
  int W = 0, H = 0;
  std::vector<TPtyCell> Cells;
  const TPtyCell& At(int x, int y) const { return Cells[static_cast<std::size_t>(y) * W + x]; }
};

TScreenCells Snapshot(const TPtySession& s) {
  TScreenCells c;
  c.W = s.Width();
  c.H = s.Height();
  for (int y = 0; y < c.H; ++y)
    for (int x = 0; x < c.W; ++x) c.Cells.push_back(s.Cell(x, y));
  return c;
}

bool SameCell(const TPtyCell& a, const TPtyCell& b) {
  return a.Char == b.Char && a.Attr() == b.Attr() && a.Bold == b.Bold;
}

// The rows of `got` that differ from `want`, the clock (the last nine columns of the
// top row) left out, for it tells the time of each run.
std::vector<int> DifferentRows(const TScreenCells& got, const TScreenCells& want) {
  std::vector<int> rows;
  for (int y = 0; y < want.H; ++y)
    for (int x = 0; x < want.W; ++x) {
      if (y == 0 && x >= want.W - 9) continue;
      if (!SameCell(got.At(x, y), want.At(x, y))) {
        rows.push_back(y);
        break;
      }
    }
  return rows;
}

class NonBlockingTerminal : public TProgramFolderTest,
                            public ::testing::WithParamInterface<TNonBlockingCase> {
 protected:
  // The verse program's screen at each of the case's sizes, once the frame for that
  // size came in whole (its last row comes last).
  std::vector<TScreenCells> Run(bool hostile) {
    const std::vector<TSize>& sizes = GetParam().Sizes;
    WriteFile(Program / "Sorelt30.ini", StartIni);  // the same verse each run
    TPtyOptions o;
    o.Width = sizes[0].W;
    o.Height = sizes[0].H;
    o.Argv = {(Program / "Sorelt30.exe").string(), "\\SORELT30"};
    o.Cwd = Drive.string();
    if (hostile) {
      o.NonBlocking = true;
      o.ReadChunk = 128;
      o.ReadPauseMs = 1;
    }
    std::vector<TScreenCells> screens;
    auto s = Start(o);
    if (!s) return screens;
    for (const TSize& size : sizes) {
      if (size.W != s->Width() || size.H != s->Height()) s->Resize(size.W, size.H);
      const std::size_t at = static_cast<std::size_t>(size.W / 2 - 6);
      EXPECT_TRUE(
          s->WaitUntil([&] { return s->RowCp437(size.H - 1).substr(at, 12) == "  Continue  "; }, 30000))
          << (hostile ? "non-blocking" : "ordinary") << " at " << size.W << "x" << size.H;
      s->Pump(100);
      screens.push_back(Snapshot(*s));
    }
    s->Send(
        "\x1b"
        "c");
    EXPECT_TRUE(s->WaitForExit(30000));
    EXPECT_EQ(s->ExitCode(), 0);
    ExpectTerminalGivenBack(*s);
    return screens;
  }
};

TEST_P(NonBlockingTerminal, EveryRowArrives) {
  const std::vector<TScreenCells> want = Run(false);
  const std::vector<TScreenCells> got = Run(true);
  ASSERT_EQ(want.size(), GetParam().Sizes.size());
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    const std::vector<int> rows = DifferentRows(got[k], want[k]);
    EXPECT_TRUE(rows.empty()) << "at " << want[k].W << "x" << want[k].H << " " << rows.size() << " of "
                              << want[k].H << " rows differ, the first " << rows[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NonBlockingTerminal,
                         ::testing::Values(TNonBlockingCase{"From200x60To1000x300", {{200, 60}, {1000, 300}}},
                                           TNonBlockingCase{"From1000x300To200x60", {{1000, 300}, {200, 60}}},
                                           TNonBlockingCase{"At2500x120", {{2500, 120}}}),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
