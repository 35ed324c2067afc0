/*
 * Finds the verse programs that a drive's AutoExec.bat starts and puts symbolic links to the
 * packaged program in place of the copies. RelinkMain checks its arguments and the packaged
 * program, loads the drive table, then hands each path from InstalledPrograms to RelinkProgram,
 * which changes the disk only after all its checks have passed. The outcome decides the message
 * and the exit status: with --if-same a missing program, or something other than a regular file,
 * is passed over in silence, while a link that could not be made still counts as an error.
 */
#include "autoexec/relink.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

#include "autoexec/batch.h"
#include "dos/cp437.h"
#include "dos/dir.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/paths.h"
#include "dos/printable.h"
#include "tool_output/output_file.h"

namespace autoexec {

namespace {

constexpr char Usage[] = "usage: sorelt30-autoexec --relink [--if-same] PROGRAM\n";
constexpr char DefaultProgram[] = "C:\\SORELT30\\SORELT30.EXE";

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += static_cast<char>(dos::Cp437UpCase(static_cast<unsigned char>(c)));
  return u;
}

// The verse program's DOS path that a start line runs, or empty for any other line.
std::string VerseProgramOf(const std::string& line) {
  const TBatchLine b = ParseBatchLine(line);
  // A path holding a NUL would be cut short once it is passed on as a C string, so such a line
  // names no program.
  if (b.Kind != TBatchLine::blRun || b.Text.find('\0') != std::string::npos) return {};
  std::string dir, name, ext;
  dos::FSplit(b.Text, dir, name, ext);
  const std::string file = Upper(name + ext);
  if (file == "SORELT30.EXE") return b.Text;
  // A start line may leave the extension out: C:\SORELT30\SORELT30 gives C:\SORELT30\SORELT30.EXE,
  // while SORELT30.COM gives nothing.
  if (file == "SORELT30") return b.Text + ".EXE";
  return {};
}

// Compares block by block, so large files are never held whole in memory. A file that cannot be
// opened or read counts as different, which keeps the copy in place.
bool SameContent(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::array<char, 65536> ba{}, bb{};
  for (;;) {
    fa.read(ba.data(), ba.size());
    fb.read(bb.data(), bb.size());
    const std::streamsize na = fa.gcount(), nb = fb.gcount();
    if (na != nb || std::memcmp(ba.data(), bb.data(), static_cast<std::size_t>(na)) != 0) return false;
    // Two counts of zero mean that both files ended together; a shorter file has already shown
    // itself by an unequal count.
    if (na == 0) return !fa.bad() && !fb.bad();
  }
}

// An inode number is unique only within its device, so both must match.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Quoted(std::string_view text) {
  std::string q(1, '"');
  q += dos::PrintableText(text);
  q += '"';
  return q;
}

void Say(std::FILE* to, const std::string& text) {
  const std::string line = "sorelt30-setup: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), to);
}

}  // namespace

// Gives each program once, in the order of the batch file's lines, and leaves the drive's root as
// the current folder.
std::vector<std::string> InstalledPrograms(char letter) {
  std::vector<std::string> programs;
  std::vector<std::string> hosts;
  const std::string root = std::string(1, letter) + ":\\";
  std::vector<std::string> lines;
  // Relative program names are taken from the root, as a login runs the file.
  if (dos::DriveFolderPresent(letter) && dos::ChDir(root) == dos::deOk &&
      ReadBatchFile(root + "AutoExec.bat", lines) == dos::deOk) {
    for (const std::string& line : lines) {
      const std::string program = VerseProgramOf(line);
      if (program.empty()) continue;
      // A line whose folder is missing names its program all the same, as missing.
      dos::TResolvedPath r;
      // Comparing host paths makes different spellings of one file count once, such as SORELT30
      // and C:\SORELT30\SORELT30.EXE.
      const std::string key = dos::ResolvePath(program, r) == dos::deOk ? r.HostPath : Upper(program);
      bool seen = false;
      for (const std::string& h : hosts) seen = seen || h == key;
      if (seen) continue;
      hosts.push_back(key);
      programs.push_back(r.DosPath.empty() ? program : r.DosPath);
    }
  }
  // Also reached when the drive or the batch file cannot be read, so the caller has at least one
  // path to report on.
  if (programs.empty()) programs.emplace_back(DefaultProgram);
  return programs;
}

