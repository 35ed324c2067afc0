#include "rotation/plain_verse.h"

#include "dos/standard_output.h"

std::string PlainVerseText(std::string_view record, const dos::TLocaleCharset& charset) {
  constexpr unsigned char Cr = 13, Lf = 10, Del = 127;
  std::string text;
  for (std::size_t i = 0; i < record.size(); ++i) {
    const auto c = static_cast<unsigned char>(record[i]);
    if (c == Cr && i + 1 < record.size() && record[i + 1] == Lf) {
      text += '\n';
      ++i;
    } else if (!dos::AppendInCharset(text, c, charset)) {
      // A control's picture has no nearest ASCII form that is not a guess.
      text += c < ' ' || c == Del ? '?' : dos::AsciiForm(c);
    }
  }
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

int PrintVerse(std::string_view record) {
  return dos::WriteStandardOutput(PlainVerseText(record, dos::LocaleCharset("")));
}
