// DOS paths on the host.
//
// A DOS path is CP437 bytes: an optional drive letter and colon, then names
// separated by '\' or '/', rooted (a separator first) or relative to the drive's
// current directory. "." and ".." are resolved by name, and ".." never climbs
// above the drive's root. Each name is matched without regard to case against
// what is on disk (an exact match wins), so "Color.pal" opens "Color.Pal"; a name
// that matches nothing keeps the case it was given. Names are UTF-8 on the host.
// Codes below 32 and " * : < > ? | make the path invalid (dePathNotFound).
//
// The host path of a DOS path always lies inside its drive's folder, or, relative
// to a current directory on no drive (drives.h), inside that one: names never
// hold a separator and ".." is resolved before the host sees it. Levels of the
// current directory that DOS cannot spell are taken by their host names. Each
// level is looked up once per call; nothing is remembered between calls, so a
// change on disk is always seen. Symbolic links inside a drive folder are
// followed, like any other entry: they can only be made by the user, and
// following them lets the user keep files elsewhere. Writing a link writes the
// file it leads to, and the link stays; a link whose target is missing is never
// created through (deAccessDenied). A copy replaces the link itself instead
// (TOnLink in file.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct TResolvedPath {
  char Drive = 0;                  // 'A'..'Z'
  std::vector<std::string> Names;  // CP437 names below the root, on-disk case where found
  std::string DosPath;             // "C:\SORELT30\Color.Pal"; "C:\" for the root
  std::string HostPath;            // the host path it stands for
  bool Exists = false;             // the last name (or the root) exists on disk
  bool IsDirectory = false;        // ... and is a directory (links followed)
};

// 0, dePathNotFound (invalid name, or a level above the last one that is missing
// or not a directory) or deInvalidDrive.
int ResolvePath(std::string_view dosPath, TResolvedPath& out);

// The DOS path of a host path: the drive whose folder holds it (the longest match),
// names converted to CP437. False when no drive holds it or DOS cannot spell one of
// its names (no CP437 form, or a character DOS paths forbid).
bool HostToDosPath(std::string_view hostPath, std::string& dosPath);

// Splits a path into its directory (up to and including the last '\', '/' or the
// drive's colon), its name and its extension (from the name's last '.').
void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext);

}  // namespace dos
