#pragma once
// The desktop both programs share: a banner line repeated in diagonals over the whole
// screen, with a strip of colour blocks on the bottom row.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tv/app.h"
#include "tv/background.h"
#include "tv/desktop.h"

// The banner, one line of 1 to 80 characters.
extern const std::string_view BannerText;

class TBannerBackground : public TBackground {
 public:
  TBannerBackground(const TRect& bounds, std::string_view text);
  void Draw() override;
  std::string Text;  // at most 80 characters

 private:
  std::vector<TCell> Strip;  // the banner rows' cells, kept between draws for its room
};

class TBannerDesktop : public TDesktop {
 public:
  explicit TBannerDesktop(const TRect& bounds);
  std::unique_ptr<TBackground> InitBackground(const TRect& r) override;
};

// The application base of both programs: its desktop covers the whole screen, menu
// bar and status line rows included.
class TBannerApp : public TApplication {
 public:
  void InitDesktop() override;
};
