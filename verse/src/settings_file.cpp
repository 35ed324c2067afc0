#include "verse/settings_file.h"

#include "dos/errors.h"
#include "dos/runerror.h"
#include "tv/msgbox.h"

namespace {
// Texts of the run-time library are at most 255 characters long.
constexpr std::size_t MaxText = 255;

std::string Cut(std::string s) {
  if (s.size() > MaxText) s.resize(MaxText);
  return s;
}
}  // namespace

void FileNotFoundMessage(std::string_view fileName) {
  MessageBox(Cut("\x03"
                 "File " +
                 std::string(fileName) + " Not Found."),
             mfError | mfOKButton);
}

void FileErrorMessage(std::string_view fileName) {
  MessageBox(Cut("\x03"
                 "Error Found In File " +
                 std::string(fileName) + "."),
             mfError | mfOKButton);
}

bool ReadIniValue(std::string_view fileName, std::string_view key, std::string& value) {
  bool found = false;
  std::string faultName;
  const int e = LookUpIniValue(fileName, key, value, found, faultName);
  // A disk fault in the middle of a read is not foreseen: it ends the program.
  if (!faultName.empty()) dos::RunError(e, faultName);
  if (e != dos::deOk) {
    FileNotFoundMessage(fileName);
    return false;
  }
  return found;
}

void WriteIniValue(std::string_view fileName, std::string_view key, std::string_view value) {
  if (StoreIniValue(fileName, key, value) != dos::deOk) FileErrorMessage(fileName);
}
