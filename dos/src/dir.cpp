/*
 * Carries out DOS directory and file-entry operations on the host. A path is resolved to its host
 * path first, then the cases DOS refuses are sorted out, and only then is the host called, with
 * errno turned into a DOS error number. Each drive's current directory lives in detail::CurDir:
 * ChDir and RestoreDir replace it, GetDir and SaveDir read it. A search keeps its state in the
 * SearchRec, which FindFirst fills with names and FindNext uses up.
 */
#include "dos/dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>

#include "dos/cp437.h"
#include "dos/drives.h"
#include "dos/errors.h"
#include "internal.h"

namespace dos {

namespace {

std::int64_t HostDiskFree(const std::string& folder) {
  struct statvfs vfs;
  if (statvfs(folder.c_str(), &vfs) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
  return static_cast<std::int64_t>(vfs.f_bavail) * static_cast<std::int64_t>(vfs.f_frsize);
}

// DiskFree calls this without a check; it is never null, since SetDiskFreeQuery puts HostDiskFree
// back for a null query.
TDiskFreeQuery gDiskFreeQuery = HostDiskFree;

// Drive number (0 current, 1 = A) to index, or -1.
int DriveFromNumber(int drive) {
  if (drive == 0) return detail::CurDrive();
  if (drive < 1 || drive > 26) return -1;
  return drive - 1;
}

std::string ParentOf(const std::string& host) {
  const auto slash = host.rfind('/');
  return slash == 0 || slash == std::string::npos ? std::string("/") : host.substr(0, slash);
}

// Without a slash, rfind's npos plus 1 wraps to 0 and the whole string is returned.
std::string LastOf(const std::string& host) { return host.substr(host.rfind('/') + 1); }

// Read-only comes from the mode, and hidden, system and archive from one byte in an extended
// attribute. Without that byte a file counts as archive and a directory does not. The mask keeps a
// stored byte from setting other bits. A leading dot makes a name hidden whatever is stored, so
// SetFAttr cannot unhide it.
std::uint8_t AttrOf(const std::string& host, const struct stat& st) {
  std::uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= faDirectory;
  if (detail::IsReadOnlyMode(st.st_mode)) a |= faReadOnly;
  unsigned char kept = 0;
  if (getxattr(host.c_str(), detail::AttrXattr, &kept, 1) == 1) {
    a |= kept & (faHidden | faSysFile | faArchive);
  } else if (!S_ISDIR(st.st_mode)) {
    a |= faArchive;
  }
  const std::string name = LastOf(host);
  if (!name.empty() && name[0] == '.') a |= faHidden;
  return a;
}

// Packs local time as DOS does: years since 1980 from bit 25, month from 21, day from 16, hour
// from 11, minute from 5, and seconds halved, so 10:30:47 is stored as 10:30:46. Seven bits of
// year end at 2107, and later years are held there.
std::int32_t PackTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) return (1 << 21) | (1 << 16);  // 1 January 1980
  if (tm.tm_year > 80 + 127) tm.tm_year = 80 + 127;
  // Unsigned, because years from 2044 on reach the top bit; the returned value is then negative.
  const std::uint32_t v =
      (static_cast<std::uint32_t>(tm.tm_year - 80) << 25) |
      (static_cast<std::uint32_t>(tm.tm_mon + 1) << 21) | (static_cast<std::uint32_t>(tm.tm_mday) << 16) |
      (static_cast<std::uint32_t>(tm.tm_hour) << 11) | (static_cast<std::uint32_t>(tm.tm_min) << 5) |
      static_cast<std::uint32_t>(tm.tm_sec / 2);
  return static_cast<std::int32_t>(v);
}

// Matches without recursion by remembering the latest '*' and where its share of the name ends. On
// a mismatch that star takes one more character and matching resumes behind it. With "*.PAL" and
// "a.b.pal" the first dot fits, P fails against b, and the star grows until it holds "a.b". Both
// texts must be CP437, as bytes are compared.
bool WildMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || Cp437UpCase(static_cast<unsigned char>(pattern[p])) ==
                                         Cp437UpCase(static_cast<unsigned char>(name[n])))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

mode_t CurrentUmask() {
  // umask() tells the old mask only while setting a new one, so it is put back at once.
  const mode_t m = umask(0);
  umask(m);
  return m;
}

}  // namespace

int GetDir(int drive, std::string& dir) {
  const int d = DriveFromNumber(drive);
  const char letter = static_cast<char>('A' + (d < 0 ? 0 : d));
  dir = std::string(1, letter) + ":\\";
  if (d < 0 || !DriveExists(letter)) return deInvalidDrive;
  const detail::TCurDir& cur = detail::CurDir(d);
  // A directory on no drive shows as "C:\?" or "C:\?\SUB". Paths forbid '?', so ChDir cannot take
  // this text back; SaveDir and RestoreDir keep the levels themselves for that.
  if (cur.Here) dir += cur.Names.empty() ? "?" : "?\\";
  for (std::size_t i = 0; i < cur.Names.size(); ++i) {
    if (i > 0) dir += '\\';
    dir += cur.Names[i];
  }
  return deOk;
}

