#pragma once
// The walk through the verse data file in the current directory: which record the
// next start shows is kept in the settings file. The verse program and the sorelt30
// command take their record through here, so both move the rotation by one rule.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dirlock.h"
#include "dos/textfile.h"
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
    Staged,        // the next position is written, in force once committed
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

// One step of the rotation up to its commit. It reads the position and the window
// of the data file under the folder's lock and writes the next position to the
// settings file's new copy; that takes the old file's place only in Commit, once the
// reader has the record, so a record is never used up unseen. The lock is kept from
// the read to the commit, and a hangup, interrupt, termination or stop meanwhile
// waits for the commit. Destroyed uncommitted, the step leaves the settings file as
// it was and its copy gone.
class TVerseStep {
 public:
  // Takes the step as far as the commit: Step.Kind is Staged when Commit is due;
  // NotStored when the new copy could not be made or written (the record is there
  // all the same); any other kind ends the step, the folder unlocked.
  explicit TVerseStep(TVerseWindowBytes& window);
  ~TVerseStep() { Abandon(); }
  TVerseStep(const TVerseStep&) = delete;
  TVerseStep& operator=(const TVerseStep&) = delete;

  // Puts the next position in force and unlocks the folder: Moved, or NotStored
  // with the old file whole. Only once, on a Staged step.
  TRotationStep::TKind Commit();
  // Leaves the settings file as it was and unlocks the folder.
  void Abandon();

  TRotationStep Step;

 private:
  std::unique_ptr<dos::TDirLock> Folder;
  dos::TTextFile Settings;
};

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
