#pragma once
// What the controls share about the marks in and beside their texts: the hot letter
// a "~" pair makes, and the markers that show a control's state on a screen without
// colours. Private to the library.
#include <string_view>
#include "tv/view.h"

// Beside a control's text while TView::ShowMarkers is set, left and right: selected,
// default, normal.
inline constexpr uchar SpecialChars[6] = {0xAF, 0xAE, 0x1A, 0x1B, ' ', ' '};

// The letter after the first "~" of a text, in upper case, or 0 when there is none.
char HotKey(std::string_view text);
