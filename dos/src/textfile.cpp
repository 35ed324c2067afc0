/*
 * Reads and writes text files with CR LF line ends and a Ctrl-Z end mark on top of TFile. One
 * buffer serves both directions: with Output set it gathers bytes for Flush, otherwise it holds
 * bytes read ahead, Pos being the next one. Opening closes and clears first, and sets Output only
 * once the file is ready for writing. Errors can surface later than they arise: a read error waits
 * in Pending for ReadLn, and a short write stays in WriteFailed until Close.
 */
#include "dos/textfile.h"

#include <utility>

#include "dos/errors.h"

namespace dos {

namespace {
constexpr char CtrlZ = 26;
}

TTextFile::~TTextFile() {
  // An unfinished replacement is left to TFile, which abandons it.
  if (!File.IsReplacing()) Close();
}

void TTextFile::Clear() {
  Output = false;
  Buf.clear();
  Pos = 0;
  AtEnd = false;
  Pending = 0;
  WriteFailed = false;
}

int TTextFile::Reset(std::string_view path) {
  Close();
  Clear();
  return File.Reset(path, fmRead);
}

int TTextFile::Rewrite(std::string_view path) {
  Close();
  Clear();
  const int e = File.Rewrite(path);
  Output = e == deOk;
  return e;
}

int TTextFile::Replace(std::string_view path, TClosedFolder closedFolder) {
  Close();
  Clear();
  const int e = File.Replace(path, closedFolder);
  Output = e == deOk;
  return e;
}

int TTextFile::Append(std::string_view path) {
  bool ignored = false;
  return Append(path, ignored);
}

int TTextFile::Append(std::string_view path, bool& endsWithLineEnd) {
  Close();
  Clear();
  if (int e = File.Reset(path, fmReadWrite)) return e;
  // A short read may leave no error code; the fallback keeps a failed Append from returning deOk.
  auto fail = [this](int e) {
    File.Close();
    return e != deOk ? e : deDiskReadError;
  };
  // The text ends at the first Ctrl-Z within the last 128 bytes, and the file is cut there. With
  // 300 bytes the tail starts at 172; a Ctrl-Z at tail[100] makes the end 272.
  const std::int64_t size = File.FileSize();
  if (size < 0) return fail(File.IOResult());
  const std::int64_t tailStart = size > 128 ? size - 128 : 0;
  char tail[128];
  const std::size_t tailLen = static_cast<std::size_t>(size - tailStart);
  if (File.Seek(tailStart) != deOk || File.BlockRead(tail, tailLen) != tailLen) return fail(File.IOResult());
  std::int64_t end = size;
  for (std::size_t i = 0; i < tailLen; ++i) {
    if (tail[i] == CtrlZ) {
      end = tailStart + static_cast<std::int64_t>(i);
      break;
    }
  }
  if (File.Seek(end) != deOk) return fail(File.IOResult());
  if (end != size && File.Truncate() != deOk) return fail(File.IOResult());
  // Text that is empty, or becomes so by the cut, counts as ending with a line end.
  char last = '\n';
  if (end > tailStart) {
    last = tail[end - tailStart - 1];
  } else if (end > 0) {
    // The Ctrl-Z was the tail's first byte, so the byte before it is not in the tail. Reading it
    // moves the file position, hence the second seek to the end.
    if (File.Seek(end - 1) != deOk || File.BlockRead(&last, 1) != 1 || File.Seek(end) != deOk)
      return fail(File.IOResult());
  }
  endsWithLineEnd = last == '\r' || last == '\n';
  Output = true;
  return deOk;
}

int TTextFile::Peek() {
  if (Pos == Buf.size()) {
    if (AtEnd || !File.IsOpen() || Output) return -1;
    Buf.resize(BufSize);
    const std::size_t n = File.BlockRead(Buf.data(), BufSize);
    Buf.resize(n);
    Pos = 0;
    // Bytes that arrived with the error are still handed out; AtEnd only prevents another read.
    if (const int e = File.IOResult()) {
      Pending = e;
      AtEnd = true;
    }
    if (n == 0) {
      AtEnd = true;
      return -1;
    }
  }
  // Pos stays on the mark, so later calls report the end as well.
  if (Buf[Pos] == CtrlZ) return -1;
  return static_cast<unsigned char>(Buf[Pos]);
}

bool TTextFile::Eof() { return Peek() < 0; }

int TTextFile::ReadLn(std::string& line) {
  line.clear();
  if (!File.IsOpen()) return deFileNotOpen;
  if (Output) return deFileNotOpenForInput;
  for (int c = Peek(); c >= 0; c = Peek()) {
    ++Pos;
    if (c == '\r') {
      // Peek refills the buffer if needed, so a CR LF pair split between two reads is still one
      // line end. An LF without a CR before it stays in the line.
      if (Peek() == '\n') ++Pos;
      break;
    }
    // Characters beyond MaxLine are consumed but dropped, so the next call starts at the next
    // line.
    if (line.size() < MaxLine) line += static_cast<char>(c);
  }
  // The error is reported once. At the end of the file the line is empty and the result can be
  // deOk, so only Eof tells this from a blank line.
  return std::exchange(Pending, 0);
}

int TTextFile::Flush() {
  if (Buf.empty()) return deOk;
  const std::size_t n = File.BlockWrite(Buf.data(), Buf.size());
  int e = File.IOResult();
  if (n != Buf.size()) {
    // The buffer is emptied even after a failure, so a later Flush may succeed; this flag still
    // makes Close fail.
    WriteFailed = true;
    if (e == deOk) e = deDiskWriteError;
  }
  Buf.clear();
  return e;
}

int TTextFile::Write(std::string_view text) {
  if (!File.IsOpen()) return deFileNotOpen;
  if (!Output) return deFileNotOpenForOutput;
  Buf += text;
  return Buf.size() >= BufSize ? Flush() : deOk;
}

int TTextFile::WriteLn(std::string_view text) {
  if (int e = Write(text)) return e;
  return Write("\r\n");
}

int TTextFile::Stage() {
  if (!Output || File.WritesInPlace()) return deOk;
  if (int e = Flush()) return e;
  return File.Park();
}

void TTextFile::Abandon() {
  File.Abandon();
  Clear();
}

int TTextFile::Close() {
  if (!File.IsOpen()) return deFileNotOpen;
  int result = Output ? Flush() : deOk;
  if (result == deOk && WriteFailed) result = deDiskWriteError;
  // The file is closed even when the flush failed, and the earlier error takes precedence over the
  // one from closing.
  const int c = File.Close();
  if (result == deOk) result = c;
  Clear();
  return result;
}

}  // namespace dos
