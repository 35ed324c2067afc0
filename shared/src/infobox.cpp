/*
 * Shows the About and Warranty texts in a dialog of a given size, with one OK button that ends it.
 */
#include "shared/infobox.h"

#include <memory>

#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

const std::string_view AboutText =
    "\r\x03Sorelt 3.0\r\r\x03"
    "Always Serving The Lord\x13\r";

const std::string_view WarrantyText =
    "\r\r"
    " The program is given as is without warranty of anykind,\r"
    " either expressed or implied. The whole risk as to the\r"
    " quality and performance of the program is yours.\r"
    " Should it prove faulty, you bear the cost of all \r"
    " servicing, repair or correction.\r";

void ShowInfoBox(std::string_view title, std::string_view text, const TRect& r) {
  const int w = r.b.x - r.a.x;
  const int h = r.b.y - r.a.y;
  auto d = std::make_unique<TDialog>(r, title);
  d->Options |= ofCentered;
  d->Flags = 0;
  // The text stops above the button. For the 45 by 16 About box it fills rows 1 to 11, the button
  // rows 13 and 14, and mid is 22, so the button spans columns 16 to 27.
  d->Insert(std::make_unique<TStaticText>(TRect(1, 1, w - 1, h - 4), text));
  int mid = (w - 1) / 2;
  d->Insert(std::make_unique<TButton>(TRect(mid - 6, h - 3, mid + 6, h - 1), "O~K", cmOK, bfDefault));
  // When memory is low the box is silently left out.
  if (!LowMemory()) Desktop->ExecView(d.get());
}

void ShowAbout() { ShowInfoBox("About", AboutText, TRect(0, 0, 45, 16)); }

void ShowWarranty() { ShowInfoBox("<< WARRANTY >>", WarrantyText, TRect(0, 0, 60, 12)); }
