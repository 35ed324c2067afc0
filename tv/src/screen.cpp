#include "tv/screen.h"

#include "tv/app.h"
#include "tv/view.h"

TScreenBuffer TScreen::Buffer;
TTerminal* TScreen::Terminal = nullptr;
int TScreen::ScreenMode = apColor;
int TScreen::UpdateLock = 0;
bool TScreen::DrawDeferred = false;
int TScreen::Held = 0;

void TScreen::Flush(int waitMs) {
  if (!Terminal || UpdateLock > 0 || DrawDeferred) return;
  // The cursor belongs to the deepest focused view, when it asks for one.
  TView* v = Application;
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (!g->Current || !(g->Current->State & sfFocused)) break;
    v = g->Current;
  }
  // Hidden, it still rests on that view, where a screen reader that follows the cursor
  // should read: at the view's cursor, else on its first cell.
  bool shown = false;
  TPoint at{-1, -1};
  if (v && v != Application && v->Exposed()) {
    const TRect extent = v->GetExtent();
    const bool inside = extent.Contains(v->Cursor);
    const TPoint local = inside ? v->Cursor : TPoint{0, 0};
    if (extent.Contains(local)) {
      at = v->MakeGlobal(local);
      if (at.x < 0 || at.y < 0 || at.x >= Buffer.Width || at.y >= Buffer.Height) at = {-1, -1};
      else shown = inside && (v->State & sfCursorVis);
    }
  }
  Terminal->SetCursor(at.x, at.y, shown);
  if (waitMs < 0) Terminal->Flush(Buffer);
  else Terminal->FlushWithin(Buffer, waitMs);
  Buffer.ClearDamage();
}

void TScreen::FinishFrame() {
  if (Terminal) Terminal->FinishFrame();
}

void TScreen::Update() {
  if (Held <= 0) Flush();
}
