#include "rotation/settings_store.h"

#include "dos/errors.h"
#include "dos/textfile.h"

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

int StageIniValue(dos::TTextFile& file, std::string_view fileName, std::string_view key,
                  std::string_view value) {
  // The new content goes to a file of its own that takes the old one's place only
  // once it is complete, so a full disk cannot lose the stored value. In a shared
  // installation's folder, where no such file can be made, it is written in place.
  if (int e = file.Replace(fileName, dos::TClosedFolder::WriteInPlace)) return e;
  std::string line = std::string(key) + "= " + std::string(value);
  // Lines of the run-time's texts are at most 255 characters long.
  if (line.size() > dos::TTextFile::MaxLine) line.resize(dos::TTextFile::MaxLine);
  if (int e = file.WriteLn(line)) return e;
  return file.Stage();
}

int StoreIniValue(std::string_view fileName, std::string_view key, std::string_view value) {
  dos::TTextFile f;
  const int staged = StageIniValue(f, fileName, key, value);
  const int closed = f.Close();
  return staged != dos::deOk ? staged : closed;
}
