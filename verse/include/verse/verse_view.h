#pragma once
// The view inside the verse window: it owns the verse text and paints it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/verse_record.h"
#include "rotation/verse_rotation.h"
#include "tv/view.h"

// Shown on the failure panel, after "Please contact W.F.N. at :".
extern const std::string_view ContactEmail;

constexpr int VerseTextSize = VerseWindowSize;

// Where Draw puts the characters of a verse in a view `Width` cells wide: the first
// at column 1 of row 1, a row of Width - 1 characters broken at the right edge (in
// a word if need be), CR back to the row's start, LF one row down.
struct TVersePen {
  int Width = 0;
  int X = 0;
  int Y = 1;
  // Moves on over character c: true when c is painted, at X, Y; CR and LF only move.
  bool Advance(std::uint8_t c);
};

// Whether a view of this size shows every character of the record: none of them
// falls below its last row or past its right edge.
bool VerseShownWhole(std::string_view record, TPoint size);

class TVerseView : public TView {
 public:
  // Loads the verse (LoadVerse) as its last step.
  explicit TVerseView(const TRect& bounds);
  void Draw() override;
  // Fills VerseText with the next verse of "Sorelt30.dat" and writes the next
  // position for "Sorelt30.ini", or sets LoadFailed. Expects VerseText all zero and
  // LoadFailed false. The position moves on in CommitVerse, once the verse is shown.
  void LoadVerse();
  // The verse's step awaits CommitVerse (the folder locked meanwhile).
  bool VersePending() const { return Step != nullptr; }
  // Moves the position on, once the verse is on the screen; the settings file's box
  // when that fails, the old file then whole.
  void CommitVerse();

  // The record LoadVerse took when a drawing never showed all of it (the screen was
  // too small at every size it had), for the program to write once it has given
  // the terminal back; empty when it was shown whole, or there was none.
  std::string UnseenRecord() const;

  uchar TextColor = 0;  // the attribute of everything the view paints
  std::array<std::uint8_t, VerseTextSize> VerseText{};
  bool LoadFailed = false;
  std::string Record;       // the record's text as stored, without its terminator
  bool ShownWhole = false;  // some drawing showed every character of Record

 private:
  std::unique_ptr<TVerseStep> Step;  // until CommitVerse
};
