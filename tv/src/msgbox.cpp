/*
 * Builds a modal dialog from a message and a set of option bits, runs it on the desktop and
 * returns the command that closed it. The low two bits pick the title, and the four bits from
 * 0x0100 up pick the buttons.
 */
#include "tv/msgbox.h"

#include <memory>
#include <vector>

#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/statictext.h"

namespace {
constexpr const char* Titles[4] = {"Warning", "Error", "Information", "Confirm"};
constexpr const char* ButtonNames[4] = {"~Y~es", "~N~o", "O~K~", "Cancel"};
constexpr ushort Commands[4] = {cmYes, cmNo, cmOK, cmCancel};
constexpr int ButtonWidth = 10;
constexpr int ButtonGap = 2;
}  // namespace

ushort MessageBoxRect(const TRect& r, std::string_view msg, ushort options) {
  // If the box cannot be shown, the caller gets the same answer as from Cancel.
  if (LowMemory() || !Desktop) return cmCancel;
  auto dialog = std::make_unique<TDialog>(r, Titles[options & 0x3]);
  TPoint size = dialog->Size;
  // A box placed in the middle of the desktop stays there when the screen changes.
  if (r.a.x == (Desktop->Size.x - size.x) / 2 && r.a.y == (Desktop->Size.y - size.y) / 2)
    dialog->Options |= ofCentered;
  dialog->Insert(std::make_unique<TStaticText>(TRect(3, 2, size.x - 2, size.y - 3), msg));

  std::vector<int> chosen;
  for (int i = 0; i < 4; ++i)
    if (options & (0x0100 << i)) chosen.push_back(i);
  // The last button needs no gap: two buttons take 2 * 12 - 2 = 22 cells and start at x 9 in a box
  // 40 wide.
  int rowWidth = static_cast<int>(chosen.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
  int x = (size.x - rowWidth) / 2;
  for (int i : chosen) {
    dialog->Insert(std::make_unique<TButton>(TRect(x, size.y - 3, x + ButtonWidth, size.y - 1),
                                             ButtonNames[i], Commands[i], bfNormal));
    x += ButtonWidth + ButtonGap;
  }
  // The last button inserted is current; moving on in insertion order wraps to the first.
  dialog->SelectNext(false);
  return Desktop->ExecView(dialog.get());
}

ushort MessageBox(std::string_view msg, ushort options) {
  TRect r(0, 0, 40, 9);
  // On a desktop of 80 by 23 the box moves to (20, 7), which MessageBoxRect recognises as the
  // centre.
  if (Desktop) r.Move((Desktop->Size.x - r.b.x) / 2, (Desktop->Size.y - r.b.y) / 2);
  return MessageBoxRect(r, msg, options);
}
