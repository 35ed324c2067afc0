/*
 * Sends the shared cell buffer and the cursor to the terminal, then clears the damage marks so
 * that the next frame starts from what was just sent. Update does this only while Held is not
 * positive; Flush itself does nothing without a terminal, under a lock or while drawing is
 * deferred.
 */
#include "tv/screen.h"

#include "tv/app.h"
#include "tv/view.h"

TScreenBuffer TScreen::Buffer;
TTerminal* TScreen::Terminal = nullptr;
int TScreen::ScreenMode = apColor;
int TScreen::UpdateLock = 0;
bool TScreen::DrawDeferred = false;
int TScreen::Held = 0;

void TScreen::Flush() {
  if (!Terminal || UpdateLock > 0 || DrawDeferred) return;
  // The cursor belongs to the deepest focused view, when it asks for one.
  TView* v = Application;
  while (auto* g = dynamic_cast<TGroup*>(v)) {
    if (!g->Current || !(g->Current->State & sfFocused)) break;
    v = g->Current;
  }
  bool shown = false;
  TPoint at;
  if (v && v != Application && (v->State & sfCursorVis) && v->Exposed() &&
      v->GetExtent().Contains(v->Cursor)) {
    at = v->MakeGlobal(v->Cursor);
    shown = at.x >= 0 && at.y >= 0 && at.x < Buffer.Width && at.y < Buffer.Height;
  }
  Terminal->SetCursor(at.x, at.y, shown);
  Terminal->Flush(Buffer);
  Buffer.ClearDamage();
}

void TScreen::Update() {
  if (Held <= 0) Flush();
}
