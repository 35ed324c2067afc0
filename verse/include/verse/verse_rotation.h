#pragma once
// The walk through the verse data file: which record the next start shows is kept in
// the settings file.
#include <string_view>

constexpr std::string_view SettingsFileName = "Sorelt30.ini";
constexpr std::string_view DataFileName = "Sorelt30.dat";
constexpr std::string_view VersePositionKey = "verse line ";

// Offsets into the data file are 16-bit signed numbers.
constexpr int MaxVersePosition = 32767;

// The stored value as a position: leading blanks, an optional sign, then decimal
// digits or "$" and hexadecimal digits, and nothing else. False for anything else,
// and for a number outside 0 to MaxVersePosition.
bool ParseVersePosition(std::string_view value, int& position);
