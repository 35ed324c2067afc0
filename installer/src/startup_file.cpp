#include "installer/startup_file.h"

#include <cstdint>
#include <memory>
#include <string>

#include "dos/batchlines.h"
#include "dos/dir.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/runerror.h"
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
std::uint16_t RunConfirmation(int height, int textBottom, std::string_view defaultTitle,
                              std::uint16_t defaultCommand, std::string_view otherTitle,
                              std::uint16_t otherCommand, std::string_view text) {
  auto d = std::make_unique<TDialog>(TRect(0, 0, 51, height), " <> Confirmation <> ");
  d->Options |= ofCentered;
  d->Flags = 0;
  const int buttonTop = height - 3;
  auto* byDefault = d->Insert(std::make_unique<TButton>(TRect(3, buttonTop, 16, buttonTop + 2), defaultTitle,
                                                        defaultCommand, bfDefault));
  d->Insert(
      std::make_unique<TButton>(TRect(34, buttonTop, 47, buttonTop + 2), otherTitle, otherCommand, bfNormal));
  d->Insert(std::make_unique<TStaticText>(TRect(2, 2, 50, textBottom), text.substr(0, MaxText)));
  byDefault->Select();
  return Desktop->ExecView(d.get());
}

// The file's bytes from `place.At` on once the line is placed there.
std::string BytesFromPlace(std::string_view content, const TStartLinePlace& place, std::string_view line) {
  std::string out;
  if (place.LineEndFirst) out += "\r\n";
  out += line;
  out += "\r\n";
  if (place.KeepRest) out += content.substr(place.At);
  return out;
}

// The new bytes go at `place.At`; when the disk takes them only in part, the file
// gets back what it held from there on, as a line written in part would run as a
// broken command at every start.
bool WriteStartLine(const std::string& name, std::string_view content, std::string_view line) {
  const TStartLinePlace place = PlaceStartLine(content);
  const std::string bytes = BytesFromPlace(content, place, line);
  dos::TFile f;
  if (f.Reset(name, dos::fmReadWrite) != dos::deOk) return false;
  const auto at = static_cast<std::int64_t>(place.At);
  bool written = f.Seek(at) == dos::deOk && f.BlockWrite(bytes.data(), bytes.size()) == bytes.size() &&
                 f.IOResult() == dos::deOk && f.Truncate() == dos::deOk;
  if (!written) {
    const std::string_view old = content.substr(place.At);
    if (f.Seek(at) == dos::deOk) f.BlockWrite(old.data(), old.size());
    f.Truncate();
    f.IOResult();
  }
  if (f.Close() != dos::deOk) written = false;
  return written;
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

bool FindStartLine(std::string_view content, std::string_view line) {
  for (std::string_view read : dos::SplitBatchLines(content))
    if (read == line) return true;
  return false;
}

TStartLinePlace PlaceStartLine(std::string_view content) {
  TStartLinePlace place;
  const std::size_t end = dos::BatchTextEnd(content);
  const std::size_t tailStart = content.size() > 128 ? content.size() - 128 : 0;
  place.At = end;
  place.KeepRest = end < tailStart;
  // After a byte order mark alone the line is the first one already.
  place.LineEndFirst =
      end > dos::BatchTextStart(content) && content[end - 1] != '\r' && content[end - 1] != '\n';
  return place;
}

std::string AddStartLine(std::string_view content, std::string_view line) {
  const TStartLinePlace place = PlaceStartLine(content);
  std::string out(content.substr(0, place.At));
  out += BytesFromPlace(content, place, line);
  return out;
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

  dos::TFile file;
  const int opened = file.Reset(name, dos::fmRead);
  std::string content;
  if (opened == dos::deFileNotFound || opened == dos::dePathNotFound) {
    std::string question =
        "\x03"
        "Autoexec.bat Doesn't Exist.\r\x03"
        "Creat It On Drive ";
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
    char buffer[4096];
    while (const std::size_t n = file.BlockRead(buffer, sizeof buffer)) content.append(buffer, n);
    if (const int error = file.IOResult()) dos::RunError(error, name);
    file.Close();
    if (FindStartLine(content, line)) return;
  }

  if (!WriteStartLine(name, content, line)) FileCreateErrorMessage();
}
