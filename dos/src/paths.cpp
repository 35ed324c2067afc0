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

int Resolve(std::string_view path, TResolvedPath& out, bool wildcards, TResolveExtra* extra) {
  out = TResolvedPath();
  int drive = CurDrive();
  if (path.size() >= 2 && path[1] == ':') {
    drive = DriveIndex(path[0]);
    if (drive < 0) return deInvalidDrive;
    path.remove_prefix(2);
  }
  std::vector<std::string> parts;
  bool rooted = !path.empty() && IsSeparator(path[0]);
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
  const std::string* root = Root(drive);
  if (root == nullptr) return deInvalidDrive;

  // A level with a host name is the one the current directory was found as; every
  // other level is matched by its DOS name.
  TCurDir levels;
  if (!rooted) levels = CurDir(drive);
  std::vector<std::string>& names = levels.Names;
  std::vector<std::string>& hostNames = levels.HostNames;
  for (std::string& p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (!names.empty()) {
        names.pop_back();
        hostNames.pop_back();
      }
      continue;
    }
    names.push_back(std::move(p));
    hostNames.emplace_back();
  }

  // The host's own current directory is reached relatively, so that it is found
  // whatever its path, even one too long to give.
  std::string host = levels.Here ? std::string(".") : *root;
  struct stat st {};
  bool exists = true;
  bool isDir = true;  // learnt from the first level's lookup, or checked below
  bool isLink = false;
  if (names.empty()) {
    exists = stat(host.c_str(), &st) == 0;
    isDir = exists && S_ISDIR(st.st_mode);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!isDir) return dePathNotFound;
    const bool last = i + 1 == names.size();
    std::optional<std::string> onDisk;
    if (!hostNames[i].empty()) {
      if (lstat(JoinHost(host, hostNames[i]).c_str(), &st) == 0) onDisk = hostNames[i];
    } else if (names[i].find_first_of("*?") == std::string::npos) {
      onDisk = MatchEntry(host, names[i], st);
      if (onDisk) Utf8ToCp437Strict(*onDisk, names[i]);
    }
    if (onDisk) {
      host = JoinHost(host, *onDisk);
      isLink = S_ISLNK(st.st_mode);
      exists = !isLink || stat(host.c_str(), &st) == 0;
      isDir = exists && S_ISDIR(st.st_mode);
      if (!last && !isDir) return dePathNotFound;
    } else {
      // Nothing found in a folder that is not one: the path, not the name, is missing.
      if (i == 0 && !IsDirectory(host)) return dePathNotFound;
      if (!last) return dePathNotFound;
      host = JoinHost(host, hostNames[i].empty() ? Cp437ToUtf8(names[i]) : hostNames[i]);
      exists = isDir = isLink = false;
    }
  }

  out.Drive = static_cast<char>('A' + drive);
  out.DosPath = std::string(1, out.Drive) + ":\\";
  if (levels.Here) out.DosPath += names.empty() ? "?" : "?\\";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.DosPath += '\\';
    out.DosPath += names[i];
  }
  out.Names = names;
  out.HostPath = std::move(host);
  out.Exists = exists;
  out.IsDirectory = isDir;
  if (extra != nullptr) {
    extra->St = st;
    extra->IsLink = isLink;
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
