/*
 * Draws a caption for another view and passes the focus to that view on a click or a hot key.
 * Focus broadcasts tell it when to change its own colours to match.
 */
#include "tv/label.h"

#include <cctype>

#include "control_marks.h"
#include "tv/group.h"

TLabel::TLabel(const TRect& bounds, std::string_view text, TView* link)
    : TStaticText(bounds, text), Link(link) {
  Options |= ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
}

TPalette* TLabel::GetPalette() {
  static TPalette p(std::string_view("\x07\x08\x09\x09", 4));
  return &p;
}

void TLabel::Draw() {
  ushort color = Light ? GetColor(0x0402) : GetColor(0x0301);
  int width = std::min(Size.x, MaxViewWidth);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uchar>(color & 0xFF), width);
  if (!Text.empty()) b.MoveCStr(1, Text, color);
  if (ShowMarkers) b.PutChar(0, SpecialChars[Light ? 0 : 4]);
  WriteLine(0, 0, width, 1, b);
}

void TLabel::HandleEvent(TEvent& event) {
  TStaticText::HandleEvent(event);
  auto focusLink = [&] {
    if (Link && (Link->Options & ofSelectable)) Link->Focus();
    ClearEvent(event);
  };
  if (event.What == evMouseDown) {
    focusLink();
  } else if (event.What == evKeyDown) {
    // The Alt form of the hot key works in either phase. The plain letter counts only after the
    // focused view has let the key pass, so typing there does not move the focus.
    char c = HotKey(Text);
    if (c != 0 && (event.KeyDown.KeyCode == GetAltCode(c) ||
                   (Owner && Owner->Phase == TPhase::phPostProcess &&
                    std::toupper(event.KeyDown.CharCode()) == static_cast<unsigned char>(c))))
      focusLink();
  } else if (event.What == evBroadcast && Link &&
             (event.Message.Command == cmReceivedFocus || event.Message.Command == cmReleasedFocus)) {
    // Other views' focus changes arrive here too, so the state is read from Link itself.
    Light = (Link->State & sfFocused) != 0;
    DrawView();
  }
}
