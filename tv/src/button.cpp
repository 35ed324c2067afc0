/*
 * A push button that turns a click, a hot key, a space or the default broadcast into its command.
 * HandleEvent recognises the trigger and calls Press, which either puts a command event or
 * broadcasts at once; DrawState paints the raised or pressed look. Buttons under one owner share
 * the role of default through cmGrabDefault and cmReleaseDefault: a focused button takes it from
 * the one with bfDefault and gives it back when the focus leaves.
 */
#include "tv/button.h"

#include <cctype>

#include "control_marks.h"
#include "tv/group.h"

namespace {
// The shadow's right edge (top row, further rows) and its bottom line.
constexpr uchar ShadowChars[3] = {0xDC, 0xDB, 0xDF};
}  // namespace

TButton::TButton(const TRect& bounds, std::string_view title, ushort command, ushort flags)
    : TView(bounds),
      Title(title),
      Command(command),
      Flags(static_cast<uchar>(flags)),
      AmDefault((flags & bfDefault) != 0) {
  Options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
  EventMask |= evBroadcast;
  if (!CommandEnabled(command)) State |= sfDisabled;
}

TPalette* TButton::GetPalette() {
  static TPalette p(std::string_view("\x0A\x0B\x0C\x0D\x0E\x0E\x0E\x0F", 8));
  return &p;
}

void TButton::Draw() { DrawState(false); }

void TButton::DrawState(bool down) {
  ushort cButton;
  if (State & sfDisabled) {
    cButton = GetColor(0x0404);
  } else {
    // Low byte is the text colour, high byte the hot letter's: 0x0501 maps entry 1 for the face
    // and entry 5 for the letter between tildes. The disabled pair 0x0404 makes both alike.
    cButton = GetColor(0x0501);
    if (State & sfActive) {
      if (State & sfSelected) cButton = GetColor(0x0703);
      else if (AmDefault) cButton = GetColor(0x0602);
    }
  }
  uchar cShadow = static_cast<uchar>(GetColor(8));
  uchar face = static_cast<uchar>(cButton & 0xFF);
  int width = std::min(Size.x, MaxViewWidth);
  int s = width - 1;
  int titleRow = Size.y / 2 - 1;
  uchar ch = ' ';
  TDrawBuffer b;
  for (int y = 0; y <= Size.y - 2; ++y) {
    b.MoveChar(0, ' ', face, width);
    b.PutAttribute(0, cShadow);
    int i;
    if (down) {
      b.PutAttribute(1, cShadow);
      ch = ' ';
      i = 2;
    } else {
      b.PutAttribute(s, cShadow);
      if (ShowMarkers) {
        ch = ' ';
      } else {
        b.PutChar(s, ShadowChars[y == 0 ? 0 : 1]);
        ch = ShadowChars[2];
      }
      i = 1;
    }
    if (y == titleRow && !Title.empty()) {
      int l = 1;
      // Centred over the face: width 10 gives s = 9, so a two-letter title gets l = (9 - 2 - 1) /
      // 2 = 3 and starts at column 4, or at 5 when pressed because i is then 2.
      if (!(Flags & bfLeftJust)) l = std::max(1, (s - CStrLen(Title) - 1) / 2);
      b.MoveCStr(i + l, Title, cButton);
      if (ShowMarkers && !down) {
        int scOff = (State & sfSelected) ? 0 : AmDefault ? 2 : 4;
        b.PutChar(0, SpecialChars[scOff]);
        b.PutChar(s, SpecialChars[scOff + 1]);
      }
    }
    WriteLine(0, y, width, 1, b);
  }
  b.MoveChar(0, ' ', cShadow, 2);
  // ch still holds what the face rows chose: the shadow character when raised, a blank when
  // pressed or with markers.
  b.MoveChar(2, ch, cShadow, s - 1);
  WriteLine(0, Size.y - 1, width, 1, b);
}

void TButton::HandleEvent(TEvent& event) {
  // The shadow does not answer the mouse.
  TRect clickRect = GetExtent();
  clickRect.a.x++;
  clickRect.b.x--;
  clickRect.b.y--;
  // Cleared before the base class is called, so a press on the shadow does not reach it as a
  // click.
  if (event.What == evMouseDown && !clickRect.Contains(MakeLocal(event.Mouse.Where))) ClearEvent(event);
  if (Flags & bfGrabFocus) TView::HandleEvent(event);

  char c = HotKey(Title);
  switch (event.What) {
    case evMouseDown:
      if (!(State & sfDisabled)) {
        // While the button is held the area reaches one column further right, as the pressed face
        // is drawn shifted by one.
        clickRect.b.x++;
        bool down = false;
        do {
          TPoint mouse = MakeLocal(event.Mouse.Where);
          if (down != clickRect.Contains(mouse)) {
            down = !down;
            DrawState(down);
          }
        } while (MouseEvent(event, evMouseMove));
        // The release itself decides: a press dragged off and let go outside does nothing.
        if (down && !clickRect.Contains(MakeLocal(event.Mouse.Where))) {
          down = false;
          DrawState(false);
        }
        if (down) {
          Press();
          DrawState(false);
        }
      }
      ClearEvent(event);
      break;
    case evKeyDown: {
      ushort key = event.KeyDown.KeyCode;
      uchar ch = event.KeyDown.CharCode();
      bool hot = c != 0 && key == GetAltCode(c);
      // A bare letter counts only in the owner's post-process phase, while Alt with the letter
      // works in any phase.
      bool plain = c != 0 && Owner && Owner->Phase == TPhase::phPostProcess &&
                   std::toupper(ch) == static_cast<unsigned char>(c);
      bool space = (State & sfFocused) && ch == ' ';
      if (hot || plain || space) {
        Press();
        ClearEvent(event);
      }
      break;
    }
    case evBroadcast:
      switch (event.Message.Command) {
        case cmDefault:
          if (AmDefault && !(State & sfDisabled)) {
            Press();
            ClearEvent(event);
          }
          break;
        case cmGrabDefault:
        case cmReleaseDefault:
          if (Flags & bfDefault) {
            AmDefault = event.Message.Command == cmReleaseDefault;
            DrawView();
          }
          break;
        case cmCommandSetChanged: {
          bool disabled = !CommandEnabled(Command);
          if (disabled != ((State & sfDisabled) != 0)) {
            // SetState repaints only for sfSelected, sfActive and sfFocused, so a change of
            // sfDisabled needs the DrawView that follows.
            SetState(sfDisabled, disabled);
            DrawView();
          }
          break;
        }
        default: break;
      }
      break;
    default: break;
  }
}

void TButton::MakeDefault(bool enable) {
  // The bfDefault button does not grab; it answers the other buttons' broadcasts instead.
  if (Flags & bfDefault) return;
  Message(Owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
  AmDefault = enable;
  DrawView();
}

void TButton::Press() {
  Message(Owner, evBroadcast, cmRecordHistory, nullptr);
  if (Flags & bfBroadcast) {
    Message(Owner, evBroadcast, Command, this);
  } else {
    TEvent e;
    e.What = evCommand;
    e.Message.Command = Command;
    e.Message.InfoPtr = this;
    PutEvent(e);
  }
}

void TButton::SetState(ushort state, bool enable) {
  TView::SetState(state, enable);
  if (state & (sfSelected | sfActive)) DrawView();
  if (state & sfFocused) MakeDefault(enable);
}
