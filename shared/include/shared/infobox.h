#pragma once
// The About and Warranty boxes of both programs.
#include <string_view>

#include "tv/objects.h"

// Runs a modal box with a title in its frame, a text and an OK button; the box has
// the size of r and is centred on the desktop.
void ShowInfoBox(std::string_view title, std::string_view text, const TRect& r);
void ShowAbout();
void ShowWarranty();

extern const std::string_view AboutText;
extern const std::string_view WarrantyText;
