/*
 * Cuts batch text into lines that are views into the caller's buffer, which must outlive them. The
 * text runs from after a UTF-8 byte order mark to the first 0x1A byte.
 */
#include "dos/batchlines.h"

namespace dos {

namespace {
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
}

std::size_t BatchTextStart(std::string_view content) {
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
    // CR LF is one break, a lone CR or LF also is: "a\r\n\r\nb" gives "a", "", "b", and a final
    // break adds no empty line.
    rest.remove_prefix(rest.substr(end).starts_with("\r\n") ? end + 2 : end + 1);
  }
  return lines;
}

}  // namespace dos
