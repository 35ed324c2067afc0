/*
 * A window that turns Esc into cmCancel and Enter into the default broadcast, and ends a modal run
 * on one of four answer commands. A key therefore takes two rounds: its replacement event is put
 * back first and acted on later.
 */
#include "tv/dialog.h"

namespace {
// A dialog palette maps its 32 entries onto a block of the application palette.
TPalette DialogPalette(int first) {
  TPalette p;
  p[0] = 32;
  // With first = 32, entry 1 maps to 32 and entry 32 to 63. Entry 0 is not a colour but the number
  // of entries.
  for (int i = 1; i <= 32; ++i) p[i] = static_cast<std::uint8_t>(first + i - 1);
  return p;
}
}  // namespace

TDialog::TDialog(const TRect& bounds, std::string_view title) : TWindow(bounds, title, wnNoNumber) {
  GrowMode = 0;
  Flags = wfMove | wfClose;
  Palette = dpGrayDialog;
}

TPalette* TDialog::GetPalette() {
  static TPalette blue = DialogPalette(64);
  static TPalette cyan = DialogPalette(96);
  static TPalette gray = DialogPalette(32);
  switch (Palette) {
    case dpBlueDialog: return &blue;
    case dpCyanDialog: return &cyan;
    default: return &gray;
  }
}

void TDialog::HandleEvent(TEvent& event) {
  TWindow::HandleEvent(event);
  switch (event.What) {
    case evKeyDown:
      // Put back as events so that they travel the normal way on the next round.
      if (event.KeyDown.KeyCode == kbEsc) {
        event.What = evCommand;
        event.Message.Command = cmCancel;
        event.Message.InfoPtr = nullptr;
        // The event is rewritten in place, so it must be put back before ClearEvent empties it.
        PutEvent(event);
        ClearEvent(event);
      } else if (event.KeyDown.KeyCode == kbEnter) {
        event.What = evBroadcast;
        event.Message.Command = cmDefault;
        event.Message.InfoPtr = nullptr;
        PutEvent(event);
        ClearEvent(event);
      }
      break;
    case evCommand:
      switch (event.Message.Command) {
        case cmOK:
        case cmCancel:
        case cmYes:
        case cmNo:
          // Outside a modal run the command is left uncleared.
          if (State & sfModal) {
            EndModal(event.Message.Command);
            ClearEvent(event);
          }
          break;
        default: break;
      }
      break;
    default: break;
  }
}

bool TDialog::Valid(ushort command) {
  // Cancelling skips the group's check, so input that fails it cannot keep the dialog open.
  if (command == cmCancel) return true;
  return TGroup::Valid(command);
}
