#include "installer/startup_file.h"

#include <cstdint>
#include <memory>
#include <string>

#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/runerror.h"
#include "dos/textfile.h"
#include "installer/install_messages.h"
#include "tv/app.h"
#include "tv/button.h"
#include "tv/desktop.h"
#include "tv/dialog.h"
#include "tv/msgbox.h"
#include "tv/statictext.h"

namespace {

constexpr std::size_t MaxText = 255;

// A confirmation dialog of the given height with its two buttons and its text; the
// default button has the focus, so that Enter presses it.
std::uint16_t RunConfirmation(int height, int textBottom, std::string_view defaultTitle, std::uint16_t defaultCommand,
                              std::string_view otherTitle, std::uint16_t otherCommand, std::string_view text) {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 51, height), " <> Confirmation <> ");
  d->Options |= ofCentered;
  d->Flags = 0;
  const int buttonTop = height - 3;
  auto* byDefault = d->Insert(
      std::make_unique<TButton>(TRect(3, buttonTop, 16, buttonTop + 2), defaultTitle, defaultCommand, bfDefault));
  d->Insert(std::make_unique<TButton>(TRect(34, buttonTop, 47, buttonTop + 2), otherTitle, otherCommand, bfNormal));
  d->Insert(std::make_unique<TStaticText>(TRect(2, 2, 50, textBottom),
                                          text.substr(0, MaxText)));
  byDefault->Select();
  return Desktop->ExecView(d.get());
}

// The end of the start-up file as it was before the line is added: its size and its
// last bytes, which appending may cut at a character 26.
struct TFileEnd {
  std::int64_t Size = -1;
  std::int64_t TailStart = 0;
  std::string Tail;
};

TFileEnd SaveFileEnd(const std::string& name) {
  TFileEnd end;
  dos::TFile f;
  if (f.Reset(name, dos::fmRead) != dos::deOk) return end;
  const std::int64_t size = f.FileSize();
  if (size < 0) return end;
  end.TailStart = size > 128 ? size - 128 : 0;
  end.Tail.resize(static_cast<std::size_t>(size - end.TailStart));
  if (f.Seek(end.TailStart) != dos::deOk || f.BlockRead(end.Tail.data(), end.Tail.size()) != end.Tail.size())
    return TFileEnd{};
  end.Size = size;
  return end;
}

// A line that the disk took only in part would run as a broken command at every
// start: the file gets back the end it had.
void RestoreFileEnd(const std::string& name, const TFileEnd& end) {
  if (end.Size < 0) return;
  dos::TFile f;
  if (f.Reset(name, dos::fmReadWrite) != dos::deOk) return;
  if (f.Seek(end.Size) == dos::deOk && f.Truncate() == dos::deOk && f.Seek(end.TailStart) == dos::deOk)
    f.BlockWrite(end.Tail.data(), end.Tail.size());
  f.Close();
}

// Only a CR ends a line when the file is read: a lone LF at the end (a file edited
// elsewhere) would glue the new line to the last one, and the next installation would
// not find it. A CR LF split at the start of the saved bytes counts as a line end.
bool EndsWithLoneLineFeed(const TFileEnd& end) {
  const std::string_view kept = std::string_view(end.Tail).substr(0, end.Tail.find('\x1a'));
  if (kept.empty() || kept.back() != '\n') return false;
  if (kept.size() >= 2) return kept[kept.size() - 2] != '\r';
  return end.TailStart == 0;
}

}  // namespace

void UpperCaseString(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool ConfirmAdd(std::string_view line) {
  if (LowMemory()) return false;
  std::string text =
      "Setup is about to add the following line \r"
      "to your autoexec.bat file :\r"
      "\r"
      "\x03";
  text += line;
  return RunConfirmation(11, 7, "~D~on't Add", cmCancel, "~A~dd", cmOK, text) == cmOK;
}

std::uint16_t ConfirmNotAdded(std::string_view line) {
  if (LowMemory()) return cmOK;
  std::string text =
      "Your autoexec.bat file has not been changed.\r"
      "A verse will not be displayed when your\r"
      "computer is booted unless you add the \r"
      "following line to your autoexec.bat file :\r"
      "\r"
      "\x03";
  text += line;
  return RunConfirmation(12, 9, "~C~ontinue", cmOK, "~G~o back", cmCancel, text);
}

bool FindStartLine(dos::TTextFile& file, std::string_view line, int& error) {
  error = dos::deOk;
  std::string read;
  while (!file.Eof()) {
    error = file.ReadLn(read);
    if (error != dos::deOk) return false;
    if (read == line) return true;
  }
  return false;
}

void UpdateStartupFile(std::string_view startLine, char drive) {
  std::string line(startLine);
  UpperCaseString(line);

  for (;;) {
    if (ConfirmAdd(line)) break;
    if (ConfirmNotAdded(line) == cmOK) return;
  }

  const std::string name = std::string(1, drive) + ":\\AutoExec.bat";
  // Read-only, hidden and system go, so that the line can be added.
  dos::SetFAttr(name, dos::faArchive);

  dos::TTextFile file;
  const int opened = file.Reset(name);
  if (opened == dos::deFileNotFound || opened == dos::dePathNotFound) {
    std::string question = "\x03" "Autoexec.bat Doesn't Exist.\r\x03" "Creat It On Drive ";
    question += drive;
    if (MessageBox(question, mfConfirmation | mfOKButton | mfCancelButton) != cmOK) return;
    if (file.Rewrite(name) != dos::deOk || file.Close() != dos::deOk) {
      FileCreateErrorMessage();
      return;
    }
  } else if (opened != dos::deOk) {
    // It exists but cannot be read: making it anew would empty it.
    FileReadErrorMessage(name);
    return;
  } else {
    int error = dos::deOk;
    const bool found = FindStartLine(file, line, error);
    if (error != dos::deOk) dos::RunError(error, name);
    file.Close();
    if (found) return;
  }

  const TFileEnd saved = SaveFileEnd(name);
  bool endsWithLineEnd = true;
  bool written = file.Append(name, endsWithLineEnd) == dos::deOk;
  // The line always stands on a line of its own.
  if (written && (!endsWithLineEnd || EndsWithLoneLineFeed(saved))) written = file.WriteLn() == dos::deOk;
  if (written) written = file.WriteLn(line) == dos::deOk;
  if (file.IsOpen() && file.Close() != dos::deOk) written = false;
  if (!written) {
    RestoreFileEnd(name, saved);
    FileCreateErrorMessage();
  }
}
