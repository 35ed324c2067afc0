// Help from where the user stands: F1 over the verse window opens the verse window's
// topic; F1 in the verse box or the About box opens the topic of context 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "formats/help_file.h"

#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

class VerseHelp : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    InstallDelivered({"Help.hlp"});
    WriteFile(Program / "Sorelt30.dat", Scramble("A verse.$"));
  }
};

TEST_F(VerseHelp, F1TakesTheContextOfWhatHasTheFocus) {
  auto s = StartVerse();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("A verse.", 10000, 6)) << s->ScreenText();
  const std::string f1 = "\x1bOP";
  const auto helpShows = [&](std::string_view topic) {
    return s->WaitForText(topic, 5000, 4) && s->RowText(3).find(" Help ") != std::string::npos;
  };
  const auto helpGone = [&] {
    return s->WaitUntil([&] { return s->RowText(3).find(" Help ") == std::string::npos; });
  };

  s->Send(f1);  // the verse window: context 1
  EXPECT_TRUE(helpShows("The verse window")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();

  s->Send(TPtySession::SgrMouse(0, 40, 10, true));  // the verse box
  s->Send(TPtySession::SgrMouse(0, 40, 10, false));
  ASSERT_TRUE(s->WaitForText("Love The Lord Almighty God,", 5000, 8)) << s->ScreenText();
  s->Send(f1);
  EXPECT_TRUE(helpShows("How to use help")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();
  s->Send("\x1b");  // closes the verse box
  ASSERT_TRUE(s->WaitUntil([&] { return s->RowText(8).find("Love The Lord") == std::string::npos; }));

  s->Send("\x1bi");  // Alt+I, About
  s->Send("a");
  ASSERT_TRUE(s->WaitForText("Always Serving The Lord")) << s->ScreenText();
  s->Send(f1);
  EXPECT_TRUE(helpShows("How to use help")) << s->ScreenText();
  s->Send("\x1b");
  ASSERT_TRUE(helpGone()) << s->ScreenText();
  s->Send("\x1b");
  s->Send(
      "\x1b"
      "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
  EXPECT_EQ(s->ExitCode(), 0);
}

// A help file of `contexts` contexts, all of them on one topic.
std::string ManyContextsHelp(int contexts, std::string_view text) {
  THelpFileWriter writer;
  const std::uint32_t at = writer.AddTopic({{{true, std::string(text)}}, {}});
  return writer.Finish(std::vector<std::uint32_t>(static_cast<std::size_t>(contexts), at));
}

// The read system calls the process has made so far.
long ReadCalls(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// The help file is read a block at a time, not a number at a time: opening help on a
// file of 60000 contexts reads its index in a few dozen reads.
TEST_F(VerseHelp, HelpReadsItsFileInBlocks) {
  WriteFile(Program / "Help.hlp", ManyContextsHelp(60000, "One topic for every context."));
  auto s = StartVerse();
  ASSERT_TRUE(s);
  ASSERT_TRUE(s->WaitForText("A verse.", 10000, 6)) << s->ScreenText();
  const long before = ReadCalls(s->Pid());
  ASSERT_GE(before, 0) << "no read count for the program";
  s->Send("\x1bOP");
  ASSERT_TRUE(s->WaitForText("One topic for every context.", 10000)) << s->ScreenText();
  const long reads = ReadCalls(s->Pid()) - before;
  EXPECT_LT(reads, 200) << "reads to open help";
  EXPECT_GT(reads, 0);
  s->Send("\x1b");
  ASSERT_TRUE(s->WaitUntil([&] { return !s->WaitForText("One topic", 0); })) << s->ScreenText();
  s->Send(
      "\x1b"
      "c");
  ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
}

// On a real terminal, a help topic scrolled a line at a time, down and then back up,
// ends with the screen the topic showed when it opened there afresh: at its top, and
// at its end (reached in one jump, drawn whole), cell for cell and colour for colour.
TEST_F(VerseHelp, AScrollByLinesEndsWithWhatAFreshDrawingShows) {
  std::string text, last;
  for (int i = 0; text.size() < 4000; ++i) {
    last = "ref" + std::to_string(i);
    text += last + (i % 9 == 0 ? "  " : " ");
  }
  THelpTopicRecord topic{{{true, text}}, {}};
  for (int i = 0; i < 300; ++i)
    topic.Refs.push_back(
        {0, static_cast<std::uint16_t>(1 + (i * 7919) % 3900), static_cast<std::uint8_t>(1 + (i * 13) % 12)});
  THelpFileWriter writer;
  const std::uint32_t at = writer.AddTopic(topic);
  WriteFile(Program / "Help.hlp", writer.Finish({at, at, at, at}));
  const std::string down = "\x1b[B", up = "\x1b[A", end = "\x1b[6;5~";
  for (const auto& [w, h] : {std::pair{80, 25}, std::pair{132, 43}, std::pair{52, 21}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    auto s = StartVerse(w, h);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("A verse.", 10000)) << s->ScreenText();
    const auto cells = [&] {
      std::vector<std::pair<char32_t, int>> c;
      for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) {
          const bool clock = y == 0 && x >= s->Width() - 9;
          c.emplace_back(clock ? U' ' : s->Cell(x, y).Char, clock ? 0 : s->Cell(x, y).Attr());
        }
      return c;
    };
    // Scrolls by `there`, waits until that shows, then back by `back`, and waits for
    // the screen it started from.
    const auto andBack = [&](const std::string& there, const std::string& back, int times) {
      const auto start = cells();
      for (int i = 0; i < times; ++i) s->Send(there);
      ASSERT_TRUE(s->WaitUntil([&] { return cells() != start; })) << s->ScreenText();
      for (int i = 0; i < times; ++i) s->Send(back);
      EXPECT_TRUE(s->WaitUntil([&] { return cells() == start; })) << s->ScreenText();
    };
    s->Send("\x1bOP");
    ASSERT_TRUE(s->WaitForText("ref0 ", 5000)) << s->ScreenText();
    s->Pump(300);
    andBack(down, up, 9);
    s->Send(end);
    ASSERT_TRUE(s->WaitForText(last + " ", 5000)) << s->ScreenText();
    s->Pump(300);
    andBack(up, down, 7);
    s->Send("\x1b");
    s->Pump(100);
    s->Send(
        "\x1b"
        "c");
    ASSERT_TRUE(s->WaitForExit(10000));
    EXPECT_EQ(s->ExitCode(), 0);
  }
}

}  // namespace
