// The installer of Sorelt 3.0.
#include "installer/setup_app.h"

int main() {
  TSetupApp app;
  app.Run();
  app.Done();
  return 0;
}
