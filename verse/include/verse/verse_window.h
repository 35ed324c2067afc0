#pragma once
// The window that shows the verse of the day. It cannot be moved, resized, closed or
// zoomed; a mouse press on it shows a short scripture text.
#include <string_view>

#include "tv/window.h"

class TVerseView;

// The text of the box that a press on the window opens.
extern const std::string_view VerseBoxText;

class TVerseWindow : public TWindow {
 public:
  // Builds the window with its view inside the frame; the view loads the verse.
  explicit TVerseWindow(const TRect& bounds);
  void HandleEvent(TEvent& event) override;
  // Keeps the view on the whole area inside the frame at every size.
  void ChangeBounds(const TRect& bounds) override;

  TVerseView* VerseView() const { return View; }

 private:
  TVerseView* View = nullptr;
};

// The box with VerseBoxText and an OK button, run modally on the desktop.
void ShowVerseBox();
