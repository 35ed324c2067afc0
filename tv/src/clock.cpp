/*
 * Shows the time as HH:MM:SS. Update has to be called regularly and redraws only when the second
 * has changed; Count tells TProgram to end its waits at the next second.
 */
#include "tv/clock.h"

#include <cstdio>

#include "dos/system.h"

int TClockView::Count = 0;

TClockView::TClockView(const TRect& bounds) : TView(bounds) { ++Count; }

TClockView::~TClockView() { --Count; }

void TClockView::Draw() {
  TDrawBuffer b;
  uchar c = static_cast<uchar>(GetColor(2));
  b.MoveChar(0, ' ', c, Size.x);
  b.MoveStr(0, TimeStr, c);
  WriteLine(0, 0, Size.x, 1, b);
}

void TClockView::Update() {
  std::uint16_t h = 0, m = 0, s = 0, hund = 0;
  dos::GetTime(h, m, s, hund);
  if (s == LastSecond) return;
  LastSecond = s;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
  TimeStr = buf;
  DrawView();
}
