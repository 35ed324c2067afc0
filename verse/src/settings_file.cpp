#include "verse/settings_file.h"

#include "dos/errors.h"
#include "dos/runerror.h"
#include "dos/textfile.h"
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

int LookUpIniValue(std::string_view fileName, std::string_view key, std::string& value, bool& found,
                   std::string& faultName) {
  found = false;
  faultName.clear();
  dos::TTextFile f;
  if (int e = f.Reset(fileName)) return e;
  std::string line;
  while (!f.Eof()) {
    if (int e = f.ReadLn(line)) {
      faultName = f.Name();
      return e;
    }
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && std::string_view(line).substr(0, eq) == key) {
      value = line.substr(eq + 1);
      found = true;
      return dos::deOk;
    }
  }
  return dos::deOk;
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

int StoreIniValue(std::string_view fileName, std::string_view key, std::string_view value) {
  dos::TTextFile f;
  // The new content goes to a file of its own that takes the old one's place only
  // once it is complete, so a full disk cannot lose the stored value. In a shared
  // installation's folder, where no such file can be made, it is written in place.
  if (int e = f.Replace(fileName, dos::TClosedFolder::WriteInPlace)) return e;
  const std::string line = Cut(std::string(key) + "= " + std::string(value));
  const int written = f.WriteLn(line);
  const int closed = f.Close();
  return written != dos::deOk ? written : closed;
}

void WriteIniValue(std::string_view fileName, std::string_view key, std::string_view value) {
  if (StoreIniValue(fileName, key, value) != dos::deOk) FileErrorMessage(fileName);
}
