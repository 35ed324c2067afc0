/*
 * Reads and writes bytes, numbers, strings and registered objects over a file, a buffered file or
 * memory. The typed readers and Get are built on the virtual Read, so a new kind of stream mainly
 * supplies Read, Write and Seek. The first error stays in Status, and until Reset reads deliver
 * zeros and writes and seeks do nothing. The buffered stream keeps its own position, BufPos, and
 * sets the file stream's Pos just before using it.
 */
#include "tv/stream.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "dos/errors.h"

// ---- registry of stored types ----

namespace {
// A static local is built on first use, so types can be registered from static initialisers in
// other files whatever their order.
std::map<ushort, TStreamableBuilder>& Registry() {
  static std::map<ushort, TStreamableBuilder> types;
  return types;
}
}  // namespace

TStreamable::~TStreamable() = default;

// Registering a number again replaces its builder.
void RegisterType(ushort typeNumber, TStreamableBuilder build) { Registry()[typeNumber] = build; }

// ---- TStream ----

TStream::~TStream() = default;

void TStream::Read(void* buf, std::size_t count) { ReadFailed(buf, count, 0); }

void TStream::Write(const void*, std::size_t count) {
  if (count > 0) Error(stWriteError, 0);
}

void TStream::Seek(long) { Error(stError, 0); }

long TStream::GetPos() { return Status == stOk ? 0 : -1; }

long TStream::GetSize() { return Status == stOk ? 0 : -1; }

void TStream::Reset() {
  Status = stOk;
  ErrorInfo = 0;
}

void TStream::Error(int code, int info) {
  // Keeps the first error, so later failures that follow from it do not hide the cause.
  if (Status != stOk) return;
  Status = code;
  ErrorInfo = info;
}

void TStream::ReadFailed(void* buf, std::size_t count, int info) {
  // Callers such as ReadWord pass uninitialised bytes and combine them without checking Status;
  // zeroing makes a failed read yield 0.
  if (count > 0) std::memset(buf, 0, count);
  Error(stReadError, info);
}

std::unique_ptr<std::string> TStream::ReadStr() {
  const std::uint8_t length = ReadByte();
  // An empty string and a failed length byte both give null; Status tells them apart.
  if (length == 0) return nullptr;
  auto s = std::make_unique<std::string>(length, '\0');
  Read(s->data(), length);
  return s;
}

std::uint8_t TStream::ReadByte() {
  std::uint8_t b = 0;
  Read(&b, 1);
  return b;
}

