// The data tool's text in and out of the locale's character set, on arbitrary bytes in
// each kind of codeset: the first byte picks UTF-8, an 8-bit codeset (ISO-8859-1,
// its tables made here as the C library gives them) or ASCII, and whether a conf is
// Latin-1; the rest is the text. Whatever the bytes, a listing of records or of a
// conf's texts holds nothing a terminal would obey and only the codeset's
// characters; --from-text makes CP437 of anything and counts no more than it read;
// and in UTF-8 a listing of what a record can hold reads back as it was.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dos/cp437.h"
#include "dos/locale_charset.h"
#include "versedata/versedata.h"

namespace {

dos::TLocaleCharset Latin1() {
  dos::TLocaleCharset cs;
  cs.Utf8 = false;
  cs.Codeset = "ISO-8859-1";
  for (int c = 0; c < 256; ++c) {
    const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(c));
    if ((u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF))
      cs.Text[c] = std::string(1, static_cast<char>(u));
  }
  for (int b = 0xA0; b <= 0xFF; ++b) cs.High[b - 0x80] = static_cast<char32_t>(b);
  return cs;
}

dos::TLocaleCharset Ascii() {
  dos::TLocaleCharset cs;
  cs.Utf8 = false;
  cs.Codeset = "ANSI_X3.4-1968";
  for (int c = 0x20; c < 0x7F; ++c) cs.Text[c] = std::string(1, static_cast<char>(c));
  return cs;
}

bool Printable(std::string_view text, const dos::TLocaleCharset& cs) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\n' || (b >= 0x20 && b < 0x7F)) {
      ++i;
    } else if (b < 0x20 || b == 0x7F || (!cs.Utf8 && (b <= 0x9F || cs.High[b - 0x80] == 0))) {
      return false;
    } else if (!cs.Utf8) {
      ++i;
    } else if (char32_t u = 0; !dos::DecodeUtf8(text, i, u) || u <= 0x9F) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const dos::TLocaleCharset charsets[] = {dos::TLocaleCharset{}, Latin1(), Ascii()};
  const dos::TLocaleCharset& cs = charsets[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const versedata::TLocaleText listing = versedata::ListingInLocale(bytes, cs);
  if (!Printable(listing.Text, cs)) std::abort();
  if (listing.Replacements > bytes.size() || (cs.Utf8 && listing.Replacements != 0)) std::abort();

  const versedata::TLocaleText conf = versedata::ConfTextInLocale(bytes, (data[0] / 3) % 2 != 0, cs);
  if (!Printable(conf.Text, cs) || conf.Text.find('\n') != std::string::npos) std::abort();
  if (conf.Replacements > bytes.size() || (cs.Utf8 && conf.Replacements != 0)) std::abort();

  const versedata::TCp437Text read = versedata::TextAsCp437(bytes, cs);
  if (read.Replacements > bytes.size()) std::abort();

  // What a record holds (no control code but LF, no DEL) comes back byte for byte.
  std::string record;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\n' || (b >= 0x20 && b != 0x7F)) record += c;
  }
  const dos::TLocaleCharset& utf8 = charsets[0];
  const versedata::TCp437Text back =
      versedata::TextAsCp437(versedata::ListingInLocale(record, utf8).Text, utf8);
  if (back.Text != record || back.Replacements != 0) std::abort();
  return 0;
}
