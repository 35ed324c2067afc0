// Directories, directory search, attributes and free space.
//
// Drive numbers: 0 is the current drive, 1 is A, 2 is B, 3 is C ...
// Results are DOS error numbers (dos/errors.h), 0 for success.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum : std::uint8_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faVolumeID = 0x08,
  faDirectory = 0x10,
  faArchive = 0x20,
  faAnyFile = 0x3F,
};

// The current directory of a drive with its letter, "C:\SORELT30" or "C:\".
// deInvalidDrive (dir is then "X:\") for a drive that does not exist. A level whose
// host name DOS cannot spell shows with '?' for what it cannot, and the host's own
// current directory on no drive as "C:\?" (see drives.h); '?' is never valid in a
// path, so such a spelling cannot lead somewhere else. SaveDir keeps them exactly.
int GetDir(int drive, std::string& dir);

// The current drive and its current directory, kept so that they can be entered
// again exactly, whatever the directory's host name.
struct TSavedDir {
  char Drive = 0;
  std::string DosPath;                 // as GetDir spells it
  bool Here = false;                   // below the host's own current directory
  std::vector<std::string> Names;      // each level's DOS spelling
  std::vector<std::string> HostNames;  // each level's host name where DOS cannot spell it, else empty
};
// deInvalidDrive when the current drive does not exist.
int SaveDir(TSavedDir& saved);
// Makes the saved drive current and enters its directory: one that DOS can spell
// by its DOS path, as ChDir does, any other by its host names. dePathNotFound when
// it has gone (the drive still becomes current), deInvalidDrive.
int RestoreDir(const TSavedDir& saved);

// A drive letter first ("D:\X", "D:X", "D:") makes that drive current, even when
// the directory part then fails. An empty path changes nothing. The directory must
// exist (dePathNotFound otherwise).
int ChDir(std::string_view path);

// deAccessDenied when the name exists already (also the root), dePathNotFound
// when the level above is missing.
int MkDir(std::string_view path);
// Makes a directory unless one is there: a directory of that name, whether it was
// there before or another program made it in the meantime, counts as made (deOk).
// deAccessDenied when something else has the name, dePathNotFound as for MkDir.
int EnsureDir(std::string_view path);
int RmDir(std::string_view path);

// Deletes a file: deFileNotFound, deAccessDenied for a directory or a read-only file.
int Erase(std::string_view path);

// Renames a file or directory within its drive; deAccessDenied when the new name exists.
int Rename(std::string_view from, std::string_view to);

// Free bytes for the user on a drive, capped at 2147483647; -1 when the drive does
// not exist or the host cannot tell.
std::int32_t DiskFree(int drive);

// The host's free-space query, replaceable for tests: bytes free for the user in
// the folder, or -1. nullptr puts the host's own query back.
using TDiskFreeQuery = std::int64_t (*)(const std::string& hostFolder);
void SetDiskFreeQuery(TDiskFreeQuery query);

struct SearchRec {
  std::uint8_t Attr = 0;
  std::int32_t Time = 0;  // DOS packed date and time of the last change
  std::int32_t Size = 0;  // capped at 2147483647
  std::string Name;       // CP437, as on disk
  // The search in progress.
  std::string HostDir;
  std::vector<std::string> Pending;
  std::uint8_t Mask = 0;
};

// Searches for entries matching the last name of the path ('*' and '?' allowed there;
// case does not matter). Ordinary files are always found; hidden, system and
// directory entries only when `attr` asks for them. deNoMoreFiles when nothing
// matches, dePathNotFound for a missing directory, deInvalidDrive.
int FindFirst(std::string_view path, std::uint8_t attr, SearchRec& s);
int FindNext(SearchRec& s);

// Read-only is the absence of every write permission bit. Hidden, system and
// archive are kept in an extended attribute where the file system has them, and
// are otherwise accepted and ignored; a file without them reads as archive, and a
// host name that begins with '.' reads as hidden.
int GetFAttr(std::string_view path, std::uint16_t& attr);
// deAccessDenied when asked to set the directory or volume bit, or for a pipe, a
// device or a socket, which keeps its mode.
int SetFAttr(std::string_view path, std::uint16_t attr);

}  // namespace dos