std::uint16_t TStream::ReadWord() {
  std::uint8_t b[2];
  Read(b, 2);
  // Low byte first: 0x34, 0x12 gives 0x1234.
  return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t TStream::ReadLong() {
  std::uint8_t b[4];
  Read(b, 4);
  return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
         (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::unique_ptr<TStreamable> TStream::Get() {
  const ushort type = ReadWord();
  // Type 0 stands for a stored null object and is no error.
  if (Status != stOk || type == 0) return nullptr;
  auto it = Registry().find(type);
  if (it == Registry().end()) {
    // The unknown type number goes into ErrorInfo.
    Error(stGetError, type);
    return nullptr;
  }
  auto obj = it->second(*this);
  // Has no effect if the builder's own reading already set an error.
  if (!obj) Error(stReadError, 0);
  return obj;
}

// ---- TDosStream ----

TDosStream::TDosStream(std::string_view dosFileName, ushort mode) {
  // Remains the result for a mode the switch does not know.
  int rc = dos::deInvalidFunction;
  switch (mode) {
    case stCreate: rc = File.Rewrite(dosFileName); break;
    case stOpenRead: rc = File.Reset(dosFileName, dos::fmRead); break;
    case stOpenWrite: rc = File.Reset(dosFileName, dos::fmWrite); break;
    case stOpen: rc = File.Reset(dosFileName, dos::fmReadWrite); break;
    default: break;
  }
  if (rc != dos::deOk) Error(stInitError, rc);
}

TDosStream::TDosStream(dos::TFile file, int openError) : File(std::move(file)) {
  if (openError != dos::deOk || !File.IsOpen())
    Error(stInitError, openError != dos::deOk ? openError : dos::deFileNotFound);
}

TDosStream::~TDosStream() = default;

void TDosStream::Read(void* buf, std::size_t count) {
  if (Status != stOk) {
    ReadFailed(buf, count, 0);
    return;
  }
  if (count == 0) return;
  const std::int64_t size = File.FileSize();
  if (size < 0) {
    ReadFailed(buf, count, File.IOResult());
    return;
  }
  // A read is all or nothing: if too little is left it fails and Pos stays. Pos may lie past the
  // end after a Seek, so that is tested before the subtraction is used as unsigned.
  if (Pos > size || count > static_cast<std::uint64_t>(size - Pos)) {
    ReadFailed(buf, count, dos::deDiskReadError);
    return;
  }
  if (File.Seek(Pos) != dos::deOk) {
    ReadFailed(buf, count, File.IOResult());
    return;
  }
  if (File.BlockRead(buf, count) != count) {
    const int err = File.IOResult();
    ReadFailed(buf, count, err != 0 ? err : dos::deDiskReadError);
    return;
  }
  Pos += static_cast<long>(count);
}

void TDosStream::Write(const void* buf, std::size_t count) {
  if (Status != stOk || count == 0) return;
  if (File.Seek(Pos) != dos::deOk) {
    Error(stWriteError, File.IOResult());
    return;
  }
  const std::size_t done = File.BlockWrite(buf, count);
  // Counts the bytes that did get written, even when the write then fails as incomplete.
  Pos += static_cast<long>(done);
  if (done != count) {
    const int err = File.IOResult();
    Error(stWriteError, err != 0 ? err : dos::deDiskWriteError);
  }
}

void TDosStream::Seek(long pos) {
  if (Status != stOk) return;
  if (pos < 0) {
    Error(stError, dos::deSeekError);
    return;
  }
  Pos = pos;
}

long TDosStream::GetPos() { return Status == stOk ? Pos : -1; }

long TDosStream::GetSize() {
  if (Status != stOk) return -1;
  const std::int64_t size = File.FileSize();
  if (size < 0) {
    Error(stError, File.IOResult());
    return -1;
  }
  return static_cast<long>(size);
}

// ---- TBufStream ----

TBufStream::TBufStream(std::string_view dosFileName, ushort mode, std::size_t bufSize)
    : TDosStream(dosFileName, mode), Buffer(std::max<std::size_t>(bufSize, 1)) {}

TBufStream::TBufStream(dos::TFile file, int openError, std::size_t bufSize)
    : TDosStream(std::move(file), openError), Buffer(std::max<std::size_t>(bufSize, 1)) {}

TBufStream::~TBufStream() { Flush(); }

// Writes the pending bytes at BufStart. The count is cleared first, so a failed write is not tried
// again by the destructor. The calls name TDosStream because this class's own Seek calls Flush.
void TBufStream::Flush() {
  if (BufDirty == 0) return;
  const std::size_t n = BufDirty;
  BufDirty = 0;
  TDosStream::Seek(BufStart);
  TDosStream::Write(Buffer.data(), n);
}

void TBufStream::Read(void* buf, std::size_t count) {
  if (Status != stOk) {
    ReadFailed(buf, count, 0);
    return;
  }
  if (count == 0) return;
  // What the buffer holds whole comes from it without asking the file anything.
  if (BufDirty == 0 && BufPos >= BufStart && count <= BufLen &&
      BufPos - BufStart <= static_cast<long>(BufLen - count)) {
    // The test above checks count <= BufLen first, so the unsigned subtraction cannot wrap. With
    // BufStart 100 and BufLen 50, a 10-byte read is served here for BufPos 100 to 140.
    std::memcpy(buf, Buffer.data() + (BufPos - BufStart), count);
    BufPos += static_cast<long>(count);
    return;
  }
  // Pending writes must reach the file before its size is taken and before the buffer is refilled.
  Flush();
  const long size = TDosStream::GetSize();
  if (Status != stOk || BufPos > size || count > static_cast<std::size_t>(size - BufPos)) {
    ReadFailed(buf, count, dos::deDiskReadError);
    return;
  }
  auto* out = static_cast<char*>(buf);
  std::size_t done = 0;
  // Alternates between copying what is buffered and refilling. With a 100-byte buffer holding
  // bytes 0 to 99 of a long file, reading 30 bytes at 90 copies 10, refills from 100, then copies
  // 20.
  while (done < count) {
    const long at = BufPos + static_cast<long>(done);
    if (at >= BufStart && at < BufStart + static_cast<long>(BufLen)) {
      const std::size_t from = static_cast<std::size_t>(at - BufStart);
      const std::size_t n = std::min(count - done, BufLen - from);
      std::memcpy(out + done, Buffer.data() + from, n);
      done += n;
      continue;
    }
    const std::size_t left = count - done;
    if (left >= Buffer.size()) {
      // Larger than the buffer: straight from the file.
      TDosStream::Seek(at);
      TDosStream::Read(out + done, left);
      done = count;
    } else {
      BufStart = at;
      // The size check above guarantees at < size, so at least one byte is loaded and the loop
      // moves on.
      BufLen = std::min(Buffer.size(), static_cast<std::size_t>(size - at));
      TDosStream::Seek(at);
      TDosStream::Read(Buffer.data(), BufLen);
    }
    if (Status != stOk) {
      // The buffer's contents are unknown after a failure. The caller's whole block is zeroed,
      // including parts already copied, and BufPos stays.
      BufLen = 0;
      ReadFailed(buf, count, ErrorInfo);
      return;
    }
  }
  BufPos += static_cast<long>(count);
}

void TBufStream::Write(const void* buf, std::size_t count) {
  if (Status != stOk || count == 0) return;
  BufLen = 0;  // the read buffer may hold what is overwritten
  // Pending bytes form one unbroken run from BufStart to BufPos; Read and Seek flush first to keep
  // it so.
  if (BufDirty == 0) BufStart = BufPos;
  const auto* in = static_cast<const char*>(buf);
  // With a 16-byte buffer and 10 bytes pending, 8 more do not fit: the 10 are flushed and the 8
  // start a new run. A block as large as the buffer skips it, after the flush has kept the order
  // of writes.
  if (BufDirty + count > Buffer.size()) {
    Flush();
    if (Status != stOk) return;
    BufStart = BufPos;
    if (count >= Buffer.size()) {
      TDosStream::Seek(BufPos);
      TDosStream::Write(in, count);
      BufPos += static_cast<long>(count);
      return;
    }
  }
  std::memcpy(Buffer.data() + BufDirty, in, count);
  BufDirty += count;
  BufPos += static_cast<long>(count);
  if (BufDirty == Buffer.size()) Flush();
}

void TBufStream::Seek(long pos) {
  if (Status != stOk) return;
  if (pos < 0) {
    Error(stError, dos::deSeekError);
    return;
  }
  Flush();
  BufPos = pos;
}

long TBufStream::GetPos() { return Status == stOk ? BufPos : -1; }

long TBufStream::GetSize() {
  if (Status != stOk) return -1;
  // Otherwise bytes still in the buffer would be missing from the size.
  Flush();
  return TDosStream::GetSize();
}

// ---- TMemoryStream ----

TMemoryStream::TMemoryStream(std::string bytes) : Bytes(std::move(bytes)) {}

void TMemoryStream::Read(void* buf, std::size_t count) {
  if (Status != stOk) {
    ReadFailed(buf, count, 0);
    return;
  }
  if (count == 0) return;
  const auto size = static_cast<long>(Bytes.size());
  if (Pos > size || count > static_cast<std::size_t>(size - Pos)) {
    ReadFailed(buf, count, 0);
    return;
  }
  std::memcpy(buf, Bytes.data() + Pos, count);
  Pos += static_cast<long>(count);
}

void TMemoryStream::Write(const void* buf, std::size_t count) {
  if (Status != stOk || count == 0) return;
  const auto end = static_cast<std::size_t>(Pos) + count;
  // A write past the end fills the gap with zeros: 2 bytes written at 10 in a 4-byte stream make
  // it 12 long, with 4 to 9 zero.
  if (end > Bytes.size()) Bytes.resize(end, '\0');
  std::memcpy(Bytes.data() + Pos, buf, count);
  Pos += static_cast<long>(count);
}

void TMemoryStream::Seek(long pos) {
  if (Status != stOk) return;
  if (pos < 0) {
    Error(stError, 0);
    return;
  }
  // A position past the end is accepted; reading there fails, writing there extends the stream.
  Pos = pos;
}

long TMemoryStream::GetPos() { return Status == stOk ? Pos : -1; }

long TMemoryStream::GetSize() { return Status == stOk ? static_cast<long>(Bytes.size()) : -1; }
