#include "dos/drives.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "dos/cp437.h"
#include "internal.h"

namespace dos {

namespace {

struct DriveTable {
  bool Loaded = false;
  std::array<std::string, 26> Roots;        // empty: no such drive
  std::array<std::vector<std::string>, 26> CurDirs;
  int CurDrive = 2;
  int LazyDrive = -1;                       // the default drive C, made when first used
  bool LazyMade = false;
};

DriveTable& Table() {
  static DriveTable table;
  return table;
}

std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  if (realpath(path.c_str(), buf) != nullptr) return buf;
  return path;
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

void ParseTable(DriveTable& t) {
  const char* env = std::getenv("SORELT_DRIVES");
  std::string_view table = env != nullptr ? env : "";
  if (table.empty()) {
    if (const std::string data = DataHome(); !data.empty()) {
      t.Roots[2] = StripTrailingSlashes(data + "/sorelt30/drive_c");
      t.LazyDrive = 2;
    }
  }
  std::array<bool, 26> named{};
  while (!table.empty()) {
    const auto semi = table.find(';');
    std::string_view entry = table.substr(0, semi);
    table = semi == std::string_view::npos ? std::string_view() : table.substr(semi + 1);
    if (entry.empty()) continue;
    const int drive = entry.size() >= 2 && entry[1] == '=' ? detail::DriveIndex(entry[0]) : -1;
    const std::string_view path = entry.size() >= 2 ? entry.substr(2) : std::string_view();
    if (drive < 0 || path.empty() || path[0] != '/' || named[drive]) {
      std::fprintf(stderr, "SORELT_DRIVES: entry \"%.*s\" ignored\n", static_cast<int>(entry.size()),
                   entry.data());
      continue;
    }
    named[drive] = true;
    t.Roots[drive] = Canonical(StripTrailingSlashes(std::string(path)));
  }
  if (!named[25]) t.Roots[25].assign(1, '/');  // (assign: gcc 12 misreads = "/" here under -Wrestrict)
}

// The drive whose folder holds the host's current directory, and the rest of it.
void PlaceCurrentDirectory(DriveTable& t) {
  char buf[PATH_MAX];
  std::string cwd = getcwd(buf, sizeof buf) != nullptr ? Canonical(buf) : std::string();
  int best = -1;
  std::size_t bestLen = 0;
  for (int d = 0; d < 26; ++d) {
    const std::string& r = t.Roots[d];
    if (r.empty() || cwd.empty()) continue;
    const bool inside = r == "/" || cwd == r || (cwd.size() > r.size() && cwd.compare(0, r.size(), r) == 0 &&
                                                 cwd[r.size()] == '/');
    if (inside && (best < 0 || r.size() > bestLen)) {
      best = d;
      bestLen = r.size();
    }
  }
  if (best < 0) {
    best = t.Roots[2].empty() ? -1 : 2;
    for (int d = 0; d < 26 && best < 0; ++d)
      if (!t.Roots[d].empty()) best = d;
    t.CurDrive = best < 0 ? 2 : best;
    return;
  }
  t.CurDrive = best;
  std::string_view rest = std::string_view(cwd).substr(t.Roots[best] == "/" ? 1 : bestLen);
  std::vector<std::string>& names = t.CurDirs[best];
  while (!rest.empty()) {
    if (rest[0] == '/') {
      rest.remove_prefix(1);
      continue;
    }
    const auto slash = rest.find('/');
    names.push_back(Utf8ToCp437(rest.substr(0, slash)));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
}

DriveTable& Loaded() {
  DriveTable& t = Table();
  if (!t.Loaded) {
    t = DriveTable();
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
  DriveTable& t = Loaded();
  if (t.Roots[drive].empty()) return nullptr;
  if (create && drive == t.LazyDrive && !t.LazyMade) {
    MakeDirs(t.Roots[drive]);
    t.LazyMade = true;
  }
  return &t.Roots[drive];
}

int CurDrive() { return Loaded().CurDrive; }

std::vector<std::string>& CurDir(int drive) { return Loaded().CurDirs[drive]; }

}  // namespace detail

void ResetDrives() { Table().Loaded = false; }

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

std::string DriveRoot(char letter) {
  const std::string* r = detail::Root(detail::DriveIndex(letter));
  return r != nullptr ? *r : std::string();
}

}  // namespace dos
