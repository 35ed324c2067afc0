/*
 * Gives a test DOS drives of its own by making one temporary folder per letter and naming them in
 * SORELT_DRIVES. The constructor makes the folders and the table, then has dos/ read its drives
 * again; the file helpers turn a letter and a relative path into a host path below BaseDir. The
 * destructor undoes the process-wide changes before it deletes the folders.
 */
#include "support/dos_temp_drives.h"

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "dos/dir.h"
#include "dos/drives.h"
#include "support/test_files.h"

namespace dos_test {

namespace {

std::string Lower(char letter) {
  return std::string(1, static_cast<char>(letter >= 'A' && letter <= 'Z' ? letter - 'A' + 'a' : letter));
}

}  // namespace

TTempDrives::TTempDrives(std::string_view letters) {
  if (const char* old = std::getenv("SORELT_DRIVES")) SavedDrives = old;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/sorelt30-drives-XXXXXX";
  // mkdtemp fills in the X's in place, so pattern holds the folder's real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  char real[PATH_MAX];
  BaseDir = realpath(pattern.c_str(), real) != nullptr ? real : pattern;
  std::string table;
  // With a base of /tmp/x the letters "CD" give the table "C=/tmp/x/c;D=/tmp/x/d".
  for (char letter : letters) {
    std::filesystem::create_directory(BaseDir / Lower(letter));
    if (!table.empty()) table += ';';
    table += std::string(1, letter) + "=" + (BaseDir / Lower(letter)).string();
  }
  setenv("SORELT_DRIVES", table.c_str(), 1);
  dos::ResetDrives();
  if (!letters.empty()) dos::SetCurDrive(letters[0]);
}

TTempDrives::~TTempDrives() {
  if (SavedDrives) {
    setenv("SORELT_DRIVES", SavedDrives->c_str(), 1);
  } else {
    unsetenv("SORELT_DRIVES");
  }
  // The variable must be back before the drives are reset, or the fixture's folders would stay
  // mapped.
  dos::ResetDrives();
  dos::SetDiskFreeQuery(nullptr);
  // With an error code a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(BaseDir, ec);
}

std::filesystem::path TTempDrives::Root(char letter) const { return BaseDir / Lower(letter); }

std::filesystem::path TTempDrives::HostPath(char letter, std::string_view relative) const {
  return Root(letter) / std::filesystem::path(std::string(relative));
}

void TTempDrives::MakeDir(char letter, std::string_view relative) const {
  std::filesystem::create_directories(HostPath(letter, relative));
}

void TTempDrives::WriteFile(char letter, std::string_view relative, std::string_view bytes) const {
  const auto path = HostPath(letter, relative);
  std::filesystem::create_directories(path.parent_path());
  ::WriteFile(path, bytes);
}

std::string TTempDrives::ReadFile(char letter, std::string_view relative) const {
  return ::ReadFile(HostPath(letter, relative));
}

bool TTempDrives::Exists(char letter, std::string_view relative) const {
  std::error_code ec;
  return std::filesystem::exists(HostPath(letter, relative), ec);
}

}  // namespace dos_test
