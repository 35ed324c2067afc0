// The help file reader on arbitrary bytes: every topic the index names (and a few it
// does not), laid out at several widths, every line and cross reference taken.
#include "fuzz_target.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tv/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterHelpFile(), true);
  (void)registered;
  THelpFile file(std::make_unique<TMemoryStream>(std::string(reinterpret_cast<const char*>(data), size)));
  // Many contexts may share one large topic; a few hundred cover the reader's paths.
  const int contexts = std::min(file.Index().Size() + 2, 300);
  for (int c = 0; c < contexts; ++c) {
    auto topic = file.GetTopic(static_cast<ushort>(c));
    for (int width : {1, 7, 46}) {
      const int lines = topic->NumLines(width);
      // Every line is a piece of the topic's text.
      for (int i = 0; i < lines; ++i) {
        const auto length = static_cast<int>(topic->GetLine(i, width).size());
        const int offset = topic->LineOffset(i, width);
        if (offset < 0 || offset + length > topic->TextSize()) __builtin_trap();
      }
      for (int r = 0; r < topic->GetNumCrossRefs(); ++r) {
        TPoint loc;
        uchar length = 0;
        int ref = 0;
        topic->GetCrossRef(r, loc, length, ref, width);
        if (loc.y < 0 || loc.y >= std::max(lines, 1) || loc.x < 0) __builtin_trap();
      }
    }
  }
  return 0;
}
