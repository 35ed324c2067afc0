// The installer of Sorelt 3.0.
#include "dos/drives.h"
#include "dos/hostlimits.h"
#include "installer/setup_app.h"

int main() {
  dos::CheckHostLimits();
  dos::LoadDriveTable();
  TSetupApp app;
  app.Run();
  app.Done();
  return 0;
}
