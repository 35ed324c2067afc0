#pragma once
// The installer's application: banner desktop, menu bar, status line, its own
// red-dialog palette, and the commands About, Warranty and Install.
#include "shared/banner.h"

class TSetupApp : public TBannerApp {
 public:
  // Builds the screen and greets the user with the About box; returns once it is closed.
  TSetupApp();

  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  void InitMenuBar() override;
  void InitStatusLine() override;

  // One installation: dialog, checks, directory, copies, start-up file, completion.
  void Install();
};
