/*
 * A framed, titled group whose look and mouse icons are left to its TFrame. The frame asks it for
 * GetTitle, Flags and SizeLimits when drawing, and answers clicks by posting cmClose or cmZoom
 * with the window as InfoPtr.
 */
#pragma once
#include <memory>
#include <string>
#include "tv/group.h"

class TFrame;
class TScrollBar;

// Window flags.
constexpr uchar wfMove = 0x01;
constexpr uchar wfGrow = 0x02;
constexpr uchar wfClose = 0x04;
constexpr uchar wfZoom = 0x08;

// Window palettes.
constexpr int wpBlueWindow = 0;
constexpr int wpCyanWindow = 1;
constexpr int wpGrayWindow = 2;

constexpr short wnNoNumber = 0;

class TWindow : public TGroup {
 public:
  TWindow(const TRect& bounds, std::string_view title, short number);
  TPalette* GetPalette() override;
  virtual std::string GetTitle(int maxSize);
  void HandleEvent(TEvent& event) override;
  void SetState(ushort state, bool enable) override;
  void SizeLimits(TPoint& min, TPoint& max) override;
  virtual void Close();
  virtual void Zoom();
  virtual std::unique_ptr<TFrame> InitFrame(const TRect& r);
  // A scroll bar along the right (sbVertical) or bottom edge, inserted into the window.
  TScrollBar* StandardScrollBar(ushort options);

  uchar Flags = wfMove | wfGrow | wfClose | wfZoom;
  TRect ZoomRect;
  short Number = wnNoNumber;
  // TDialog keeps its own dp values here and reads them in its GetPalette override.
  int Palette = wpBlueWindow;
  TFrame* Frame = nullptr;
  std::string Title;
};
