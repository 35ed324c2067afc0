#pragma once
// Streams of bytes: a DOS file stream, a buffered one and one in memory, with the
// library's error rules. A read that runs past the end, or fails, delivers zeros for
// the whole read and puts the stream in an error state (stReadError); while a stream
// is in error every read delivers zeros and writes and seeks do nothing, until Reset.
// Numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file.h"
#include "tv/basic_types.h"

// Stream status (TStream::Status).
constexpr int stOk = 0;
constexpr int stError = -1;       // access error
constexpr int stInitError = -2;   // the file could not be opened
constexpr int stReadError = -3;   // read past the end, or a read failed
constexpr int stWriteError = -4;  // a write failed
constexpr int stGetError = -5;    // an object of an unregistered type
constexpr int stPutError = -6;    // writing an object of an unregistered type

// Open modes of a DOS file stream (the DOS function numbers).
constexpr ushort stCreate = 0x3C00;     // create or empty, read and write
constexpr ushort stOpenRead = 0x3D00;   // existing file, read only
constexpr ushort stOpenWrite = 0x3D01;  // existing file, write only
constexpr ushort stOpen = 0x3D02;       // existing file, read and write

class TStream;

// A stored object: a 16-bit type number followed by its fields.
class TStreamable {
 public:
  virtual ~TStreamable();
  virtual ushort TypeNumber() const = 0;
};

// Reads the fields of an object whose type number has just been read. Returns
// nullptr, with the stream put in error, when the fields cannot be read.
using TStreamableBuilder = std::unique_ptr<TStreamable> (*)(TStream& s);

// The registry of stored types. Registering a number again replaces its builder.
void RegisterType(ushort typeNumber, TStreamableBuilder build);

class TStream {
 public:
  virtual ~TStream();

  // The stream itself delivers no bytes: every read fails.
  virtual void Read(void* buf, std::size_t count);
  virtual void Write(const void* buf, std::size_t count);
  virtual void Seek(long pos);
  // -1 while the stream is in error.
  virtual long GetPos();
  virtual long GetSize();

  // Clears the error state.
  void Reset();
  // A length byte, then that many bytes; a length of 0 gives nullptr.
  std::unique_ptr<std::string> ReadStr();
  std::uint8_t ReadByte();
  std::uint16_t ReadWord();
  std::uint32_t ReadLong();
  // Reads a stored object: its type number, then its fields by the registered
  // builder. Type 0 gives nullptr with no error; an unregistered type gives nullptr
  // and stGetError (ErrorInfo the type number).
  std::unique_ptr<TStreamable> Get();

  // Enters the error state; the first error is kept.
  void Error(int code, int info);

  int Status = stOk;
  int ErrorInfo = 0;

 protected:
  // Zero-fills the buffer and enters stReadError: the failed-read rule.
  void ReadFailed(void* buf, std::size_t count, int info);
};

// A file of bytes opened by its DOS name (drive table, DOS path rules).
class TDosStream : public TStream {
 public:
  TDosStream(std::string_view dosFileName, ushort mode);
  // A stream on a file opened by other means (dos::TFile::ResetBesideProgram);
  // `openError` is what the opening returned, and anything but deOk gives
  // stInitError, as a failed open by name does.
  TDosStream(dos::TFile file, int openError);
  ~TDosStream() override;

  void Read(void* buf, std::size_t count) override;
  void Write(const void* buf, std::size_t count) override;
  void Seek(long pos) override;
  long GetPos() override;
  long GetSize() override;

 protected:
  dos::TFile File;
  // The file position, kept here so that reads past the end are caught before the
  // file is touched.
  long Pos = 0;
};

// A DOS file stream with a buffer of bufSize bytes for reads and writes. Buffered
// writes reach the file at a seek, at a read, when the buffer is full and at
// destruction.
class TBufStream : public TDosStream {
 public:
  TBufStream(std::string_view dosFileName, ushort mode, std::size_t bufSize);
  // On a file opened by other means, as TDosStream's.
  TBufStream(dos::TFile file, int openError, std::size_t bufSize);
  ~TBufStream() override;

  void Read(void* buf, std::size_t count) override;
  void Write(const void* buf, std::size_t count) override;
  void Seek(long pos) override;
  long GetPos() override;
  long GetSize() override;
  // Writes pending buffered bytes to the file.
  void Flush();

 private:
  std::vector<char> Buffer;
  long BufStart = 0;         // file position of Buffer[0]
  std::size_t BufLen = 0;    // bytes of Buffer holding file data (reading)
  std::size_t BufDirty = 0;  // bytes of Buffer waiting to be written (writing)
  long BufPos = 0;           // the stream's position
};

// A stream over bytes in memory; writes extend it.
class TMemoryStream : public TStream {
 public:
  explicit TMemoryStream(std::string bytes = {});

  void Read(void* buf, std::size_t count) override;
  void Write(const void* buf, std::size_t count) override;
  void Seek(long pos) override;
  long GetPos() override;
  long GetSize() override;

  const std::string& Data() const { return Bytes; }

 private:
  std::string Bytes;
  long Pos = 0;
};
