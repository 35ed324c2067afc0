#pragma once
// TDialog: a window for controls, on a gray (or blue, cyan) dialog palette.
#include "tv/window.h"

// Dialog palettes (TWindow::Palette of a dialog).
constexpr int dpBlueDialog = 0;
constexpr int dpCyanDialog = 1;
constexpr int dpGrayDialog = 2;

class TDialog : public TWindow {
 public:
  // Flags are wfMove | wfClose; callers that want neither clear them.
  TDialog(const TRect& bounds, std::string_view title);
  TPalette* GetPalette() override;
  // Esc puts cmCancel, Enter puts a cmDefault broadcast; cmOK, cmCancel, cmYes and
  // cmNo end the dialog when it runs modally.
  void HandleEvent(TEvent& event) override;
  // cmCancel is always valid; otherwise every control is asked.
  bool Valid(ushort command) override;
};
