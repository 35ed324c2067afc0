#pragma once
// The test application with the programs' banner desktop, ready to run.
#include "shared/banner.h"

class TBannerTestApp : public TBannerApp {
 public:
  TBannerTestApp() { InitApplication(); }
};
