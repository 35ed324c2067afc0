#pragma once
// The records of the verse data file and the rotation's position through them, as
// the verse program and the sorelt30 command read them: which record a position
// names, where the next one starts, and which one was shown last. Pure functions on
// bytes; the files themselves are read by their users.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view SettingsFileName = "Sorelt30.ini";
constexpr std::string_view DataFileName = "Sorelt30.dat";
constexpr std::string_view VersePositionKey = "verse line ";

// Offsets into the data file are 16-bit signed numbers.
constexpr int MaxVersePosition = 32767;
// The bytes read from a position: a record's terminator must lie among them, so a
// record holds at most VerseWindowSize - 1 characters.
constexpr int VerseWindowSize = 500;

// The stored value as a position: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing else. False for anything else,
// and for a number outside 0 to MaxVersePosition.
bool ParseVersePosition(std::string_view value, int& position);

// The position as it is stored: ten decimal digits, leading zeros.
std::string FormatVersePosition(int position);

// Where the record after one that starts at `position` and whose terminator stands
// `terminatorAt` bytes further starts: right after the terminator, or 0 at or past
// the file's end and past what a position can hold.
int NextVersePosition(int position, std::size_t terminatorAt, std::int64_t fileSize);

// The record that ends right before `position` in the decoded bytes of a whole data
// file: its terminator is the byte before `position`, or with `position` 0 the file's
// last terminator. `start` and `length` then give its text. False when no record
// ends there, or when it is too long to have been shown.
bool FindRecordBefore(std::string_view decodedFile, int position, std::size_t& start, std::size_t& length);
