#pragma once
// TScrollBar: a vertical or horizontal bar with arrows, page areas and a thumb.
#include "tv/view.h"

// Options of TWindow::StandardScrollBar.
constexpr ushort sbHorizontal = 0x0000;
constexpr ushort sbVertical = 0x0001;
constexpr ushort sbHandleKeyboard = 0x0002;

// Parts of a scroll bar (ScrollStep's argument).
constexpr int sbLeftArrow = 0;
constexpr int sbRightArrow = 1;
constexpr int sbPageLeft = 2;
constexpr int sbPageRight = 3;
constexpr int sbUpArrow = 4;
constexpr int sbDownArrow = 5;
constexpr int sbPageUp = 6;
constexpr int sbPageDown = 7;
constexpr int sbIndicator = 8;

// Maps the WordStar control keys (Ctrl+S, D, E, X, A, F, G, V, R, C, H) to the cursor
// keys they stand for; other keys come back unchanged.
ushort CtrlToArrow(ushort keyCode);

class TScrollBar : public TView {
 public:
  // Vertical when the bounds are one column wide, else horizontal.
  explicit TScrollBar(const TRect& bounds);
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // Tells the owner (broadcast cmScrollBarChanged, InfoPtr this) that Value changed.
  virtual void ScrollDraw();
  // The change of Value that a part of the bar stands for.
  virtual int ScrollStep(int part);
  void SetParams(int value, int min, int max, int pgStep, int arStep);
  void SetRange(int min, int max);
  void SetStep(int pgStep, int arStep);
  void SetValue(int value);

  int Value = 0;
  int MinVal = 0;
  int MaxVal = 0;
  int PgStep = 1;
  int ArStep = 1;
  uchar Chars[5];  // first arrow, last arrow, page area, thumb, page area (wide)

 private:
  void DrawPos(int pos);
  int GetPos();
  int GetSize();
  int GetPartCode(TPoint mouse, const TRect& extent, int p, int s);
};
