// Shared state and helpers of the dos library; not part of its interface.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/paths.h"

namespace dos::detail {

// Drive index 0..25 for 'A'..'Z' in either case, or -1.
int DriveIndex(char letter);

// The host folder of a drive (creating the default drive C when first used), or
// nullptr when the drive does not exist.
const std::string* Root(int drive, bool create = true);

int CurDrive();
// The current directory of a drive: CP437 names below its root.
std::vector<std::string>& CurDir(int drive);

// As ResolvePath; with `wildcards` the last name may hold '*' and '?'.
int Resolve(std::string_view dosPath, TResolvedPath& out, bool wildcards);

// The on-disk name (UTF-8) in `hostDir` that the CP437 name matches, exact first.
std::optional<std::string> MatchEntry(const std::string& hostDir, std::string_view cp437Name);

// Case-insensitive equality of CP437 names.
bool SameName(std::string_view a, std::string_view b);

std::string JoinHost(const std::string& dir, const std::string& utf8Name);

// DOS read-only is "no write permission bit at all". Checked by mode, not by
// access(), so that it also holds for a privileged user.
inline bool IsReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

// .EXE, .COM and .BAT run on DOS by their extension; here they need the x bits.
bool IsExecutableName(std::string_view cp437Name);

// The permission bits a file created now with this name gets.
mode_t CreationMode(std::string_view cp437Name);

// Writes past a file-size limit must give a short count, not kill the process.
void IgnoreFileSizeSignal();

// The hidden, system and archive bits kept in an extended attribute.
constexpr const char* kAttrXattr = "user.sorelt30.dosattr";

}  // namespace dos::detail
