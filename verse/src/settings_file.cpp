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

bool ReadIniValue(std::string_view fileName, std::string_view key, std::string& value) {
  dos::TTextFile f;
  if (f.Reset(fileName) != dos::deOk) {
    FileNotFoundMessage(fileName);
    return false;
  }
  std::string line;
  while (!f.Eof()) {
    // A disk fault in the middle of a read is not foreseen: it ends the program.
    if (int e = f.ReadLn(line)) dos::RunError(e, f.Name());
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos && std::string_view(line).substr(0, eq) == key) {
      value = line.substr(eq + 1);
      return true;
    }
  }
  return false;
}

void WriteIniValue(std::string_view fileName, std::string_view key, std::string_view value) {
  dos::TTextFile f;
  // The new content goes to a file of its own that takes the old one's place only
  // once it is complete, so a full disk cannot lose the stored value.
  if (f.Replace(fileName) != dos::deOk) {
    FileErrorMessage(fileName);
    return;
  }
  const std::string line = Cut(std::string(key) + "= " + std::string(value));
  const int written = f.WriteLn(line);
  const int closed = f.Close();
  if (written != dos::deOk || closed != dos::deOk) FileErrorMessage(fileName);
}
