// Shared state and helpers of the dos library; not part of its interface.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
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
// The current directory of a drive (TSavedDir without its drive and spelling).
struct TCurDir {
  bool Here = false;
  std::vector<std::string> Names;
  std::vector<std::string> HostNames;
};
TCurDir& CurDir(int drive);

// Whether DOS can spell a host name, so that matching its DOS name finds it again:
// it has a CP437 form without a character that DOS paths forbid, and that form
// turns back into the same host name.
bool DosCanSpell(std::string_view hostName);
// The DOS spelling of a host name; characters DOS cannot show or forbids become '?'.
std::string SpellHostName(std::string_view hostName);

// The drive table's warnings, written at once or kept for the end of the program.
// Outside text in them (names, entries) has been through PrintableText.
void Warn(const std::string& text);

// What a resolution learnt on its way, so that callers need not ask the host again.
struct TResolveExtra {
  struct stat St {};    // the last name's state, links followed; valid when it exists
  bool IsLink = false;  // the last name is a symbolic link
  TCurDir Levels;       // the levels, as a current directory keeps them
};

// As ResolvePath; with `wildcards` the last name may hold '*' and '?'. Each level
// is looked up once (a link costs one more look).
int Resolve(std::string_view dosPath, TResolvedPath& out, bool wildcards, TResolveExtra* extra = nullptr);

// The on-disk name (UTF-8) in `hostDir` that the CP437 name matches, exact first,
// with its lstat state in `st`.
std::optional<std::string> MatchEntry(const std::string& hostDir, std::string_view cp437Name,
                                      struct stat& st);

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

// A write to a pipe whose reader has gone fails with EPIPE, without the signal that
// would end the program.
ssize_t WriteWithoutPipeSignal(int fd, const void* buf, std::size_t count);

// The hidden, system and archive bits kept in an extended attribute.
constexpr const char* AttrXattr = "user.sorelt30.dosattr";

}  // namespace dos::detail
