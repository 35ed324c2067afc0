#include "verse/verse_rotation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "dos/dirlock.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/runerror.h"
#include "formats/verse_data.h"
#include "verse/scramble.h"
#include "verse/settings_file.h"
#include "verse/verse_view.h"

namespace {
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseVersePosition(std::string_view value, int& position) {
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  bool hex = false;
  if (i < value.size() && value[i] == '$') {
    hex = true;
    ++i;
  }
  if (i == value.size()) return false;
  long n = 0;
  for (; i < value.size(); ++i) {
    const int d = DigitValue(value[i], hex);
    if (d < 0) return false;
    n = n * (hex ? 16 : 10) + d;
    if (n > MaxVersePosition) return false;  // out of range, and no overflow
  }
  if (negative && n != 0) return false;
  position = static_cast<int>(n);
  return true;
}

namespace {

// How one step of the rotation ended, to be told once the folder is unlocked.
struct TRotationStep {
  enum TKind { NoSettings, NoPosition, NoData, NoTerminator, Moved, NotStored, Fault } Kind = NoPosition;
  int Error = 0;  // with Kind == Fault: the error and the file it stopped on
  std::string FaultName;
};

// Reads the position, the record there, and stores the next position. Nothing here
// shows a box or touches the terminal, for another start may be waiting for the lock.
TRotationStep StepRotation(std::array<std::uint8_t, VerseTextSize>& text) {
  TRotationStep step;
  std::string value;
  bool found = false;
  if (int e = LookUpIniValue(SettingsFileName, VersePositionKey, value, found, step.FaultName)) {
    step.Kind = step.FaultName.empty() ? TRotationStep::NoSettings : TRotationStep::Fault;
    step.Error = e;
    return step;
  }
  if (!found) return step;
  int position = 0;
  if (!ParseVersePosition(value, position)) position = 0;

  dos::TFile data;
  if (data.Reset(DataFileName, dos::fmRead) != dos::deOk) {
    step.Kind = TRotationStep::NoData;
    return step;
  }
  // A disk fault while reading an open file is not foreseen: it ends the program.
  auto faulted = [&] {
    step.Error = data.IOResult();
    if (step.Error == dos::deOk) return false;
    step.Kind = TRotationStep::Fault;
    step.FaultName = data.Name();
    return true;
  };
  const std::int64_t size = data.FileSize();
  if (faulted()) return step;
  // Past the end the read delivers nothing and the window keeps its zero bytes.
  data.Seek(position);
  if (faulted()) return step;
  data.BlockRead(text.data(), text.size());
  if (faulted()) return step;
  data.Close();

  for (std::uint8_t& b : text) DecodeByte(b);
  const auto terminator =
      std::find(text.begin(), text.end(), static_cast<std::uint8_t>(VerseRecordTerminator));
  if (terminator == text.end()) {
    step.Kind = TRotationStep::NoTerminator;
    return step;
  }
  std::fill(terminator, text.end(), static_cast<std::uint8_t>(' '));

  // The record after this one starts right after its terminator; past the file's
  // end, or past what a position can hold, the rotation starts over.
  int next = position + static_cast<int>(terminator - text.begin()) + 1;
  if (next >= size || next > MaxVersePosition) next = 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d", next);
  step.Kind = StoreIniValue(SettingsFileName, VersePositionKey, digits) == dos::deOk
                  ? TRotationStep::Moved
                  : TRotationStep::NotStored;
  return step;
}

}  // namespace

void TVerseView::LoadVerse() {
  TRotationStep step;
  {
    // Starts at the same moment each take their own record: the position is read
    // and the next one stored while no other start can do either.
    dos::TDirLock folder(".");
    step = StepRotation(VerseText);
  }
  switch (step.Kind) {
    case TRotationStep::NoSettings: FileNotFoundMessage(SettingsFileName); break;
    case TRotationStep::Fault: dos::RunError(step.Error, step.FaultName); break;
    case TRotationStep::NoData:
      FileNotFoundMessage(DataFileName);
      LoadFailed = true;
      break;
    case TRotationStep::NoTerminator:
      FileErrorMessage(DataFileName);
      LoadFailed = true;
      break;
    case TRotationStep::NotStored: FileErrorMessage(SettingsFileName); break;
    case TRotationStep::NoPosition:
    case TRotationStep::Moved: break;
  }
}
