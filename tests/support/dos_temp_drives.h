// Drives mapped to temporary folders, for tests of anything that uses dos/.
//
//   dos_test::TTempDrives drives("CD");   // C: and D: are fresh empty folders, C: current
//   drives.WriteFile('C', "SORELT30/Sorelt30.ini", "verse line = 0000000000\r\n");
//   ... code under test uses "C:\\SORELT30\\Sorelt30.ini" ...
//   EXPECT_EQ(drives.ReadFile('C', "SORELT30/Sorelt30.ini"), "...");
//
// The constructor sets SORELT_DRIVES and re-reads the drive table; the destructor
// puts the variable, the table and the free-space query back and removes the
// folders. Drive Z stays the host's root unless "Z" is among the letters.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dos_test {

class TTempDrives {
 public:
  explicit TTempDrives(std::string_view letters = "C");
  ~TTempDrives();
  TTempDrives(const TTempDrives&) = delete;
  TTempDrives& operator=(const TTempDrives&) = delete;

  // The host folder of a drive of this fixture.
  std::filesystem::path Root(char letter) const;
  // A host path below a drive's folder; `relative` uses '/' and host (UTF-8) names.
  std::filesystem::path HostPath(char letter, std::string_view relative) const;

  void MakeDir(char letter, std::string_view relative) const;  // with every level above
  void WriteFile(char letter, std::string_view relative, std::string_view bytes) const;
  std::string ReadFile(char letter, std::string_view relative) const;  // "" when missing
  bool Exists(char letter, std::string_view relative) const;

  // The folder holding every drive of the fixture (for extra host files).
  const std::filesystem::path& Base() const { return BaseDir; }

 private:
  std::filesystem::path BaseDir;
  std::optional<std::string> SavedDrives;
};

}  // namespace dos_test
