#include "dos/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "dos/cp437.h"
#include "dos/errors.h"
#include "internal.h"

namespace dos {

namespace detail {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Cp437UpCase(static_cast<unsigned char>(a[i])) != Cp437UpCase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string JoinHost(const std::string& dir, const std::string& utf8Name) {
  return dir == "/" ? "/" + utf8Name : dir + "/" + utf8Name;
}

std::optional<std::string> MatchEntry(const std::string& hostDir, std::string_view cp437Name,
                                      struct stat& st) {
  const std::string exact = Cp437ToUtf8(cp437Name);
  if (lstat(JoinHost(hostDir, exact).c_str(), &st) == 0) return exact;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.c_str()), closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  std::string asDos;
  while (const dirent* e = readdir(dir.get())) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!Utf8ToCp437Strict(name, asDos) || !SameName(asDos, cp437Name)) continue;
    // Several host names may differ only in case; take the same one every time.
    if (!best || name < *best) best = std::string(name);
  }
  // It may have gone since it was listed.
  if (best && lstat(JoinHost(hostDir, *best).c_str(), &st) != 0) best.reset();
  return best;
}

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool ValidNameChar(unsigned char c, bool wildcards) {
  if (c < 32) return false;
  switch (c) {
    case '*':
    case '?': return wildcards;
    case '"':
    case ':':
    case '<':
    case '>':
    case '|': return false;
    default: return true;
  }
}

bool IsDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool DosCanSpell(std::string_view hostName) {
  std::string dos;
  if (!Utf8ToCp437Strict(hostName, dos) || dos.empty() || dos == "." || dos == "..") return false;
  for (char c : dos)
    if (IsSeparator(c) || !ValidNameChar(static_cast<unsigned char>(c), false)) return false;
  return Cp437ToUtf8(dos) == hostName;
}

std::string SpellHostName(std::string_view hostName) {
  // Character by character, so that only what DOS cannot spell becomes '?': a
  // look-alike (β for ß) too, whose spelling would name another entry. A malformed
  // byte is one character.
  std::string dos, one;
  for (std::size_t i = 0; i < hostName.size();) {
    const auto lead = static_cast<unsigned char>(hostName[i]);
    std::size_t n = lead < 0x80             ? 1
                    : (lead & 0xE0) == 0xC0 ? 2
                    : (lead & 0xF0) == 0xE0 ? 3
                    : (lead & 0xF8) == 0xF0 ? 4
                                            : 1;
    if (i + n > hostName.size()) n = 1;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(hostName[i + k]) & 0xC0) != 0x80) n = 1;
    const std::string_view seq = hostName.substr(i, n);
    const bool spelled = Utf8ToCp437Strict(seq, one) && one.size() == 1 && Cp437ToUtf8(one) == seq &&
                         !IsSeparator(one[0]) && ValidNameChar(static_cast<unsigned char>(one[0]), false);
    dos += spelled ? one[0] : '?';
    i += n;
  }
  return dos;
}

namespace {

// The names of a DOS path without its drive, each checked for characters DOS paths
// forbid; with `wildcards` the last may hold '*' and '?'.
int SplitNames(std::string_view path, bool wildcards, std::vector<std::string>& parts) {
  while (!path.empty()) {
    if (IsSeparator(path[0])) {
      path.remove_prefix(1);
      continue;
    }
    std::size_t n = 0;
    while (n < path.size() && !IsSeparator(path[n])) ++n;
    parts.emplace_back(path.substr(0, n));
    path.remove_prefix(n);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (char c : parts[i])
      if (!ValidNameChar(static_cast<unsigned char>(c), wildcards && i + 1 == parts.size()))
        return dePathNotFound;
  }
  return deOk;
}

// The levels the names lead to from the drive's root or its current directory, "."
// and ".." taken away. A level with a host name is the one the current directory was
// found as; every other level is matched by its DOS name.
TCurDir LevelsOf(int drive, bool rooted, std::vector<std::string>& parts) {
  TCurDir levels;
  if (!rooted) levels = CurDir(drive);
  for (std::string& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!levels.Names.empty()) {
        levels.Names.pop_back();
        levels.HostNames.pop_back();
      }
      continue;
    }
    levels.Names.push_back(std::move(p));
    levels.HostNames.emplace_back();
  }
  return levels;
}

// Where the levels lead on the host, and what is there.
struct TWalk {
  std::string Host;
  struct stat St {};
  bool Exists = true;
  bool IsDir = true;  // learnt from each level's lookup, or checked for the start
  bool IsLink = false;
};

