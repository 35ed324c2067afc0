#pragma once
// The installer on the memory terminal, started as a user starts it: its About box,
// shown at once, closed with Esc. Tests of the installer's screens and of its install
// procedure derive their fixtures from it.
#include <memory>

#include "installer/setup_app.h"
#include "support/app_fixture.h"
#include "tv/event.h"
#include "tv/terminal.h"

class TSetupScreenTest : public TScreenTest {
 protected:
  void Start(int mode = apColor) {
    Install(80, 25, mode);
    Term->PushKey(kbEsc);
    App = std::make_unique<TSetupApp>();
  }
  void TearDown() override {
    if (App) App->Done();
  }
  std::unique_ptr<TSetupApp> App;
};
