#pragma once
// The walk through the verse data file in the current directory: which record the
// next start shows is kept in the settings file. The verse program and the sorelt30
// command take their record through here, so both move the rotation by one rule.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "formats/verse_record.h"

using TVerseWindowBytes = std::array<std::uint8_t, VerseWindowSize>;

// How one step of the rotation ended.
struct TRotationStep {
  enum TKind {
    NoSettings,    // the settings file cannot be opened
    NoPosition,    // it holds no position
    NoData,        // the data file cannot be opened
    NoTerminator,  // no record ends in the window read at the position
    Undelivered,   // the record could not be handed on; the position stays
    Moved,         // the record was handed on and the next position stored
    NotStored,     // handed on, but the next position could not be stored
    Fault          // a read failed: Error and FaultName tell where
  } Kind = NoPosition;
  int Error = 0;
  std::string FaultName;
  std::string Record;  // the record's text (CP437), from NoTerminator on empty
};

// Hands the record on: true when it reached its reader, so that the rotation may
// move past it.
using TVerseDelivery = std::function<bool(std::string_view record)>;

// Takes the next record under the folder's lock, so that starts at the same moment
// each take their own: reads the position and the window of the data file there
// into `window` (decoded, the terminator and all after it blanks), hands the record
// to `deliver` and only then stores the next position. Nothing here touches the
// terminal, for another start may be waiting for the lock.
TRotationStep TakeNextVerse(TVerseWindowBytes& window, const TVerseDelivery& deliver);

// The record shown last: the one that ends right before the stored position (with
// position 0 the file's last). Only reads. Moved means found, with its text in
// Record; NoTerminator that no record ends there.
TRotationStep FindLastVerse();
