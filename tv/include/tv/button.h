#pragma once
// TButton: a pushable title with a shadow that issues a command.
#include <string>
#include "tv/view.h"

constexpr uchar bfNormal = 0x00;
constexpr uchar bfDefault = 0x01;
constexpr uchar bfLeftJust = 0x02;
constexpr uchar bfBroadcast = 0x04;
constexpr uchar bfGrabFocus = 0x08;

class TButton : public TView {
 public:
  // title has "~" around its hot letter; flags are bf* values.
  TButton(const TRect& bounds, std::string_view title, ushort command, ushort flags);
  void Draw() override;
  // Draws the button pressed (down) or up.
  void DrawState(bool down);
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  // The default button lends the default to a focused button and takes it back.
  void MakeDefault(bool enable);
  // Issues the command (as a broadcast with bfBroadcast, else as a command event).
  virtual void Press();
  void SetState(ushort state, bool enable) override;

  std::string Title;
  ushort Command;
  uchar Flags;
  bool AmDefault;
};
