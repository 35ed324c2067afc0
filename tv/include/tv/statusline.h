#pragma once
#include <string>
#include <vector>
#include "tv/view.h"

struct TStatusItem {
  std::string Text;  // with "~" around the hot letter; empty = a key only, not shown
  ushort KeyCode = kbNoKey;
  ushort Command = 0;
};

struct TStatusDef {
  ushort Min = 0;
  ushort Max = 0xFFFF;
  std::vector<TStatusItem> Items;
};

class TStatusLine : public TView {
 public:
  TStatusLine(const TRect& bounds, std::vector<TStatusDef> defs);
  void Draw() override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  virtual std::string Hint(ushort helpCtx);
  // Picks the definition for the help context of the top view.
  void Update();

  std::vector<TStatusDef> Defs;
  const std::vector<TStatusItem>* Items = nullptr;

 private:
  void DrawSelect(const TStatusItem* selected);
  void FindItems();
  const TStatusItem* ItemMouseIsIn(TPoint mouse);
  ushort CurHelpCtx = 0xFFFF;
};
