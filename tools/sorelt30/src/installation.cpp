/*
 * Finds the program and arguments in the start-up batch file, and the other functions work from
 * that pair: one inspects the program's host entry, the other changes the current directory.
 * Nothing is cached, so each search reads the batch file again.
 */
#include "sorelt30/installation.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/paths.h"

namespace sorelt30 {

bool RunsVerseProgram(const dos::TBatchLine& line) {
  if (line.Kind != dos::TBatchLine::blRun) return false;
  // A colon also ends the prefix, so C:SORELT30 gives SORELT30.
  const std::size_t cut = line.Text.find_last_of("\\:");
  std::string name = line.Text.substr(cut == std::string::npos ? 0 : cut + 1);
  for (char& c : name) c = static_cast<char>(dos::Cp437UpCase(static_cast<unsigned char>(c)));
  return name == "SORELT30" || name == "SORELT30.EXE";
}

TInstallation FindInstallation() {
  std::vector<std::string> lines;
  if (dos::ReadBatchFile("C:\\AutoExec.bat", lines) == dos::deOk) {
    for (const std::string& text : lines) {
      const dos::TBatchLine line = dos::ParseBatchLine(text);
      if (RunsVerseProgram(line)) return {line.Text, line.Args};
    }
  }
  // Also reached when the batch file cannot be read.
  return {DefaultProgram, {DefaultDirectory}};
}

std::string MissingLinkTarget(const TInstallation& installation) {
  for (const std::string& name : {installation.Program, installation.Program + ".EXE"}) {
    dos::TResolvedPath r;
    struct stat st {};
    // The first name with a host entry decides; .EXE is tried only when the bare name has none.
    if (dos::ResolvePath(name, r) != dos::deOk || lstat(r.HostPath.c_str(), &st) != 0) continue;
    // Only ENOENT counts as gone; a link loop or denied access gives "".
    if (!S_ISLNK(st.st_mode) || stat(r.HostPath.c_str(), &st) == 0 || errno != ENOENT) return {};
    char to[PATH_MAX];
    // readlink adds no terminating null, so n sets the length.
    const ssize_t n = readlink(r.HostPath.c_str(), to, sizeof to);
    return n > 0 ? std::string(to, static_cast<std::size_t>(n)) : std::string();
  }
  return {};
}

int EnterInstallation(const TInstallation& installation) {
  // Must come first: the default \SORELT30 names no drive.
  if (int e = dos::ChDir("C:\\")) return e;
  return installation.Args.empty() ? dos::deOk : dos::ChDir(installation.Args.front());
}

}  // namespace sorelt30
