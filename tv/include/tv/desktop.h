#pragma once
#include <memory>
#include "tv/group.h"

class TBackground;

class TDesktop : public TGroup {
 public:
  explicit TDesktop(const TRect& bounds);
  // Builds the background; called once from the constructor's second phase
  // (InitDesktopViews), so that a derived desktop's own background is used.
  virtual std::unique_ptr<TBackground> InitBackground(const TRect& r);
  // Creates and inserts the background. The application calls it right after
  // constructing the desktop.
  void InitDesktopViews();
  void HandleEvent(TEvent& event) override;

  TBackground* Background = nullptr;
  static uchar DefaultBkgrnd;
};
