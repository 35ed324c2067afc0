#pragma once
// A test application whose palette maps every index to itself, so that the colour a
// view shows is the application palette index it reached: a wrong index shows.
#include <cstdint>

#include "tv/app.h"

class TIdentityPaletteApp : public TApplication {
 public:
  TIdentityPaletteApp() { InitApplication(); }
  TPalette* GetPalette() override {
    static TPalette p = [] {
      TPalette t;
      t[0] = 135;
      for (int i = 1; i <= 135; ++i) t[i] = static_cast<std::uint8_t>(i);
      return t;
    }();
    return &p;
  }
};
