#pragma once
// A temporary folder as drive C for the fuzz targets that read files through dos/,
// made once at start and removed at exit.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "dos/dir.h"
#include "dos/drives.h"

// Maps drive C to a new folder named after the target; with enterRoot, C:\ becomes
// the current directory. Returns the folder's host path.
inline std::string MakeFuzzDrive(const std::string& target, bool enterRoot = true) {
  static std::string folder;
  std::string pattern = "/tmp/sorelt30-" + target + "-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) __builtin_trap();
  folder = pattern;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  setenv("SORELT_DRIVES", ("C=" + folder).c_str(), 1);
  dos::ResetDrives();
  if (enterRoot && dos::ChDir("C:\\") != 0) __builtin_trap();
  return folder;
}