TRelinkResult RelinkProgram(const std::string& dosPath, const std::string& packaged, bool ifSame) {
  TRelinkResult result;
  result.DosPath = dosPath;
  dos::TResolvedPath r;
  struct stat st {};
  // A home that never had a drive C gets none here either.
  const bool folderPresent = dosPath.size() >= 2 && dosPath[1] == ':' && dos::DriveFolderPresent(dosPath[0]);
  // lstat looks at the entry itself, so a link whose target is gone is still found here and is not
  // taken for a missing program.
  if (!folderPresent || dos::ResolvePath(dosPath, r) != dos::deOk || lstat(r.HostPath.c_str(), &st) != 0) {
    result.Outcome = TRelinkOutcome::Missing;
    return result;
  }
  result.DosPath = r.DosPath;
  struct stat program {};
  if (stat(packaged.c_str(), &program) != 0) {
    result.Outcome = TRelinkOutcome::Failed;
    result.Detail = std::strerror(errno);
    return result;
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat leadsTo {};
    // stat follows the link to its end, so a link that reaches the packaged program through other
    // links counts as linked too.
    if (stat(r.HostPath.c_str(), &leadsTo) == 0 && SameFile(leadsTo, program)) {
      result.Outcome = TRelinkOutcome::AlreadyLinked;
      return result;
    }
    char to[PATH_MAX];
    // readlink writes no ending NUL, so the text's length comes from n.
    const ssize_t n = readlink(r.HostPath.c_str(), to, sizeof to - 1);
    result.Outcome = TRelinkOutcome::NotAFile;
    result.Detail = "a link to " + Quoted(n > 0 ? std::string(to, static_cast<std::size_t>(n)) : "");
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.Outcome = TRelinkOutcome::NotAFile;
    result.Detail = tools::EntryTypeName(st.st_mode);
    return result;
  }
  // A hard link to the packaged program is that same file already, and there is nothing to
  // replace.
  if (SameFile(st, program)) {
    result.Outcome = TRelinkOutcome::AlreadyLinked;
    return result;
  }
  // A program with other content, such as another release, is kept under --if-same; without it any
  // regular file is replaced.
  if (ifSame && !SameContent(r.HostPath, packaged)) {
    result.Outcome = TRelinkOutcome::Different;
    return result;
  }
  int error = 0;
  switch (dos::LinkInPlace(r.DosPath, packaged, error)) {
    case dos::TLinkOutcome::Linked: result.Outcome = TRelinkOutcome::Linked; break;
    case dos::TLinkOutcome::NoLinks: result.Outcome = TRelinkOutcome::NoLinksHere; break;
    case dos::TLinkOutcome::Failed: result.Outcome = TRelinkOutcome::Failed; break;
  }
  if (error != 0) result.Detail = std::strerror(error);
  return result;
}

int RelinkMain(const std::vector<std::string>& args) {
  bool ifSame = false;
  std::string given;
  for (const std::string& a : args) {
    // --if-same must stand before the program, and the program must be one absolute path; anything
    // else ends with the usage text and status 2.
    if (a == "--if-same" && given.empty()) {
      ifSame = true;
    } else if (given.empty() && !a.empty() && a[0] == '/') {
      given = a;
    } else {
      std::fputs(Usage, stderr);
      return 2;
    }
  }
  if (given.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  // The link names the program by its own path, without the folders it was found
  // through ("/usr/bin/../lib").
  char real[PATH_MAX];
  if (realpath(given.c_str(), real) == nullptr) {
    Say(stderr, "cannot find the packaged program " + Quoted(given) + ": " + std::strerror(errno));
    return 1;
  }
  const std::string packaged = real;
  // A link to a program that cannot run would leave the installation without one.
  if (access(packaged.c_str(), X_OK) != 0) {
    Say(stderr, "the packaged program " + Quoted(packaged) + " cannot be run: " + std::strerror(errno));
    return 1;
  }
  // Must come before InstalledPrograms, which looks up the drive's folder.
  dos::LoadDriveTable();
  int status = 0;
  for (const std::string& program : InstalledPrograms()) {
    const TRelinkResult r = RelinkProgram(program, packaged, ifSame);
    const std::string name = Quoted(dos::Cp437ToUtf8(r.DosPath));
    switch (r.Outcome) {
      case TRelinkOutcome::Linked:
        Say(stdout, name + " is now a link to " + Quoted(packaged) + ", so upgrades of the package reach it");
        break;
      case TRelinkOutcome::AlreadyLinked:
        if (!ifSame) Say(stdout, name + " is a link to the packaged program already");
        break;
      case TRelinkOutcome::Different: break;
      case TRelinkOutcome::Missing:
        if (!ifSame) Say(stderr, "no verse program " + name + ": install it with sorelt30-setup first");
        // A status of 1 from an earlier program stays, whatever the later ones give.
        status = ifSame ? status : 1;
        break;
      case TRelinkOutcome::NotAFile:
        if (!ifSame) Say(stderr, name + " is " + r.Detail + ", not a copy of the program: left as it is");
        status = ifSame ? status : 1;
        break;
      case TRelinkOutcome::NoLinksHere:
        Say(stderr, name + " stays a copy: its folder's file system holds no symbolic links (" + r.Detail +
                        "); run sorelt30-setup again after an upgrade");
        status = 1;
        break;
      case TRelinkOutcome::Failed:
        Say(stderr, name + " stays a copy: no link could be put in its place (" + r.Detail + ")");
        status = 1;
        break;
    }
  }
  // Output to a file or pipe may fail only when the buffer is written out, so a lost message still
  // shows in the status.
  if (std::fflush(stdout) != 0) status = 1;
  return status;
}

}  // namespace autoexec
