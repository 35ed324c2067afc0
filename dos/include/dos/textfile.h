// DOS text files, with the run-time library's rules.
//
// Reading: a CR ends a line and an LF right after it belongs to that line end; an
// LF anywhere else is an ordinary character. Character 26 (Ctrl-Z), like the
// physical end, ends the file. ReadLn keeps at most 255 characters of a line and
// skips the rest of it. Writing: WriteLn ends each line with CR LF.
//
// Operations return DOS error numbers (0 for success). Output is buffered, so a
// full disk may only show in Close.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "dos/file.h"

namespace dos {

class TTextFile {
 public:
  static constexpr std::size_t MaxLine = 255;

  TTextFile() = default;
  // Closes the file (flushing output); an unfinished replacement is abandoned.
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  int Reset(std::string_view path);    // open for reading
  int Rewrite(std::string_view path);  // create, or empty an existing file
  // As Rewrite, but safely (TFile::Replace).
  int Replace(std::string_view path, TClosedFolder closedFolder = TClosedFolder::Refuse);
  // Opens an existing file for writing at its end. The last 128 bytes (all of a
  // shorter file) are searched for character 26, and the file is cut at the
  // first one. `endsWithLineEnd` tells whether the last character left is a CR or
  // LF, or the file is empty, so the caller knows whether a new line starts clean.
  int Append(std::string_view path, bool& endsWithLineEnd);
  int Append(std::string_view path);

  bool Eof();
  int ReadLn(std::string& line);
  int Write(std::string_view text);
  int WriteLn(std::string_view text = {});
  int Close();
  // Writes out what is buffered where that puts nothing in force yet (a replacement's
  // new file, whose descriptor then waits closed: TFile::Park), so that a full disk
  // shows before Close; written over in place, the text waits for Close, which is
  // then its commit. The error of the write, if any.
  int Stage();
  // Ends a replacement without putting it in force (TFile::Abandon); nothing
  // buffered is written.
  void Abandon();

  bool IsOpen() const { return File.IsOpen(); }
  const std::string& Name() const { return File.Name(); }

 private:
  static constexpr std::size_t BufSize = 4096;

  int Peek();  // the next character, or -1 at the end of the file
  int Flush();
  void Clear();

  TFile File;
  bool Output = false;
  std::string Buf;
  std::size_t Pos = 0;
  bool AtEnd = false;
  int Pending = 0;           // a read fault, reported by the next ReadLn
  bool WriteFailed = false;  // a write fault or short write, reported again by Close
};

}  // namespace dos