// Looks each level up once from `host` (a link costs one more look), and spells the
// names found in their on-disk case. Only the last name may be missing.
int WalkLevels(TCurDir& levels, std::string host, TWalk& walk) {
  std::vector<std::string>& names = levels.Names;
  std::vector<std::string>& hostNames = levels.HostNames;
  walk.Host = std::move(host);
  if (names.empty()) {
    walk.Exists = stat(walk.Host.c_str(), &walk.St) == 0;
    walk.IsDir = walk.Exists && S_ISDIR(walk.St.st_mode);
  }
  std::size_t from = 0;
  if (names.size() > 1) {
    // The folders above the last name, each spelt as on disk, are found by one look
    // at their whole path, however deep: links are followed there as level by level.
    // A folder spelt otherwise, or missing, is left to the walk below.
    std::string folder = walk.Host;
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
      folder = JoinHost(folder, hostNames[i].empty() ? Cp437ToUtf8(names[i]) : hostNames[i]);
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      walk.Host = std::move(folder);
      walk.St = st;
      from = names.size() - 1;
    }
  }
  for (std::size_t i = from; i < names.size(); ++i) {
    if (!walk.IsDir) return dePathNotFound;
    const bool last = i + 1 == names.size();
    std::optional<std::string> onDisk;
    if (!hostNames[i].empty()) {
      if (lstat(JoinHost(walk.Host, hostNames[i]).c_str(), &walk.St) == 0) onDisk = hostNames[i];
    } else if (names[i].find_first_of("*?") == std::string::npos) {
      onDisk = MatchEntry(walk.Host, names[i], walk.St);
      if (onDisk) Utf8ToCp437Strict(*onDisk, names[i]);
    }
    if (onDisk) {
      walk.Host = JoinHost(walk.Host, *onDisk);
      walk.IsLink = S_ISLNK(walk.St.st_mode);
      walk.Exists = !walk.IsLink || stat(walk.Host.c_str(), &walk.St) == 0;
      walk.IsDir = walk.Exists && S_ISDIR(walk.St.st_mode);
      if (!last && !walk.IsDir) return dePathNotFound;
    } else {
      // Nothing found in a folder that is not one: the path, not the name, is missing.
      if (i == 0 && !IsDirectory(walk.Host)) return dePathNotFound;
      if (!last) return dePathNotFound;
      walk.Host = JoinHost(walk.Host, hostNames[i].empty() ? Cp437ToUtf8(names[i]) : hostNames[i]);
      walk.Exists = walk.IsDir = walk.IsLink = false;
    }
  }
  return deOk;
}

// The full DOS path of the levels; the host's own current directory, reached without
// its path, shows as "?".
std::string DosPathOf(char driveLetter, const TCurDir& levels) {
  std::string dosPath = std::string(1, driveLetter) + ":\\";
  if (levels.Here) dosPath += levels.Names.empty() ? "?" : "?\\";
  for (std::size_t i = 0; i < levels.Names.size(); ++i) {
    if (i > 0) dosPath += '\\';
    dosPath += levels.Names[i];
  }
  return dosPath;
}

}  // namespace

int Resolve(std::string_view path, TResolvedPath& out, bool wildcards, TResolveExtra* extra) {
  out = TResolvedPath();
  int drive = CurDrive();
  if (path.size() >= 2 && path[1] == ':') {
    drive = DriveIndex(path[0]);
    if (drive < 0) return deInvalidDrive;
    path.remove_prefix(2);
  }
  const bool rooted = !path.empty() && IsSeparator(path[0]);
  std::vector<std::string> parts;
  if (int e = SplitNames(path, wildcards, parts)) return e;
  const std::string* root = Root(drive);
  if (root == nullptr) return deInvalidDrive;

  TCurDir levels = LevelsOf(drive, rooted, parts);
  // The host's own current directory is reached relatively, so that it is found
  // whatever its path, even one too long to give.
  TWalk walk;
  if (int e = WalkLevels(levels, levels.Here ? std::string(".") : *root, walk)) return e;

  out.Drive = static_cast<char>('A' + drive);
  out.DosPath = DosPathOf(out.Drive, levels);
  out.Names = levels.Names;
  out.HostPath = std::move(walk.Host);
  out.Exists = walk.Exists;
  out.IsDirectory = walk.IsDir;
  if (extra != nullptr) {
    extra->St = walk.St;
    extra->IsLink = walk.IsLink;
    extra->Levels = std::move(levels);
  }
  return deOk;
}

}  // namespace detail

int ResolvePath(std::string_view dosPath, TResolvedPath& out) { return detail::Resolve(dosPath, out, false); }

bool HostToDosPath(std::string_view hostPath, std::string& dosPath) {
  std::string abs(hostPath);
  if (abs.empty() || abs[0] != '/') {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return false;
    abs = std::string(buf) + "/" + abs;
  }
  char real[PATH_MAX];
  if (realpath(abs.c_str(), real) != nullptr) abs = real;
  // Lexical clean-up for a path that does not exist (yet).
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < abs.size();) {
    std::size_t j = abs.find('/', i);
    if (j == std::string::npos) j = abs.size();
    const std::string part = abs.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  int best = -1;
  std::size_t bestDepth = 0;
  for (int d = 0; d < 26; ++d) {
    const std::string* root = detail::Root(d, false);
    if (root == nullptr) continue;
    std::vector<std::string> rootParts;
    for (std::size_t i = 0; i < root->size();) {
      std::size_t j = root->find('/', i);
      if (j == std::string::npos) j = root->size();
      if (j > i) rootParts.push_back(root->substr(i, j - i));
      i = j + 1;
    }
    if (rootParts.size() > parts.size()) continue;
    bool inside = true;
    for (std::size_t k = 0; k < rootParts.size() && inside; ++k) inside = rootParts[k] == parts[k];
    if (inside && (best < 0 || rootParts.size() > bestDepth)) {
      best = d;
      bestDepth = rootParts.size();
    }
  }
  if (best < 0) return false;
  std::string result = std::string(1, static_cast<char>('A' + best)) + ":\\";
  std::string name;
  for (std::size_t k = bestDepth; k < parts.size(); ++k) {
    // A name DOS cannot spell would give a path that finds nothing, or another file.
    if (!detail::DosCanSpell(parts[k]) || !Utf8ToCp437Strict(parts[k], name)) return false;
    if (k > bestDepth) result += '\\';
    result += name;
  }
  dosPath = std::move(result);
  return true;
}

void FSplit(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  const auto cut = path.find_last_of("\\/:");
  const std::size_t nameStart = cut == std::string_view::npos ? 0 : cut + 1;
  dir = std::string(path.substr(0, nameStart));
  const std::string_view rest = path.substr(nameStart);
  const auto dot = rest.rfind('.');
  name = std::string(rest.substr(0, dot));
  ext = dot == std::string_view::npos ? std::string() : std::string(rest.substr(dot));
}

}  // namespace dos
