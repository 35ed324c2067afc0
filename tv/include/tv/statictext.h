#pragma once
// TStaticText: text that does not change. Character 13 ends a line (an LF right after
// it is skipped), a line that begins with character 3 is centred, long lines wrap at
// the last blank that fits; what does not fit in the rows is not shown.
#include <string>
#include "tv/view.h"

class TStaticText : public TView {
 public:
  TStaticText(const TRect& bounds, std::string_view text);
  void Draw() override;
  TPalette* GetPalette() override;
  // The text to draw.
  virtual void GetText(std::string& s);

  std::string Text;
};
