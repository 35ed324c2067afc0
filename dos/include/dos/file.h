// Files of bytes.
//
// TFile is one open file, closed by its destructor. Opening operations return a
// DOS error number (0 for success). BlockRead and BlockWrite return the count
// done; a full disk, a quota or a file-size limit only shortens the count of a
// write, and a real I/O fault is kept for IOResult (deDiskReadError or
// deDiskWriteError), as the run-time library reports it after the call.
//
// A created file whose name ends in .EXE, .COM or .BAT gets the host's execute
// permission, as DOS runs such files by their extension; other files lose it.
// A file without any write permission bit is read-only: it opens for reading only.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

enum : int { fmRead = 0, fmWrite = 1, fmReadWrite = 2 };

// What Replace does with an existing file that may be written, in a folder that
// takes no new file (a shared installation: the folder closed to the user, its
// files open to all): refuse (deAccessDenied), or write the file over in place, as
// DOS did: from its start, then flushed, then cut to the new length, never emptied
// first.
enum class TClosedFolder { Refuse, WriteInPlace };

// What Replace does with a name that is a symbolic link: write the file it leads to,
// so that a user's link to a file kept elsewhere stays (a settings file), or put the
// new file in the link's own place and never write through it (a copy, which must
// leave alone what the link leads to: the packaged program). A link that leads
// nowhere is then a name like any absent one.
enum class TOnLink { WriteThrough, ReplaceLink };

class TFile {
 public:
  TFile() = default;
  // Closes the file; a replacement that was never closed is abandoned instead.
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  TFile(TFile&& other) noexcept;
  TFile& operator=(TFile&& other) noexcept;

  // Opens an existing file. deFileNotFound, dePathNotFound, deAccessDenied (a
  // directory, or writing a read-only file), deTooManyOpenFiles, deInvalidDrive.
  int Reset(std::string_view path, int mode = fmRead);
  // Opens for reading the file of this name (matched as a DOS name is) in the
  // running program's own folder, found on the host as ProgramPath finds it (the
  // folder of the path it was started by), so also when DOS cannot spell that folder
  // or no drive holds it. Name() then gives the folder as "?". Errors as Reset.
  int ResetBesideProgram(std::string_view name);
  // Creates the file, or empties an existing one (keeping its on-disk name),
  // open for reading and writing. A pipe or a character device in the file's place
  // (a link to /dev/null) is opened for writing where it stands, as DOS opened its
  // devices: nothing is emptied, made or renamed; a pipe that nobody reads is
  // deAccessDenied. A socket or a block device is deAccessDenied.
  int Rewrite(std::string_view path);
  // Like Rewrite, but the content goes to a new file beside the old one, which
  // takes the old one's name in Close, and only when every write was complete.
  // For a symbolic link that is the file the link leads to, so the link stays
  // (deAccessDenied when that file's folder takes no new file), unless onLink says
  // ReplaceLink. A file with other hard links becomes a file of its own: the other
  // names keep the old content. A pipe or a device is written where it stands, as
  // by Rewrite.
  int Replace(std::string_view path, TClosedFolder closedFolder = TClosedFolder::Refuse,
              TOnLink onLink = TOnLink::WriteThrough);
  // For a replacement: deDiskWriteError, and the old file stays, when a write was
  // short or failed (written over in place, the file is then left as far as it got).
  int Close();
  // Ends a replacement without putting it in force: the old file stays as it was,
  // the new one is removed (written over in place, the writes so far stand, and the
  // old tail is not cut). Any other file is closed.
  void Abandon();
  // A replacement whose content is all written lets go of its descriptor until
  // Close opens the new file again to flush and rename it: one descriptor fewer
  // while the replacement waits. deOk, or the error of the writes so far (the file
  // then stays open); anything but a replacement to a new file stays open as it is.
  int Park();
  bool IsOpen() const { return Fd >= 0 || Parked; }
  bool IsReplacing() const { return Replacing; }
  // Replace writes over the old file itself: each write is then in force at once.
  bool WritesInPlace() const { return InPlace; }

  int Seek(std::int64_t pos);  // past the end is allowed; reading there gives 0 bytes
  std::int64_t FilePos();      // -1 on failure
  std::int64_t FileSize();     // -1 on failure
  int Truncate();              // cuts the file at the current position
  std::size_t BlockRead(void* buf, std::size_t count);
  std::size_t BlockWrite(const void* buf, std::size_t count);

  // The error of the last failed BlockRead, BlockWrite, Seek, FilePos or FileSize
  // since the last call; reading it clears it.
  int IOResult();

  // The DOS path the file was opened by, names in their on-disk case.
  const std::string& Name() const { return DosName; }

 private:
  void Forget();
  void Release();  // close, or abandon an unfinished replacement
  int OverwriteInPlace(const std::string& target, const std::string& dosName);
  int OpenStream(const std::string& target, const std::string& dosName);
  // Takes over an open descriptor as the file opened by dosName in mode.
  void Adopt(int fd, int mode, const std::string& dosName);

  int Fd = -1;
  int Mode = fmRead;
  int Error = 0;
  std::string DosName;
  // A replacement in progress.
  bool Replacing = false;
  bool Incomplete = false;
  std::string TempHost;
  std::string TargetHost;
  bool TargetExisted = false;
  mode_t TargetMode = 0;
  // A replacement written over the old file itself, and how far its content goes.
  bool InPlace = false;
  std::int64_t InPlaceEnd = 0;
  // A pipe or a device written where it stands.
  bool Stream = false;
  // A replacement without its descriptor until Close.
  bool Parked = false;
};

// Removes the temporary files of replacements still being written, so that a
// program ended by a signal in the middle of a write leaves no litter beside the
// file it was replacing. Safe to call from a signal handler.
void RemoveUnfinishedReplacements() noexcept;

// What LinkInPlace did.
enum class TLinkOutcome { Linked, NoLinks, Failed };

// Puts a symbolic link to the host file `hostTarget` in the place of the entry at
// `path`: the link is made beside it under a temporary name and renamed over it, so
// that the name always holds the old entry or the link, never nothing. NoLinks where
// the folder's file system holds no symbolic links (EPERM, EOPNOTSUPP), Failed for
// anything else; either way the old entry stays, and `hostError` tells the host's
// reason (an errno).
TLinkOutcome LinkInPlace(std::string_view path, const std::string& hostTarget, int& hostError);

// Writes the whole content to the file by way of TFile::Replace.
int ReplaceFile(std::string_view path, std::string_view content,
                TClosedFolder closedFolder = TClosedFolder::Refuse);

}  // namespace dos
