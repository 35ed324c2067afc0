#include "shared/banner.h"

const std::string_view BannerText =
    "Sorelt 3.0  Thy word is a lamp unto my feet, and a light unto my path.  ";

TBannerBackground::TBannerBackground(const TRect& bounds, std::string_view text)
    : TBackground(bounds, ' '), Text(text.substr(0, 80)) {}

void TBannerBackground::Draw() {
  const int w = Size.x;
  const int h = Size.y;
  const uchar c = static_cast<uchar>(GetColor(1));
  const int len = static_cast<int>(Text.size());
  TDrawBuffer b;
  // Row r shows the banner from its character (r mod L) + 1 on, so each row is the row
  // above moved one column to the left. Rows go on cyclically past column 80 on wider
  // screens, so that the desktop does not look cut off.
  for (int r = 0; r < h - 1; ++r) {
    for (int x = 0; x < w; ++x) {
      uchar ch = len > 0 ? static_cast<uchar>(Text[static_cast<std::size_t>((r + x) % len)]) : ' ';
      b[x] = MakeCell(ch, c);
    }
    WriteBuf(0, r, w, 1, b);
  }
  if (h < 1) return;
  // The colour strip: 17 groups of shades in attributes 4, 1, 2 ... 16, then blanks.
  static constexpr uchar Shades[5] = {0xB0, 0xB1, 0xB2, 0xB2, 0xDB};
  for (int x = 0; x < w; ++x) {
    if (x < 85) {
      int g = x / 5;
      b[x] = MakeCell(Shades[x % 5], static_cast<uchar>(g == 0 ? 4 : g));
    } else {
      b[x] = MakeCell(' ', 0x70);
    }
  }
  WriteBuf(0, h - 1, w, 1, b);
}

TBannerDesktop::TBannerDesktop(const TRect& bounds) : TDesktop(bounds) {}

std::unique_ptr<TBackground> TBannerDesktop::InitBackground(const TRect& r) {
  return std::make_unique<TBannerBackground>(r, BannerText);
}

void TBannerApp::InitDesktop() { SetDesktop(std::make_unique<TBannerDesktop>(GetExtent())); }
