#pragma once
// The view inside the verse window: it owns the verse text and paints it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/verse_record.h"
#include "tv/view.h"

// Shown on the failure panel, after "Please contact W.F.N. at :".
extern const std::string_view ContactEmail;

constexpr int VerseTextSize = VerseWindowSize;

class TVerseView : public TView {
 public:
  // Loads the verse (LoadVerse) as its last step.
  explicit TVerseView(const TRect& bounds);
  void Draw() override;
  // Fills VerseText with the next verse of "Sorelt30.dat" and moves the position in
  // "Sorelt30.ini" on, or sets LoadFailed. Expects VerseText all zero and LoadFailed
  // false.
  void LoadVerse();

  uchar TextColor = 0;  // the attribute of everything the view paints
  std::array<std::uint8_t, VerseTextSize> VerseText{};
  bool LoadFailed = false;
};
