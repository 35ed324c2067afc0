// The About and Warranty boxes of both programs: their layout, and how they close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/banner.h"
#include "shared/infobox.h"
#include "support/app_fixture.h"
#include "support/banner_app.h"
#include "tv/desktop.h"
#include "tv/memory_terminal.h"

namespace {

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') lines.emplace_back();
    else lines.back().push_back(c);
  }
  return lines;
}

class InfoBoxTexts : public TScreenTest {};

TEST_F(InfoBoxTexts, WarrantyFillsItsSevenRowsWithLinesThatFit) {
  const std::vector<std::string> lines = Lines(WarrantyText);
  ASSERT_EQ(lines.size(), 8u);  // two empty lines, five lines, nothing after the last break
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[7], "");
  for (int i = 2; i < 7; ++i) {
    EXPECT_EQ(lines[i][0], ' ') << i;
    EXPECT_LE(lines[i].size(), 56u) << i;
  }
  EXPECT_EQ(lines[2].size(), 56u);
  EXPECT_EQ(lines[5].back(), ' ');
  EXPECT_NE(std::string(WarrantyText).find(" anykind"), std::string::npos);
  EXPECT_LE(WarrantyText.size(), 255u);
  EXPECT_EQ(AboutText,
            "\r\x03Sorelt 3.0\r\r\x03"
            "Always Serving The Lord\x13\r");
}

// A gray box: frame white on light grey, text black on light grey.
void ExpectFrame(TMemoryTerminal* t, int x0, int y0, int w, int h, std::string_view title) {
  EXPECT_EQ(t->Char(x0, y0), 0xC9);
  EXPECT_EQ(t->Char(x0 + w - 1, y0), 0xBB);
  EXPECT_EQ(t->Char(x0, y0 + h - 1), 0xC8);
  EXPECT_EQ(t->Char(x0 + w - 1, y0 + h - 1), 0xBC);
  EXPECT_EQ(t->Attr(x0, y0), 0x7F);
  EXPECT_EQ(t->Text(x0 + 1, y0, 4), "\xCD\xCD\xCD\xCD");  // no close icon
  const int l = static_cast<int>(title.size());
  std::string framed = " ";
  framed += title;
  framed += ' ';
  EXPECT_EQ(t->Text(x0 + (w - l) / 2 - 1, y0, l + 2), framed);
}

class InfoBoxes : public TScreenTest {};

TEST_F(InfoBoxes, AboutLayoutOn80x25) {
  TMemoryTerminal* t = Install(80, 25);
  TBannerTestApp app;
  bool seen = false;
  t->PushAction([&] {
    ExpectFrame(t, 17, 4, 45, 16, "About");
    // Text area: columns 18 to 60, rows 5 to 15.
    EXPECT_EQ(t->Text(18, 5, 43), std::string(43, ' '));
    EXPECT_EQ(t->Text(18, 6, 43), std::string(16, ' ') + "Sorelt 3.0" + std::string(17, ' '));
    EXPECT_EQ(t->Text(18, 7, 43), std::string(43, ' '));
    EXPECT_EQ(t->Text(27, 8, 24), "Always Serving The Lord\x13");
    EXPECT_EQ(t->Text(18, 8, 9), std::string(9, ' '));
    for (int y = 9; y <= 15; ++y) EXPECT_EQ(t->Text(18, y, 43), std::string(43, ' ')) << y;
    EXPECT_EQ(t->Attr(30, 6), 0x70);
    // The button on columns 16 to 27, rows 13 and 14 of the box.
    EXPECT_EQ(t->Text(38, 17, 2), "OK");
    EXPECT_EQ(t->Char(44, 17), 0xDC);  // its shadow at the right
    EXPECT_EQ(t->Char(45, 17), ' ');
    EXPECT_EQ(t->Char(35, 18), 0xDF);
    seen = true;
  });
  t->PushKey(kbEsc);
  ShowAbout();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(t->ScriptEmpty());
}

TEST_F(InfoBoxes, WarrantyLayoutOn80x25) {
  TMemoryTerminal* t = Install(80, 25);
  TBannerTestApp app;
  const std::vector<std::string> lines = Lines(WarrantyText);
  bool seen = false;
  t->PushAction([&] {
    ExpectFrame(t, 10, 6, 60, 12, "<< WARRANTY >>");
    // Text area: columns 11 to 68, rows 7 to 13, filled exactly.
    EXPECT_EQ(t->Text(11, 7, 58), std::string(58, ' '));
    EXPECT_EQ(t->Text(11, 8, 58), std::string(58, ' '));
    for (int i = 0; i < 5; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i + 2)];
      EXPECT_EQ(t->Text(11, 9 + i, static_cast<int>(line.size())), line) << i;
    }
    EXPECT_EQ(t->Text(11, 14, 58), std::string(58, ' '));
    // The button on columns 23 to 34, rows 9 and 10 of the box.
    EXPECT_EQ(t->Text(38, 15, 2), "OK");
    EXPECT_EQ(t->Char(44, 15), 0xDC);
    seen = true;
  });
  t->PushKey(kbEsc);
  ShowWarranty();
  EXPECT_TRUE(seen);
  EXPECT_TRUE(t->ScriptEmpty());
}

TEST_F(InfoBoxes, EscEnterTheButtonAndItsLetterCloseThemButNotTheFrame) {
  const struct {
    const char* Name;
    void (*Show)();
    std::function<void(TMemoryTerminal*)> Close;
  } cases[] = {
      {"About, Esc", ShowAbout, [](TMemoryTerminal* t) { t->PushKey(kbEsc); }},
      {"Warranty, Esc", ShowWarranty, [](TMemoryTerminal* t) { t->PushKey(kbEsc); }},
      {"About, Enter", ShowAbout, [](TMemoryTerminal* t) { t->PushKey(kbEnter); }},
      {"About, K", ShowAbout, [](TMemoryTerminal* t) { t->PushKey('k'); }},
      {"Warranty, click on OK", ShowWarranty, [](TMemoryTerminal* t) { t->PushClick(38, 15); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryTerminal* t = Install(80, 25);
    TBannerTestApp app;
    // A drag on the frame does not move the box.
    t->PushMouse(evMouseDown, 20, 6, mbLeftButton);
    t->PushMouse(evMouseMove, 5, 2, mbLeftButton);
    t->PushMouse(evMouseUp, 5, 2, mbLeftButton);
    t->PushAction([&] { EXPECT_TRUE(t->Find("OK")); });
    c.Close(t);
    c.Show();
    EXPECT_TRUE(t->ScriptEmpty());
    EXPECT_FALSE(t->Find("OK"));
  }
}

TEST_F(InfoBoxes, NotShownWhenMemoryIsLow) {
  TMemoryTerminal* t = Install(80, 25);
  TBannerTestApp app;
  SetLowMemory(true);
  ShowAbout();
  ShowWarranty();
  SetLowMemory(false);
  EXPECT_EQ(t->Flushes, 0);  // nothing asked for input, nothing drawn
}

}  // namespace
