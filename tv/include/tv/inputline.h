#pragma once
// TInputLine: a one-line text editor with a maximum length.
#include <string>
#include "tv/view.h"

class TInputLine : public TView {
 public:
  TInputLine(const TRect& bounds, int maxLen);
  std::size_t DataSize() override;  // MaxLen + 1
  void Draw() override;
  // Record layout: byte 0 is the length, then that many characters (up to MaxLen).
  void GetData(void* rec) override;
  void SetData(const void* rec) override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // Selects the whole text (enable) or nothing, with the cursor at the end.
  void SelectAll(bool enable);
  void SetState(ushort state, bool enable) override;
  bool Valid(ushort command) override;

  std::string Data;
  int MaxLen;
  int CurPos = 0;
  int FirstPos = 0;
  int SelStart = 0;
  int SelEnd = 0;

 private:
  bool CanScroll(int delta);
  int MouseDelta(TEvent& event);
  int MousePos(TEvent& event);
  void DeleteSelect();
  void AdjustSelectBlock(int anchor);
  void ClampPositions();
  void HandleMouse(TEvent& event, bool wasSelected);
  void ScrollByMouse(TEvent& event, int delta);
  void SelectByMouse(TEvent& event);
  void HandleKey(TEvent& event);
  // Each true when it took the key.
  bool MoveCursor(ushort key);
  bool EditText(ushort key, uchar ch);
};
