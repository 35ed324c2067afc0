/*
 * Turns the bytes of a batch file into lines and a line into a command record. ReadBatchFile loads
 * the whole file and has SplitBatchLines cut it between BatchTextStart and BatchTextEnd;
 * ParseBatchLine classifies one line and leaves the rest of an ECHO to ParseEcho. The split lines
 * are views into the caller's bytes, so those must outlive them; ReadBatchFile copies them into
 * strings before its buffer goes.
 */
#include "dos/batchlines.h"

#include "dos/cp437.h"
#include "dos/errors.h"
#include "dos/file.h"

namespace dos {

namespace {
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string u;
  for (char c : s) u += static_cast<char>(dos::Cp437UpCase(static_cast<unsigned char>(c)));
  return u;
}

// The ECHO command's part after the word ECHO ("ECHO." and "ECHO text" alike).
void ParseEcho(std::string_view rest, TBatchLine& b) {
  // A dot directly after ECHO takes the rest as text, untouched: "ECHO.ON" shows ON and "ECHO." an
  // empty line.
  if (!rest.empty() && rest.front() == '.') {
    b.Kind = TBatchLine::blEcho;
    b.Text = std::string(rest.substr(1));
    return;
  }
  rest = SkipBlanks(rest);
  // Trimmed and upper-cased for the comparison alone; text to be shown keeps its case and trailing
  // blanks.
  const std::string word = Upper(TrimTrailingBlanks(rest));
  if (word.empty()) {
    b.Kind = TBatchLine::blEchoState;
  } else if (word == "ON") {
    b.Kind = TBatchLine::blEchoOn;
  } else if (word == "OFF") {
    b.Kind = TBatchLine::blEchoOff;
  } else {
    b.Kind = TBatchLine::blEcho;
    b.Text = std::string(rest);
  }
}
}  // namespace

std::size_t BatchTextStart(std::string_view content) {
  // A mark counts only when it lies wholly before the Ctrl-Z, so the start never passes the end
  // and the length computed in SplitBatchLines cannot wrap.
  const std::size_t end = BatchTextEnd(content);
  return content.substr(0, end).starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

std::size_t BatchTextEnd(std::string_view content) {
  const std::size_t z = content.find('\x1a');
  return z == std::string_view::npos ? content.size() : z;
}

std::vector<std::string_view> SplitBatchLines(std::string_view content) {
  std::vector<std::string_view> lines;
  const std::size_t start = BatchTextStart(content);
  std::string_view rest = content.substr(start, BatchTextEnd(content) - start);
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(rest);
      break;
    }
    lines.push_back(rest.substr(0, end));
    // CR LF is one line end, and so is a lone CR or LF: "A\r\nB\n\nC\n" gives A, B, an empty line
    // and C, with nothing after the last line end.
    rest.remove_prefix(rest.substr(end).starts_with("\r\n") ? end + 2 : end + 1);
  }
  return lines;
}

TBatchLine ParseBatchLine(std::string_view line) {
  TBatchLine b;
  line = SkipBlanks(line);
  while (!line.empty() && line.front() == '@') {
    b.Quiet = true;
    line = SkipBlanks(line.substr(1));
  }
  b.Shown = std::string(line);
  if (line.empty() || line.front() == ':') return b;

  std::size_t n = 0;
  while (n < line.size() && !IsBlank(line[n])) ++n;
  const std::string first = Upper(line.substr(0, n));
  if (first == "REM") {
    b.Kind = TBatchLine::blRem;
    return b;
  }
  // "ECHO.Hi" passes and "ECHOX" runs as a program. ParseEcho gets the original line from its
  // fifth byte, not the upper-cased word.
  if (first.starts_with("ECHO") && (first.size() == 4 || first[4] == '.')) {
    ParseEcho(line.substr(4), b);
    return b;
  }
  b.Kind = TBatchLine::blRun;
  b.Text = std::string(line.substr(0, n));
  std::string_view rest = line.substr(n);
  // Blanks alone separate arguments; quotes do not group, so "a b" in quotes becomes two.
  while (!(rest = SkipBlanks(rest)).empty()) {
    std::size_t w = 0;
    while (w < rest.size() && !IsBlank(rest[w])) ++w;
    b.Args.emplace_back(rest.substr(0, w));
    rest.remove_prefix(w);
  }
  return b;
}

int ReadBatchFile(const std::string& dosPath, std::vector<std::string>& lines) {
  lines.clear();
  // Read as bytes, not by the run-time's text-file rules: those keep a lone LF (as
  // a host editor writes lines) inside the line and cut a line at 255 characters,
  // which would swallow a start line added after such lines.
  dos::TFile file;
  if (int e = file.Reset(dosPath, dos::fmRead)) return e;
  std::string content;
  char buf[4096];
  while (std::size_t n = file.BlockRead(buf, sizeof buf)) content.append(buf, n);
  // The loop stops at a count of 0, for the end or a fault alike; only this tells them apart. On
  // an error `lines` stays empty.
  if (int e = file.IOResult()) return e;
  if (int e = file.Close()) return e;

  for (std::string_view line : dos::SplitBatchLines(content)) lines.emplace_back(line);
  return dos::deOk;
}

}  // namespace dos