int ChDir(std::string_view path) {
  if (path.empty()) return deOk;
  if (path.size() >= 2 && path[1] == ':') {
    // The drive becomes current before the rest is resolved, and stays so if the rest fails.
    if (!SetCurDrive(path[0])) return deInvalidDrive;
    if (path.size() == 2) return deOk;
  }
  TResolvedPath r;
  detail::TResolveExtra extra;
  if (int e = detail::Resolve(path, r, false, &extra)) return e;
  if (!r.Exists || !r.IsDirectory) return dePathNotFound;
  detail::CurDir(detail::DriveIndex(r.Drive)) = std::move(extra.Levels);
  return deOk;
}

int SaveDir(TSavedDir& saved) {
  saved = TSavedDir();
  const int d = detail::CurDrive();
  if (int e = GetDir(0, saved.DosPath)) return e;
  const detail::TCurDir& cur = detail::CurDir(d);
  saved.Drive = static_cast<char>('A' + d);
  saved.Here = cur.Here;
  saved.Names = cur.Names;
  saved.HostNames = cur.HostNames;
  return deOk;
}

int RestoreDir(const TSavedDir& saved) {
  // A level with a non-empty host name, or a start outside the drive, cannot be reached through
  // DosPath.
  const bool byHost = saved.Here || std::any_of(saved.HostNames.begin(), saved.HostNames.end(),
                                                [](const auto& n) { return !n.empty(); });
  // What DOS can spell is entered by its name, as ChDir always did.
  if (!byHost) return ChDir(saved.DosPath);
  if (!SetCurDrive(saved.Drive)) return deInvalidDrive;
  if (saved.Names.size() != saved.HostNames.size()) return dePathNotFound;
  detail::TCurDir& cur = detail::CurDir(detail::DriveIndex(saved.Drive));
  detail::TCurDir before = std::move(cur);
  // Resolve(".") starts from the current directory, so the saved levels must be in place before it
  // can check them. If they no longer lead to a directory, the former ones return, though the
  // drive stays switched.
  cur = {saved.Here, saved.Names, saved.HostNames};
  TResolvedPath r;
  detail::TResolveExtra extra;
  if (detail::Resolve(".", r, false, &extra) != deOk || !r.IsDirectory) {
    cur = std::move(before);
    return dePathNotFound;
  }
  cur = std::move(extra.Levels);
  return deOk;
}

int MkDir(std::string_view path) {
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  // An existing entry of any kind, the root included, is refused; EnsureDir is the one that
  // accepts a directory already there.
  if (r.Exists || r.Names.empty()) return deAccessDenied;
  if (mkdir(r.HostPath.c_str(), 0777) != 0) return ErrnoToDos(errno, deAccessDenied);
  return deOk;
}

