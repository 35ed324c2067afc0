/*
 * Converts the rotation's position between its stored text and a number, and steps through the
 * data file's records in both directions. Position 0 serves as the wrap-around point: going
 * forward past the end leads to it, and going back from it leads to the file's last record.
 */
#include "formats/verse_record.h"

#include <cstdio>

#include "formats/verse_data.h"

namespace {
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

// On failure position keeps its old value. "$7FFF" gives 32767, while "$8000" is refused.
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
  // Blanks, a sign or a "$" without digits after them are no number.
  if (i == value.size()) return false;
  long n = 0;
  for (; i < value.size(); ++i) {
    const int d = DigitValue(value[i], hex);
    if (d < 0) return false;
    n = n * (hex ? 16 : 10) + d;
    // Checking after each digit keeps n at 32767 or less before the next step, so it reaches
    // 524287 at most.
    if (n > MaxVersePosition) return false;  // out of range, and no overflow
  }
  // "-0" is accepted as 0.
  if (negative && n != 0) return false;
  position = static_cast<int>(n);
  return true;
}

std::string FormatVersePosition(int position) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d", position);
  return digits;
}

int NextVersePosition(int position, std::size_t terminatorAt, std::int64_t fileSize) {
  // From 100 with the terminator 20 bytes on, the next record starts at 121; in a file of 121
  // bytes that is the end, and the result is 0.
  const std::int64_t next = position + static_cast<std::int64_t>(terminatorAt) + 1;
  return next >= fileSize || next > MaxVersePosition ? 0 : static_cast<int>(next);
}

bool FindRecordBefore(std::string_view decodedFile, int position, std::size_t& start, std::size_t& length) {
  std::size_t end = 0;
  if (position == 0) {
    end = decodedFile.rfind(VerseRecordTerminator);
    if (end == std::string_view::npos) return false;
  } else {
    if (position < 0 || static_cast<std::size_t>(position) > decodedFile.size()) return false;
    end = static_cast<std::size_t>(position) - 1;
    if (decodedFile[end] != VerseRecordTerminator) return false;
  }
  // With end at 0, end - 1 would wrap around and search the whole file. In "ab$cd$", position 3
  // gives start 0 and length 2; position 0 gives start 3 and length 2.
  const std::size_t before =
      end == 0 ? std::string_view::npos : decodedFile.rfind(VerseRecordTerminator, end - 1);
  start = before == std::string_view::npos ? 0 : before + 1;
  length = end - start;
  // The terminator needs a place in the window too, so 499 characters is the longest record
  // accepted.
  return length < static_cast<std::size_t>(VerseWindowSize);
}
