/*
 * Builds the installation dialog, loads the defaults, runs it modally and reads the fields back
 * into the caller's record.
 */
#include "installer/install_dialog.h"

#include <memory>

#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/inputline.h"
#include "tv/label.h"

std::uint16_t ExecInstallDialog(TInstallData& data) {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 35, 11), " <> Installation Menu <> ");
  d->Options |= ofCentered;
  d->Flags = 0;
  // The order of insertion is the order of the record's fields and of Tab.
  d->Insert(std::make_unique<TButton>(TRect(3, 8, 13, 10), "O~K", cmOK, bfDefault));
  d->Insert(std::make_unique<TButton>(TRect(21, 8, 31, 10), "C~ancel", cmCancel, bfNormal));
  auto* drive = d->Insert(std::make_unique<TInputLine>(TRect(10, 3, 13, 4), 1));
  d->Insert(std::make_unique<TLabel>(TRect(1, 3, 10, 4), " Drive: ", drive));
  // The limit of 100 keeps the exchanged bytes within Directory, which has room for 255
  // characters.
  auto* directory = d->Insert(std::make_unique<TInputLine>(TRect(14, 5, 24, 6), 100));
  d->Insert(std::make_unique<TLabel>(TRect(1, 5, 14, 6), " Directory: ", directory));

  data.Drive.Assign("C");
  data.Directory.Assign("SORELT30");
  d->SetData(&data);
  drive->Select();

  std::uint16_t result = cmCancel;
  if (!LowMemory()) result = Desktop->ExecView(d.get());
  // This happens after Cancel too, so the caller must look at the result before using the record.
  d->GetData(&data);
  return result;
}
