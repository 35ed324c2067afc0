// A Bible module's entry made into a record's text, on arbitrary bytes in each of the
// markups: the first byte picks the markup and whether the entry is stored as Latin-1,
// the rest is the entry. Whatever the bytes, Latin-1 comes as well-formed UTF-8, the
// words come out trimmed with single blanks, and their code page 437 form holds no
// control character, so a record can be laid out from it.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/cp437.h"
#include "versedata/module_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using versedata::TMarkup;
  constexpr TMarkup markups[] = {TMarkup::Plain, TMarkup::Osis, TMarkup::Thml, TMarkup::Gbf};
  const TMarkup markup = markups[data[0] % 4];
  std::string entry(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 4) {
    entry = versedata::Latin1ToUtf8(entry);
    for (std::size_t i = 0; i < entry.size();) {
      char32_t u = 0;
      if (!dos::DecodeUtf8(entry, i, u)) std::abort();
    }
    if (entry.size() < size - 1 || entry.size() > 3 * (size - 1)) std::abort();
  }
  const std::string words = versedata::PlainTextOfEntry(entry, markup);
  // Words come from text outside the markup, or from a quotation's marker.
  if (!words.empty() && !versedata::HoldsText(entry, markup) && entry.find("marker") == std::string::npos)
    std::abort();
  if (!words.empty() && (words.front() == ' ' || words.back() == ' ')) std::abort();
  if (words.find("  ") != std::string::npos || words.find_first_of("\t\r\n\x01") != std::string::npos)
    std::abort();
  const versedata::TCp437Text text = versedata::ToCp437(words);
  for (char c : text.Text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) std::abort();
  }
  if (text.Replacements > words.size() || text.LettersWithoutForm > text.Letters) std::abort();
  return 0;
}
