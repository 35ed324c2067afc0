// The verse loader on arbitrary data files and stored positions: the first two input
// bytes are the stored position (little-endian, written in ten digits), the rest is
// the data file. Whatever the bytes, the shown text holds no terminator, ends in
// blanks, the position stored for the next start is one the next start can use, and
// the verse shown last is found again from it.
#include "fuzz_target.h"

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "dos/dir.h"
#include "dos/drives.h"
#include "formats/verse_data.h"
#include "formats/verse_record.h"
#include "fuzz_drive.h"
#include "rotation/verse_rotation.h"
#include "verse/verse_view.h"

namespace {

std::string Folder;

void Write(const std::string& name, const std::string& bytes) {
  std::ofstream out(Folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const std::string& name) {
  std::ifstream in(Folder + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Folder = MakeFuzzDrive("versedata");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int stored = data[0] | (data[1] << 8);
  char ini[64];
  std::snprintf(ini, sizeof ini, "verse line = %010d\r\n", stored);
  Write("Sorelt30.ini", ini);
  const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
  Write("Sorelt30.dat", file);

  // Without a desktop the error boxes are not shown.
  TVerseView view(TRect(0, 0, 78, 9));
  view.CommitVerse();  // as the program does once the verse is on the screen
  const std::string after = Read("Sorelt30.ini");
  if (Read("Sorelt30.dat") != file) __builtin_trap();
  if (view.LoadFailed) {
    if (after != ini) __builtin_trap();
    return 0;
  }
  const auto& text = view.VerseText;
  if (std::find(text.begin(), text.end(), '$') != text.end()) __builtin_trap();
  if (text.back() != ' ') __builtin_trap();
  // Everything from the terminator on is blank.
  const auto last = std::find_if(text.rbegin(), text.rend(), [](std::uint8_t c) { return c != ' '; });
  const int d = static_cast<int>(text.rend() - last) + 1;
  int next = -1;
  if (std::sscanf(after.c_str(), "verse line = %d", &next) != 1 || after.size() != 25) __builtin_trap();
  const int position = stored <= MaxVersePosition ? stored : 0;
  if (next < 0 || next > MaxVersePosition) __builtin_trap();
  // d is where the terminator stood at the earliest, 500 at the latest.
  if (next != 0 && (next < position + d || next > position + 500 || next >= static_cast<int>(file.size())))
    __builtin_trap();
  // The verse shown last, asked for again, is the one just shown, when the stored
  // position stood where a record starts (a position inside one showed its rest).
  const bool atRecord =
      position == 0 || DecodeStoredByte(static_cast<std::uint8_t>(file[position - 1])) == VerseRecordTerminator;
  if (next != 0 && atRecord) {
    const TRotationStep again = FindLastVerse();
    if (again.Kind != TRotationStep::Moved || again.Record != view.Record) __builtin_trap();
  }
  return 0;
}
