/*
 * Shows the items and hint that belong to the current help context and turns clicks and keys on
 * them into commands. Update follows the top view's context; when it changes, FindItems picks the
 * matching set before the redraw. DrawSelect and ItemMouseIsIn both give an item its text length
 * plus two cells, and they must stay in step or clicks would hit the wrong item.
 */
#include "tv/statusline.h"

#include "menu_colors.h"

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs)
    : TView(bounds), Defs(std::move(defs)) {
  Options |= ofPreProcess;
  EventMask |= evBroadcast;
  GrowMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
  CurHelpCtx = 0;
  FindItems();
}

TPalette* TStatusLine::GetPalette() {
  static TPalette p(std::string_view("\x02\x03\x04\x05\x06\x07", 6));
  return &p;
}

// The first range that contains the context wins, so overlapping definitions depend on their
// order. Items points into Defs and is null when nothing matches; changing Defs would call for a
// new search.
void TStatusLine::FindItems() {
  Items = nullptr;
  for (const TStatusDef& d : Defs)
    if (CurHelpCtx >= d.Min && CurHelpCtx <= d.Max) {
      Items = &d.Items;
      return;
    }
}

void TStatusLine::Draw() { DrawSelect(nullptr); }

void TStatusLine::DrawSelect(const TStatusItem* selected) {
  const TMenuColors colors(*this);
  TDrawBuffer b;
  b.MoveChar(0, ' ', static_cast<uchar>(colors.Normal), Size.x);
  int i = 0;
  if (Items) {
    for (const TStatusItem& t : *Items) {
      // An item without text takes no room on the line, but its key still works in HandleEvent.
      if (t.Text.empty()) continue;
      int l = CStrLen(t.Text);
      if (i + l < Size.x) {
        ushort color = colors.Item(!CommandEnabled(t.Command), &t == selected);
        b.MoveChar(i, ' ', static_cast<uchar>(color), 1);
        b.MoveCStr(i + 1, t.Text, color);
        b.MoveChar(i + l + 1, ' ', static_cast<uchar>(color), 1);
      }
      // Advances even past an item that did not fit, which also keeps the hint from being drawn in
      // its place.
      i += l + 2;
    }
  }
  std::string hint = Hint(CurHelpCtx);
  if (!hint.empty() && i + 2 < Size.x) {
    b.MoveChar(i, 0xB3, static_cast<uchar>(colors.Normal), 1);
    i += 2;
    b.MoveStr(i, hint.substr(0, static_cast<std::size_t>(Size.x - i)), static_cast<uchar>(colors.Normal));
  }
  WriteLine(0, 0, Size.x, 1, b);
}

const TStatusItem* TStatusLine::ItemMouseIsIn(TPoint mouse) {
  if (mouse.y != 0 || !Items) return nullptr;
  int i = 0;
  for (const TStatusItem& t : *Items) {
    if (t.Text.empty()) continue;
    int k = i + CStrLen(t.Text) + 2;
    // The lower bound matters for the first item only, where mouse.x may be negative.
    if (mouse.x < k) return mouse.x >= i ? &t : nullptr;
    i = k;
  }
  return nullptr;
}

void TStatusLine::HandleEvent(TEvent& event) {
  TView::HandleEvent(event);
  switch (event.What) {
    case evMouseDown: {
      const TStatusItem* t = nullptr;
      do {
        TPoint mouse = MakeLocal(event.Mouse.Where);
        const TStatusItem* now = GetExtent().Contains(mouse) ? ItemMouseIsIn(mouse) : nullptr;
        // Redraws only when the pointer reaches another item or leaves them all.
        if (now != t) {
          t = now;
          DrawSelect(t);
        }
      } while (MouseEvent(event, evMouseMove));
      // The item under the pointer at release counts. A disabled one is highlighted during the
      // drag but sends no command.
      if (t && CommandEnabled(t->Command)) {
        TEvent e;
        e.What = evCommand;
        e.Message.Command = t->Command;
        e.Message.InfoPtr = nullptr;
        PutEvent(e);
      }
      ClearEvent(event);
      DrawView();
      break;
    }
    case evKeyDown:
      if (Items) {
        for (const TStatusItem& t : *Items) {
          if (event.KeyDown.KeyCode == t.KeyCode && CommandEnabled(t.Command)) {
            // The key event is rewritten into a command in place and not cleared, so it travels on
            // to whoever handles the command.
            event.What = evCommand;
            event.Message.Command = t.Command;
            event.Message.InfoPtr = nullptr;
            return;
          }
        }
      }
      break;
    case evBroadcast:
      if (event.Message.Command == cmCommandSetChanged) DrawView();
      break;
    default: break;
  }
}

std::string TStatusLine::Hint(ushort) { return {}; }

void TStatusLine::Update() {
  TView* p = TopView();
  ushort h = p ? p->GetHelpCtx() : hcNoContext;
  if (h != CurHelpCtx) {
    CurHelpCtx = h;
    FindItems();
    DrawView();
  }
}
