#include "shared/banner.h"

#include <algorithm>

const std::string_view BannerText =
    "Sorelt 3.0  Thy word is a lamp unto my feet, and a light unto my path.  ";

TBannerBackground::TBannerBackground(const TRect& bounds, std::string_view text)
    : TBackground(bounds, ' '), Text(text.substr(0, 80)) {}

void TBannerBackground::Draw() {
  const int w = Size.x;
  const int h = Size.y;
  if (w <= 0 || h <= 0) return;
  const uchar c = static_cast<uchar>(GetColor(1));
  const auto len = static_cast<std::size_t>(Text.size());
  // Row r shows the banner from its character (r mod L) + 1 on, so each row is the row
  // above moved one column to the left: all rows are windows on one strip, row r from
  // its cell r. Rows go on cyclically past column 80 on wider screens, so that the
  // desktop does not look cut off. A row that views in front cover is cut away whole
  // before any of its cells is looked at.
  const auto cells = static_cast<std::size_t>(w) + static_cast<std::size_t>(h);
  Strip.resize(cells);
  for (std::size_t i = 0; i < cells; ++i)
    Strip[i] = i < len   ? MakeCell(static_cast<uchar>(Text[i]), c)
               : len > 0 ? Strip[i - len]
                         : MakeCell(' ', c);
  WriteRows(0, 0, w, h - 1, Strip.data(), 1);
  // The colour strip: 17 groups of shades in attributes 4, 1, 2 ... 16, then blanks.
  static constexpr uchar Shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};
  TDrawBuffer b;
  for (int x = 0; x < std::min(w, 85); ++x) {
    const int g = x / 5;
    b[x] = MakeCell(Shades[x % 5], static_cast<uchar>(g == 0 ? 4 : g));
  }
  if (w > 85) b.MoveChar(85, ' ', 0x70, w - 85);
  WriteBuf(0, h - 1, w, 1, b);
}

TBannerDesktop::TBannerDesktop(const TRect& bounds) : TDesktop(bounds) {}

std::unique_ptr<TBackground> TBannerDesktop::InitBackground(const TRect& r) {
  return std::make_unique<TBannerBackground>(r, BannerText);
}

void TBannerApp::InitDesktop() { SetDesktop(std::make_unique<TBannerDesktop>(GetExtent())); }
