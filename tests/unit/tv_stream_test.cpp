// Streams: the end-of-file rule, length-prefixed strings, numbers, DOS names,
// buffering and stored objects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "dos/errors.h"
#include "support/dos_temp_drives.h"
#include "tv/stream.h"

namespace {

using namespace std::string_literals;

// Every kind of stream, opened for reading on the same bytes.
struct TStreamKind {
  const char* Name;
  // The kinds that read a file first write the bytes to drive C, so the drives must outlive the
  // stream. The memory kind takes the bytes directly and ignores the drives.
  std::function<std::unique_ptr<TStream>(const std::string& bytes, dos_test::TTempDrives& drives)> Open;
};

// The two buffer sizes test different paths: 1024 exceeds the longest input here, 700 bytes, while
// 3 is smaller than many of the reads, which must then be put together from several buffer loads.
const TStreamKind StreamKinds[] = {
    {"dos",
     [](const std::string& bytes, dos_test::TTempDrives& d) -> std::unique_ptr<TStream> {
       d.WriteFile('C', "data.bin", bytes);
       return std::make_unique<TDosStream>("C:\\DATA.BIN", stOpenRead);
     }},
    {"buffered 1024",
     [](const std::string& bytes, dos_test::TTempDrives& d) -> std::unique_ptr<TStream> {
       d.WriteFile('C', "data.bin", bytes);
       return std::make_unique<TBufStream>("C:\\DATA.BIN", stOpenRead, 1024);
     }},
    {"buffered 3",
     [](const std::string& bytes, dos_test::TTempDrives& d) -> std::unique_ptr<TStream> {
       d.WriteFile('C', "data.bin", bytes);
       return std::make_unique<TBufStream>("C:\\DATA.BIN", stOpenRead, 3);
     }},
    {"memory",
     [](const std::string& bytes, dos_test::TTempDrives&) -> std::unique_ptr<TStream> {
       return std::make_unique<TMemoryStream>(bytes);
     }},
};

class StreamKindTest : public ::testing::TestWithParam<TStreamKind> {
 protected:
  std::unique_ptr<TStream> Open(const std::string& bytes) { return GetParam().Open(bytes, Drives); }
  dos_test::TTempDrives Drives{"C"};
};

std::string ReadBytes(TStream& s, std::size_t n) {
  // The '?' filler shows that Read itself stored the zeros a failed read is expected to give; a
  // buffer left untouched would still hold question marks.
  std::string buf(n, '?');
  s.Read(buf.data(), n);
  return buf;
}

TEST_P(StreamKindTest, AReadPastTheEndGivesZerosForTheWholeReadAndEveryLaterReadToo) {
  auto s = Open("ABCDEFGH");
  ASSERT_EQ(s->Status, stOk);
  EXPECT_EQ(s->GetSize(), 8);
  EXPECT_EQ(ReadBytes(*s, 5), "ABCDE");
  EXPECT_EQ(s->GetPos(), 5);
  // The three remaining bytes are not handed over either: a short read gives no partial data.
  EXPECT_EQ(ReadBytes(*s, 4), std::string(4, '\0'));  // only 3 bytes were left
  EXPECT_EQ(s->Status, stReadError);
  // Seek does not clear the error. Reads give zeros and GetPos gives -1 until Reset is called,
  // even though position 0 has data.
  s->Seek(0);
  EXPECT_EQ(ReadBytes(*s, 2), std::string(2, '\0'));
  EXPECT_EQ(s->ReadByte(), 0);
  EXPECT_EQ(s->GetPos(), -1);
  EXPECT_EQ(s->Status, stReadError);

  s->Reset();
  s->Seek(6);
  EXPECT_EQ(ReadBytes(*s, 2), "GH");  // exactly up to the end is fine
  EXPECT_EQ(s->Status, stOk);
  EXPECT_EQ(ReadBytes(*s, 1), std::string(1, '\0'));
  EXPECT_EQ(s->Status, stReadError);
}

TEST_P(StreamKindTest, ASeekPastTheEndIsAllowedButReadingThereFails) {
  auto s = Open("ABC");
  s->Seek(10);
  EXPECT_EQ(s->Status, stOk);
  EXPECT_EQ(s->ReadWord(), 0);
  EXPECT_EQ(s->Status, stReadError);
}

TEST_P(StreamKindTest, NumbersAreLittleEndian) {
  auto s = Open("\x01\x02\x03\x04\x05\x06\x07"s);
  EXPECT_EQ(s->ReadByte(), 0x01);
  // The word takes bytes 02 03 and the long 04 05 06 07, the first byte being the lowest. The
  // single byte read before them puts both at odd offsets, 1 and 3.
  EXPECT_EQ(s->ReadWord(), 0x0302);
  EXPECT_EQ(s->ReadLong(), 0x07060504u);
  EXPECT_EQ(s->Status, stOk);
}

TEST_P(StreamKindTest, ReadsAcrossTheBufferGiveTheFileInOrder) {
  std::string bytes;
  // Since i * 7 repeats modulo 256 after 256 steps, i / 256 is added to make the blocks differ:
  // byte 0 is 0 but byte 256 is 1. Data taken from the wrong block would otherwise look right.
  for (int i = 0; i < 700; ++i) bytes += static_cast<char>(i * 7 + i / 256);
  auto s = Open(bytes);
  std::string got;
  for (std::size_t n = 1; got.size() < bytes.size(); ++n) {
    // Lengths grow 1, 2, 3 and so on, so reads start at varying places in the buffer. After 36
    // reads 666 bytes are in, and the 37th is cut to 34, because asking for more than is left
    // would turn the whole read into zeros.
    const std::size_t take = std::min(n, bytes.size() - got.size());
    got += ReadBytes(*s, take);
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(s->Status, stOk);
  s->Seek(123);
  EXPECT_EQ(ReadBytes(*s, 10), bytes.substr(123, 10));
}

struct TReadStrCase {
  std::string Bytes;
  // Tells whether ReadStr returns a null pointer; Text is compared just when it does not.
  bool Null;
  std::string Text;
  int Status;
};

TEST_P(StreamKindTest, ReadStrTakesALengthByteThenThatManyBytes) {
  // The literals are split after the length byte because a hex escape would otherwise swallow the
  // letters a, b and c as further digits. The s suffix keeps the zero byte that a plain C string
  // would end at.
  const TReadStrCase cases[] = {
      {"\x03"
       "abcX",
       false, "abc", stOk},
      {"\x00"
       "abc"s,
       true, "", stOk},  // length 0: no string
      {"\x05"
       "ab",
       false, std::string(5, '\0'), stReadError},  // short: all zeros
      {"", true, "", stReadError},                 // no length byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Bytes));
    auto s = Open(c.Bytes);
    // A missing length byte is read as 0 and so gives a null pointer, just like a stored length of
    // 0. The status is what tells the two apart.
    auto str = s->ReadStr();
    EXPECT_EQ(str == nullptr, c.Null);
    if (str) {
      EXPECT_EQ(*str, c.Text);
    }
    EXPECT_EQ(s->Status, c.Status);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamKindTest, ::testing::ValuesIn(StreamKinds), [](const auto& test) {
  std::string n = test.param.Name;
  // Test names in GoogleTest may not contain spaces, so "buffered 1024" becomes "buffered_1024".
  for (char& ch : n)
    if (ch == ' ') ch = '_';
  return n;
});

class DosStreamTest : public ::testing::Test {
 protected:
  dos_test::TTempDrives Drives{"C"};
};

TEST_F(DosStreamTest, NamesAreDosPathsMatchedWithoutRegardToCase) {
  Drives.MakeDir('C', "Sorelt30");
  Drives.WriteFile('C', "Sorelt30/Color.Pal", "xyz");
  TBufStream s("c:\\SORELT30\\color.pal", stOpenRead, 1024);
  ASSERT_EQ(s.Status, stOk);
  EXPECT_EQ(ReadBytes(s, 3), "xyz");
}

TEST_F(DosStreamTest, AFileThatCannotBeOpenedGivesAnInitErrorAndReadsZeros) {
  struct {
    const char* Name;
    ushort Mode;
    // The DOS error code expected in ErrorInfo. A missing directory gives path not found for
    // opening and creating alike; a missing file in an existing directory gives file not found.
    int Info;
  } cases[] = {
      {"C:\\MISSING.PAL", stOpenRead, dos::deFileNotFound},
      {"C:\\NODIR\\X.PAL", stOpenRead, dos::dePathNotFound},
      {"Q:\\X.PAL", stOpenRead, dos::deInvalidDrive},
      {"C:\\NODIR\\X.PAL", stCreate, dos::dePathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBufStream s(c.Name, c.Mode, 16);
    EXPECT_EQ(s.Status, stInitError);
    EXPECT_EQ(s.ErrorInfo, c.Info);
    // Reading a stream that never opened gives 0 and must not replace stInitError with
    // stReadError.
    EXPECT_EQ(s.ReadByte(), 0);
    EXPECT_EQ(s.Status, stInitError);  // the first error stays
  }
}

TEST_F(DosStreamTest, BufferedWritesReachTheFile) {
  std::string big(100, 'b');
  {
    // The block ends the stream's life before the file is read back, so bytes still in the buffer
    // have been written by then. With 8 bytes of buffer the first write fits and the 100-byte one
    // does not.
    TBufStream s("C:\\OUT.BIN", stCreate, 8);
    ASSERT_EQ(s.Status, stOk);
    s.Write("abc", 3);
    EXPECT_EQ(s.GetSize(), 3);  // pending bytes count
    s.Write(big.data(), big.size());
    // The two bytes replace "bc" at offsets 1 and 2 without changing the length, which stays 3 +
    // 100 = 103. Seeking to 103 below therefore appends.
    s.Seek(1);
    s.Write("XY", 2);
    s.Seek(0);
    EXPECT_EQ(ReadBytes(s, 5), "aXYbb");
    s.Seek(103);
    s.Write("end", 3);
    EXPECT_EQ(s.Status, stOk);
  }
  EXPECT_EQ(Drives.ReadFile('C', "OUT.BIN"), "aXY" + big + "end");

  TDosStream ro("C:\\OUT.BIN", stOpenRead);
  ro.Write("zz", 2);
  EXPECT_EQ(ro.Status, stWriteError);
  EXPECT_EQ(Drives.ReadFile('C', "OUT.BIN").substr(0, 3), "aXY");
}

// A stored object for the registry.
class TSample : public TStreamable {
 public:
  // 4242 is 0x1092, stored low byte first, which is why the test data below begins with 92 10.
  ushort TypeNumber() const override { return 4242; }
  static std::unique_ptr<TStreamable> Build(TStream& s) {
    auto obj = std::make_unique<TSample>();
    obj->Value = s.ReadWord();
    // Fields cut short must not yield a half-filled object. The stream keeps its error status for
    // the caller of Get.
    if (s.Status != stOk) return nullptr;
    return obj;
  }
  int Value = 0;
};

TEST(StoredObjects, OnlyRegisteredTypesCanBeRead) {
  // Registration must come before the first Get, which finds the builder by the type number in the
  // stream.
  RegisterType(4242, &TSample::Build);
  {
    TMemoryStream s("\x92\x10\x34\x12"s);
    auto obj = s.Get();
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(static_cast<TSample&>(*obj).Value, 0x1234);
  }
  {
    TMemoryStream s("\x93\x10\x34\x12"s);  // 4243: unknown
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(s.Status, stGetError);
    // ErrorInfo carries the type number that had no builder, not a DOS error code.
    EXPECT_EQ(s.ErrorInfo, 4243);
  }
  {
    TMemoryStream s("\x00\x00"s);  // no object
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(s.Status, stOk);
  }
  {
    // ReadWord needs two bytes and finds one, so Build returns null. The status stays stReadError
    // instead of becoming stGetError, because the type itself was known.
    TMemoryStream s("\x92\x10\x34"s);  // its fields run past the end
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_EQ(s.Status, stReadError);
  }
}

}  // namespace
