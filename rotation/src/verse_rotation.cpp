#include "rotation/verse_rotation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dos/dirlock.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "formats/verse_data.h"
#include "rotation/settings_store.h"

namespace {

// The stored position; false (with step told why) when there is none.
bool ReadPosition(TRotationStep& step, int& position) {
  std::string value;
  bool found = false;
  if (int e = LookUpIniValue(SettingsFileName, VersePositionKey, value, found, step.FaultName)) {
    step.Kind = step.FaultName.empty() ? TRotationStep::NoSettings : TRotationStep::Fault;
    step.Error = e;
    return false;
  }
  if (!found) {
    step.Kind = TRotationStep::NoPosition;
    return false;
  }
  // A value that is no position starts the rotation over.
  if (!ParseVersePosition(value, position)) position = 0;
  return true;
}

// Reads up to `count` bytes of the data file from `position` into `bytes`, and the
// file's size; false (with step told why) when it cannot be opened or read. Past the
// end the read delivers nothing and `bytes` keeps what it held.
bool ReadData(TRotationStep& step, int position, std::uint8_t* bytes, std::size_t count, std::int64_t& size,
              std::size_t& read) {
  dos::TFile data;
  if (data.Reset(DataFileName, dos::fmRead) != dos::deOk) {
    step.Kind = TRotationStep::NoData;
    return false;
  }
  auto faulted = [&] {
    step.Error = data.IOResult();
    if (step.Error == dos::deOk) return false;
    step.Kind = TRotationStep::Fault;
    step.FaultName = data.Name();
    return true;
  };
  size = data.FileSize();
  if (faulted()) return false;
  data.Seek(position);
  if (faulted()) return false;
  read = data.BlockRead(bytes, count);
  if (faulted()) return false;
  data.Close();
  return true;
}

}  // namespace

TVerseStep::TVerseStep(TVerseWindowBytes& window)
    : Folder(std::make_unique<dos::TDirLock>(".", dos::TDirLock::DefaultWaitMs, dos::TLockSignals::Wait)) {
  // Starts at the same moment each take their own record: the position is read and
  // the next one stored while no other start can do either.
  int position = 0;
  std::int64_t size = 0;
  std::size_t read = 0;
  if (!ReadPosition(Step, position) || !ReadData(Step, position, window.data(), window.size(), size, read)) {
    Abandon();
    return;
  }
  for (std::uint8_t& b : window) b = DecodeStoredByte(b);
  const auto terminator =
      std::find(window.begin(), window.end(), static_cast<std::uint8_t>(VerseRecordTerminator));
  if (terminator == window.end()) {
    Step.Kind = TRotationStep::NoTerminator;
    Abandon();
    return;
  }
  Step.Record.assign(window.begin(), terminator);
  std::fill(terminator, window.end(), static_cast<std::uint8_t>(' '));
  const int next = NextVersePosition(position, static_cast<std::size_t>(terminator - window.begin()), size);
  Step.Kind =
      StageIniValue(Settings, SettingsFileName, VersePositionKey, FormatVersePosition(next)) == dos::deOk
          ? TRotationStep::Staged
          : TRotationStep::NotStored;
  if (Step.Kind != TRotationStep::Staged) Abandon();
}

TRotationStep::TKind TVerseStep::Commit() {
  if (Step.Kind != TRotationStep::Staged) return Step.Kind;
  Step.Kind = Settings.Close() == dos::deOk ? TRotationStep::Moved : TRotationStep::NotStored;
  Folder.reset();
  return Step.Kind;
}

void TVerseStep::Abandon() {
  if (Settings.IsOpen()) Settings.Abandon();
  Folder.reset();
}

TRotationStep TakeNextVerse(TVerseWindowBytes& window, const TVerseDelivery& deliver) {
  TVerseStep step(window);
  const TRotationStep::TKind kind = step.Step.Kind;
  if (kind != TRotationStep::Staged && kind != TRotationStep::NotStored) return std::move(step.Step);
  if (!deliver(step.Step.Record)) {
    step.Abandon();
    step.Step.Kind = TRotationStep::Undelivered;
    return std::move(step.Step);
  }
  step.Commit();
  return std::move(step.Step);
}

TRotationStep FindLastVerse() {
  TRotationStep step;
  int position = 0;
  if (!ReadPosition(step, position)) return step;
  // Every record a position can reach, the last one's window included.
  std::vector<std::uint8_t> bytes(MaxVersePosition + VerseWindowSize);
  std::int64_t size = 0;
  std::size_t read = 0;
  if (!ReadData(step, 0, bytes.data(), bytes.size(), size, read)) return step;
  std::string file;
  for (std::size_t i = 0; i < read; ++i) file += static_cast<char>(DecodeStoredByte(bytes[i]));
  std::size_t start = 0, length = 0;
  if (!FindRecordBefore(file, position, start, length)) {
    step.Kind = TRotationStep::NoTerminator;
    return step;
  }
  step.Record = file.substr(start, length);
  step.Kind = TRotationStep::Moved;
  return step;
}
