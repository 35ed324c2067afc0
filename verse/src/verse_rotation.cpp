#include "verse/verse_rotation.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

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

// A disk fault while reading an open file is not foreseen: it ends the program.
void CheckRead(dos::TFile& f) {
  if (int e = f.IOResult()) dos::RunError(e, f.Name());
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

void TVerseView::LoadVerse() {
  std::string value;
  if (!ReadIniValue(SettingsFileName, VersePositionKey, value)) return;
  int position = 0;
  if (!ParseVersePosition(value, position)) position = 0;

  dos::TFile data;
  if (data.Reset(DataFileName, dos::fmRead) != dos::deOk) {
    FileNotFoundMessage(DataFileName);
    LoadFailed = true;
    return;
  }
  const std::int64_t size = data.FileSize();
  CheckRead(data);
  // Past the end the read delivers nothing and the window keeps its zero bytes.
  data.Seek(position);
  CheckRead(data);
  data.BlockRead(VerseText.data(), VerseText.size());
  CheckRead(data);
  data.Close();

  for (std::uint8_t& b : VerseText) DecodeByte(b);
  const auto terminator =
      std::find(VerseText.begin(), VerseText.end(), static_cast<std::uint8_t>(VerseRecordTerminator));
  if (terminator == VerseText.end()) {
    FileErrorMessage(DataFileName);
    LoadFailed = true;
    return;
  }
  std::fill(terminator, VerseText.end(), static_cast<std::uint8_t>(' '));

  // The record after this one starts right after its terminator; past the file's
  // end, or past what a position can hold, the rotation starts over.
  int next = position + static_cast<int>(terminator - VerseText.begin()) + 1;
  if (next >= size || next > MaxVersePosition) next = 0;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d", next);
  WriteIniValue(SettingsFileName, VersePositionKey, digits);
}
