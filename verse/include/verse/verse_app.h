#pragma once
// The verse display program's application: banner desktop, menu bar, a small status
// line, a clock on the menu bar row and the verse window.
#include <string>

#include "shared/banner.h"
#include "tv/clock.h"
#include "verse/program_start.h"
#include "verse/verse_window.h"

// True while a help request is being served, so that F1 meanwhile does nothing.
extern bool HelpActive;

class TVerseApp : public TBannerApp {
 public:
  // Builds the whole screen inside ProgramDirectory, where the palette, settings and
  // verse files are read, and returns to the directory current at entry.
  TVerseApp();

  void GetEvent(TEvent& event) override;
  TPalette* GetPalette() override;
  void HandleEvent(TEvent& event) override;
  void Idle() override;
  void InitMenuBar() override;
  void InitStatusLine() override;
  // A resized screen lays the status line, the clock and the verse window out again.
  void ChangeBounds(const TRect& bounds) override;

  void InsertVerseWindow();
  // The colour customisation (cmColor).
  void Customize();

  // Where the views stand on a screen of the given size; each lies inside the screen.
  static TRect StatusLineBounds(TPoint screen);
  static TRect ClockBounds(TPoint screen);
  static TRect VerseWindowBounds(TPoint screen);

  // The verse if the screen never showed all of it (VerseShownWhole), for main to
  // write once the terminal is given back; empty otherwise. Asked before Done.
  std::string UnseenVerse() const;

  TClockView* Clock = nullptr;
  TVerseWindow* VerseWindow = nullptr;

 protected:
  // The verse's position moves on once the first frame with the verse is out.
  void FrameShown() override;
};
