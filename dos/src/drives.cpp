#include "dos/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/cp437.h"
#include "dos/printable.h"
#include "dos/user_config.h"
#include "internal.h"

namespace dos {

namespace {

struct TDriveTable {
  bool Loaded = false;
  std::array<std::string, 26> Roots;  // empty: no such drive
  std::array<detail::TCurDir, 26> CurDirs;
  int CurDrive = 2;
  int LazyDrive = -1;  // the default drive C, made when first used
  bool LazyMade = false;
};

TDriveTable& Table() {
  static TDriveTable table;
  return table;
}

// The path as the host spells the current directory: links, ".", ".." and doubled
// or trailing slashes resolved. Only so does a current directory, or a host path
// taken through realpath, fall inside its drive's root. Levels that do not exist
// yet (the default drive C before its first use) follow by name the part that does.
std::string Canonical(const std::string& given) {
  if (given.empty() || given[0] != '/') return given;
  std::string path = given;
  std::vector<std::string> missing;  // last level first
  char buf[PATH_MAX];
  while (realpath(path.c_str(), buf) == nullptr) {
    if (path == "/") return given;  // a host whose root cannot be resolved
    const auto slash = path.rfind('/');
    missing.push_back(path.substr(slash + 1));
    path.resize(slash == 0 ? 1 : slash);
  }
  std::string canonical = buf;
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (level->empty() || *level == ".") continue;
    if (*level == "..") {
      canonical.resize(std::max<std::size_t>(canonical.rfind('/'), 1));
      continue;
    }
    if (canonical != "/") canonical += '/';
    canonical += *level;
  }
  return canonical;
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The user's data folder, or empty when neither XDG_DATA_HOME nor HOME names one. No
// shared folder such as /tmp stands in for it: another user could have put a drive
// there whose start-up file would then be run.
std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return {};
  std::string data = StripTrailingSlashes(home);
  data.append("/.local/share");
  return data;
}

bool MakeDirs(const std::string& path) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      const std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Warnings kept for the end of the program, once LoadDriveTable asked for that.
struct THeldWarnings {
  bool Hold = false;
  bool Drop = false;
  std::vector<std::string> Texts;
};

THeldWarnings& Held() {
  static THeldWarnings held;
  return held;
}

void WriteHeldWarnings() {
  for (const std::string& text : Held().Texts) std::fprintf(stderr, "%s\n", text.c_str());
  Held().Texts.clear();
  std::fflush(stderr);
}

// The drive table file's bytes, all of them; false when there is none. A file that
// cannot be read, or one too long to be a table, is reported and ignored: an entry
// cut short could name another folder.
bool ReadDrivesFile(const std::string& path, std::string& bytes) {
  constexpr std::size_t Limit = 1024 * 1024;  // far more than 26 entries and their comments need
  switch (ReadUserConfigFile(path, Limit, bytes)) {
    case TConfigRead::Read: return true;
    case TConfigRead::Missing: return false;
    case TConfigRead::Unreadable:
      detail::Warn(PrintableText(path) + ": cannot be read, ignored");
      return false;
    case TConfigRead::TooLong:
      detail::Warn(PrintableText(path) + ": longer than " + std::to_string(Limit) + " bytes, ignored");
      return false;
  }
  return false;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One entry "C=/path". `where` names its place in a warning.
void AddEntry(TDriveTable& t, std::array<bool, 26>& named, std::string_view entry, const std::string& where) {
  const int drive = entry.size() >= 2 && entry[1] == '=' ? detail::DriveIndex(entry[0]) : -1;
  const std::string_view path = entry.size() >= 2 ? entry.substr(2) : std::string_view();
  // A NUL would cut the folder's name short without a word.
  if (drive < 0 || path.empty() || path[0] != '/' || named[drive] ||
      path.find('\0') != std::string_view::npos) {
    detail::Warn(PrintableText(where) + ": entry \"" + PrintableText(entry) + "\" ignored");
    return;
  }
  named[drive] = true;
  t.Roots[drive] = std::string(path);
}

void ParseTable(TDriveTable& t) {
  const char* env = std::getenv("SORELT_DRIVES");
  std::string_view table = env != nullptr ? env : "";
  std::array<bool, 26> named{};
  bool any = false;
  if (!table.empty()) {
    any = true;
    while (!table.empty()) {
      const auto semi = table.find(';');
      const std::string_view entry = table.substr(0, semi);
      table = semi == std::string_view::npos ? std::string_view() : table.substr(semi + 1);
      if (!entry.empty()) AddEntry(t, named, entry, "SORELT_DRIVES");
    }
  } else if (const std::string file = UserConfigFile("drives"); !file.empty()) {
    // One entry a line, for a table that a login hook run before the user's own
    // profile must see too.
    std::string bytes;
    if (ReadDrivesFile(file, bytes)) {
      std::string_view rest = bytes;
      for (int line = 1; !rest.empty(); ++line) {
        const auto nl = rest.find('\n');
        const std::string_view entry = TrimBlanks(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (entry.empty() || entry[0] == '#') continue;
        any = true;
        AddEntry(t, named, entry, file + ":" + std::to_string(line));
      }
    }
  }
  if (!any) {
    if (const std::string data = DataHome(); !data.empty()) {
      t.Roots[2] = data + "/sorelt30/drive_c";
      t.LazyDrive = 2;
    }
  }
  if (!named[25]) t.Roots[25].assign(1, '/');  // (assign: gcc 12 misreads = "/" here under -Wrestrict)
  for (std::string& root : t.Roots)
    if (!root.empty()) root = Canonical(root);
}

// A current directory that DOS cannot name from any drive's root stands for the
// host's own current directory, which this process never changes.
void PlaceHere(TDriveTable& t) {
  int best = t.Roots[2].empty() ? -1 : 2;
  for (int d = 0; d < 26 && best < 0; ++d)
    if (!t.Roots[d].empty()) best = d;
  t.CurDrive = best < 0 ? 2 : best;
  if (best >= 0) t.CurDirs[best].Here = true;
}

// The drive whose folder holds the host's current directory, and the rest of it.
void PlaceCurrentDirectory(TDriveTable& t) {
  char buf[PATH_MAX];
  // The host cannot tell the path of a folder that was removed or lies too deep.
  const std::string cwd =
      getcwd(buf, sizeof buf) != nullptr && buf[0] == '/' ? Canonical(buf) : std::string();
  int best = -1;
  std::size_t bestLen = 0;
  for (int d = 0; d < 26; ++d) {
    const std::string& r = t.Roots[d];
    if (r.empty() || cwd.empty()) continue;
    const bool inside = r == "/" || cwd == r ||
                        (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 && cwd[r.size()] == '/');
    if (inside && (best < 0 || r.size() > bestLen)) {
      best = d;
      bestLen = r.size();
    }
  }
  if (best < 0) {
    PlaceHere(t);
    return;
  }
  t.CurDrive = best;
  std::string_view rest = std::string_view(cwd).substr(t.Roots[best] == "/" ? 1 : bestLen);
  detail::TCurDir& dir = t.CurDirs[best];
  while (!rest.empty()) {
    if (rest[0] == '/') {
      rest.remove_prefix(1);
      continue;
    }
    const auto slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    const bool spelled = detail::DosCanSpell(name);
    dir.Names.push_back(detail::SpellHostName(name));
    dir.HostNames.emplace_back(spelled ? std::string_view() : name);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
}

TDriveTable& Loaded() {
  TDriveTable& t = Table();
  if (!t.Loaded) {
    t = TDriveTable();
    t.Loaded = true;
    ParseTable(t);
    PlaceCurrentDirectory(t);
  }
  return t;
}

}  // namespace

namespace detail {

int DriveIndex(char letter) {
  if (letter >= 'a' && letter <= 'z') return letter - 'a';
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return -1;
}

const std::string* Root(int drive, bool create) {
  if (drive < 0 || drive >= 26) return nullptr;
  TDriveTable& t = Loaded();
  if (t.Roots[drive].empty()) return nullptr;
  if (create && drive == t.LazyDrive && !t.LazyMade) {
    MakeDirs(t.Roots[drive]);
    t.LazyMade = true;
  }
  return &t.Roots[drive];
}

int CurDrive() { return Loaded().CurDrive; }

TCurDir& CurDir(int drive) { return Loaded().CurDirs[drive]; }

void Warn(const std::string& text) {
  if (Held().Drop) return;
  if (Held().Hold) {
    Held().Texts.push_back(text);
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

}  // namespace detail

void ResetDrives() { Table().Loaded = false; }

void LoadDriveTable() {
  if (!Held().Hold) {
    Held().Hold = true;
    std::atexit(WriteHeldWarnings);
  }
  Loaded();
}

void LoadDriveTableQuietly() {
  Held().Drop = true;
  Held().Texts.clear();
  Loaded();
}

char GetCurDrive() { return static_cast<char>('A' + detail::CurDrive()); }

bool SetCurDrive(char letter) {
  const int d = detail::DriveIndex(letter);
  if (d < 0 || Loaded().Roots[d].empty()) return false;
  Loaded().CurDrive = d;
  return true;
}

bool DriveExists(char letter) {
  const int d = detail::DriveIndex(letter);
  return d >= 0 && !Loaded().Roots[d].empty();
}

bool DriveFolderPresent(char letter) {
  const std::string* r = detail::Root(detail::DriveIndex(letter), false);
  struct stat st;
  return r != nullptr && stat(r->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string DriveRoot(char letter) {
  const std::string* r = detail::Root(detail::DriveIndex(letter));
  return r != nullptr ? *r : std::string();
}

}  // namespace dos