int EnsureDir(std::string_view path) {
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  if (r.Exists) return r.IsDirectory ? deOk : deAccessDenied;
  if (mkdir(r.HostPath.c_str(), 0777) == 0) return deOk;
  // Kept now, since the stat below may overwrite errno.
  const int error = errno;
  // Another program made it between the look and the creation.
  struct stat st {};
  if (error == EEXIST && stat(r.HostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return deOk;
  return ErrnoToDos(error, deAccessDenied);
}

int RmDir(std::string_view path) {
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  if (!r.Exists || !r.IsDirectory) return dePathNotFound;
  if (r.Names.empty()) return deAccessDenied;
  if (rmdir(r.HostPath.c_str()) != 0) return ErrnoToDos(errno, deAccessDenied);
  return deOk;
}

int Erase(std::string_view path) {
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  struct stat st;
  if (!r.Exists || lstat(r.HostPath.c_str(), &st) != 0) return deFileNotFound;
  // IsDirectory follows links, so a link to a directory is refused. For a link to a file the
  // read-only test is skipped, because unlink removes the link and leaves its target alone.
  if (r.IsDirectory || (!S_ISLNK(st.st_mode) && detail::IsReadOnlyMode(st.st_mode))) return deAccessDenied;
  if (unlink(r.HostPath.c_str()) != 0) return ErrnoToDos(errno, deAccessDenied);
  return deOk;
}

int Rename(std::string_view from, std::string_view to) {
  TResolvedPath a, b;
  if (int e = ResolvePath(from, a)) return e;
  if (int e = ResolvePath(to, b)) return e;
  if (a.Drive != b.Drive) return deNotSameDevice;
  if (!a.Exists || a.Names.empty()) return deFileNotFound;
  // Must come before the test of b.Exists, which would refuse a file renamed to itself.
  if (b.HostPath == a.HostPath) return deOk;
  // The host's rename would silently replace an existing file.
  if (b.Exists || b.Names.empty()) return deAccessDenied;
  if (rename(a.HostPath.c_str(), b.HostPath.c_str()) != 0) return ErrnoToDos(errno, deAccessDenied);
  return deOk;
}

std::int32_t DiskFree(int drive) {
  const std::string* root = detail::Root(DriveFromNumber(drive));
  if (root == nullptr) return -1;
  const std::int64_t bytes = gDiskFreeQuery(*root);
  if (bytes < 0) return -1;
  // The result has 32 bits, so 8 GB free is reported as 2147483647.
  return bytes > 2147483647 ? 2147483647 : static_cast<std::int32_t>(bytes);
}

void SetDiskFreeQuery(TDiskFreeQuery query) { gDiskFreeQuery = query != nullptr ? query : HostDiskFree; }

int FindFirst(std::string_view path, std::uint8_t attr, SearchRec& s) {
  // Cleared first, so that FindNext finds nothing after a failed FindFirst. All matching names are
  // gathered before the first is returned, so the caller may erase or create files during the
  // search.
  s.Pending.clear();
  s.Mask = attr;
  TResolvedPath r;
  if (int e = detail::Resolve(path, r, true)) return e;
  if (r.Names.empty()) return deNoMoreFiles;
  s.HostDir = ParentOf(r.HostPath);
  const std::string& pattern = r.Names.back();
  if (pattern.find_first_of("*?") == std::string::npos) {
    if (!r.Exists) return deNoMoreFiles;
    s.Pending.push_back(LastOf(r.HostPath));
  } else {
    // As a plain pattern "*.*" would demand a dot; DOS means every name by it.
    const std::string_view effective = pattern == "*.*" ? std::string_view("*") : std::string_view(pattern);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(s.HostDir.c_str()), closedir);
    if (!dir) return dePathNotFound;
    std::string asDos;
    while (const dirent* e = readdir(dir.get())) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      // A host name that DOS cannot spell is not listed.
      if (!Utf8ToCp437Strict(name, asDos) || asDos.find_first_of("\\\"*:<>?|") != std::string::npos) continue;
      if (std::any_of(asDos.begin(), asDos.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        continue;
      if (WildMatch(effective, asDos)) s.Pending.emplace_back(name);
    }
    // readdir gives no fixed order, so sorting makes searches repeatable.
    std::sort(s.Pending.begin(), s.Pending.end());
  }
  std::reverse(s.Pending.begin(), s.Pending.end());  // FindNext takes from the back
  return FindNext(s);
}

int FindNext(SearchRec& s) {
  while (!s.Pending.empty()) {
    const std::string name = std::move(s.Pending.back());
    s.Pending.pop_back();
    const std::string host = detail::JoinHost(s.HostDir, name);
    struct stat st;
    // Skips what has vanished since FindFirst, and links whose target is missing.
    if (stat(host.c_str(), &st) != 0) continue;
    const std::uint8_t a = AttrOf(host, st);
    // Each of these three bits the entry has must be in the mask, so a hidden directory needs both
    // faHidden and faDirectory. Read-only and archive never exclude an entry.
    if ((a & (faHidden | faSysFile | faDirectory) & ~s.Mask) != 0) continue;
    s.Attr = a;
    s.Time = PackTime(st.st_mtime);
    s.Size = st.st_size > 2147483647 ? 2147483647 : static_cast<std::int32_t>(st.st_size);
    Utf8ToCp437Strict(name, s.Name);
    return deOk;
  }
  return deNoMoreFiles;
}

int GetFAttr(std::string_view path, std::uint16_t& attr) {
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  struct stat st;
  if (!r.Exists || stat(r.HostPath.c_str(), &st) != 0) return deFileNotFound;
  attr = AttrOf(r.HostPath, st);
  return deOk;
}

int SetFAttr(std::string_view path, std::uint16_t attr) {
  if ((attr & (faDirectory | faVolumeID)) != 0) return deAccessDenied;
  TResolvedPath r;
  if (int e = ResolvePath(path, r)) return e;
  struct stat st;
  if (!r.Exists || stat(r.HostPath.c_str(), &st) != 0) return deFileNotFound;
  // A pipe, a device or a socket has no attributes of a file to change: its mode
  // is the machine's, not the user's.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return deAccessDenied;
  mode_t mode = st.st_mode & 07777;
  if ((attr & faReadOnly) != 0) {
    mode &= ~static_cast<mode_t>(0222);
  } else if (detail::IsReadOnlyMode(mode)) {
    // Gives write permission back as the umask allows, and to the owner in any case: 0444 becomes
    // 0644 under umask 022 and 0664 under 002. A mode that is not read-only is left as it is.
    mode |= (0222 & ~CurrentUmask()) | S_IWUSR;
  }
  // An unchanged mode needs no chmod, which would fail on another user's file.
  if (mode != (st.st_mode & 07777) && chmod(r.HostPath.c_str(), mode) != 0)
    return ErrnoToDos(errno, deAccessDenied);
  const unsigned char kept = static_cast<unsigned char>(attr & (faHidden | faSysFile | faArchive));
  setxattr(r.HostPath.c_str(), detail::AttrXattr, &kept, 1, 0);  // not every file system keeps them
  return deOk;
}

}  // namespace dos
