#include "installer/install_procedure.h"

#include <array>
#include <memory>
#include <string>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/leftovers.h"
#include "dos/paths.h"
#include "dos/runerror.h"
#include "dos/system.h"
#include "installer/install_messages.h"
#include "installer/setup_app.h"
#include "installer/startup_file.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/screen.h"
#include "tv/statictext.h"

namespace {

TInstallWait gInstallWait = dos::Delay;

std::string RootPath(char drive) { return std::string(1, drive) + ":\\"; }

struct TCopyEntry {
  std::string_view Source;
  std::string_view Dest;
};

// The verse program's files, in the order they are copied.
constexpr TCopyEntry CopyList[] = {
    {"Sorelt30.dat", "Sorelt30.dat"}, {"Sorelt30.ex_", "Sorelt30.exe"}, {"Color.Pal", "Color.Pal"},
    {"Help.hlp", "Help.hlp"},         {"Sorelt30.ini", "Sorelt30.ini"},
};

// A box put on the desktop and drawn at once, without a modal loop, for as long as
// the object lives.
class TShownBox {
 public:
  TShownBox(const TRect& bounds, std::string_view title, const TRect& textBounds, std::string_view text) {
    auto d = std::make_unique<TDialog>(bounds, title);
    d->Options |= ofCentered;
    d->Flags = 0;
    d->Insert(std::make_unique<TStaticText>(textBounds, text));
    Box = Desktop->Insert(std::move(d));
    // Shown now: the program does not wait for input while the box is up.
    TScreen::Flush();
  }
  ~TShownBox() { Close(); }
  TShownBox(const TShownBox&) = delete;
  TShownBox& operator=(const TShownBox&) = delete;
  void Close() {
    if (Box) Desktop->Delete(Box);
    Box = nullptr;
  }

 private:
  TDialog* Box = nullptr;
};

char UpCaseLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void SetInstallWait(TInstallWait wait) { gInstallWait = wait != nullptr ? wait : dos::Delay; }

int MakePath(char drive, std::string_view directory) {
  std::string d(directory);
  for (char& c : d)
    if (c == '\\') c = '/';
  d += '/';
  std::size_t levelStart = 0;
  for (std::size_t p = d.find('/'); p != std::string::npos; p = d.find('/', p + 1)) {
    // An empty level would name the level above again (or the root).
    if (p == levelStart) return dos::deAccessDenied;
    d[p] = '\\';
    levelStart = p + 1;
    // A level that is there, or that a setup running beside this one has just
    // made, is kept as it is.
    if (int e = dos::EnsureDir(RootPath(drive) + d.substr(0, p))) return e;
  }
  return dos::deOk;
}

bool EnsureDirectory(const TInstallData& data) {
  const char drive = data.Drive.Chars[0];
  const std::string directory = data.Directory.Str();
  // The start line is split at blanks, so it could never run from such a directory;
  // wildcards would let the search below take another entry for the target.
  if (directory.find_first_of(" *?") != std::string::npos) return false;
  const std::string path = RootPath(drive) + directory;
  // An empty level (a leading separator, two in a row, no directory at all) would
  // put separators into the start line that DOS cannot follow.
  std::string levels = "\\" + directory + "\\";
  for (char& c : levels)
    if (c == '/') c = '\\';
  if (levels.find("\\\\") != std::string::npos) return false;
  dos::SearchRec s;
  if (dos::FindFirst(path, dos::faDirectory, s) == dos::deOk) return true;
  return MakePath(drive, directory) == dos::deOk;
}

bool CopyFile(std::string_view source, std::string_view dest) {
  // Setup started in the target directory: copying a file onto itself is no copy.
  dos::TResolvedPath from, to;
  if (dos::ResolvePath(source, from) == dos::deOk && dos::ResolvePath(dest, to) == dos::deOk && from.Exists &&
      to.Exists && from.HostPath == to.HostPath)
    return false;
  dos::TFile in;
  if (in.Reset(source, dos::fmRead) != dos::deOk) return false;
  // Written beside the old file, which keeps its content until the copy is complete.
  // A link in the file's place (the packaged program, linked after an earlier
  // setup) is replaced, never written through.
  dos::TFile out;
  if (out.Replace(dest, dos::TClosedFolder::Refuse, dos::TOnLink::ReplaceLink) != dos::deOk) return false;
  std::array<unsigned char, 2048> buffer;
  for (;;) {
    const std::size_t got = in.BlockRead(buffer.data(), buffer.size());
    if (int e = in.IOResult()) {
      out = dos::TFile();
      dos::RunError(e, in.Name());
    }
    if (got == 0) break;
    const std::size_t put = out.BlockWrite(buffer.data(), got);
    if (int e = out.IOResult()) {
      const std::string name = out.Name();
      out = dos::TFile();
      dos::RunError(e, name);
    }
    // A full disk: the old file stays when `out` is abandoned.
    if (put < got) return false;
  }
  in.Close();
  return out.Close() == dos::deOk;
}

void TSetupApp::Install() {
  TInstallData data;
  if (ExecInstallDialog(data) != cmOK) return;

  std::string directory = data.Directory.Str();
  if (!directory.empty() && directory.back() == '\\') directory.pop_back();
  data.Directory.Assign(directory);

  // An empty drive field names no drive.
  if (data.Drive.Length == 0) {
    InvalidDriveMessage();
    return;
  }
  const char drive = UpCaseLetter(data.Drive.Chars[0]);
  data.Drive.Chars[0] = drive;
  // "A" is drive 1; "@" would be 0, which DOS takes for the current drive.
  const int driveNumber = static_cast<unsigned char>(drive) - 64;
  if (driveNumber < 1 || driveNumber > 26) {
    InvalidDriveMessage();
    return;
  }
  const std::int32_t free = dos::DiskFree(driveNumber);
  if (free < 0) {
    InvalidDriveMessage();
    return;
  }
  if (free < RequiredFreeSpace) {
    NoSpaceMessage();
    return;
  }

  if (!EnsureDirectory(data)) {
    DirectoryErrorMessage();
    return;
  }

  const std::string target = RootPath(drive) + directory;
  {
    TShownBox busy(TRect(1, 1, 21, 4), "<> Busy <>", TRect(2, 1, 18, 2), "Please wait ....");
    // An earlier installation that was killed in the middle of a copy left its
    // temporary file, as large as the file it was copying.
    dos::RemoveReplacementLeftovers(target);
    for (const TCopyEntry& entry : CopyList) {
      if (!CopyFile(entry.Source, target + "\\" + std::string(entry.Dest))) {
        busy.Close();
        CopyErrorMessage();
        return;
      }
    }
  }

  UpdateStartupFile(target + "\\Sorelt30.exe \\" + directory, drive);

  TShownBox done(TRect(1, 1, 29, 6), "", TRect(3, 2, 25, 3), "Installation Complete.");
  gInstallWait(CompletionWaitMs);
}
