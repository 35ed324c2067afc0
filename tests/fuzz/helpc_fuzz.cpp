// The help compiler on arbitrary source text: it either reports an error or writes a
// file that the help reader takes back with every topic it compiled, each of whose
// lines fits the help window's viewer.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helpc/helpc.h"
#include "tv/helpfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterHelpFile(), true);
  (void)registered;
  std::string_view source(reinterpret_cast<const char*>(data), size);
  std::string file;
  helpc::TStatus status = helpc::CompileHelp(source, file);
  if (!status.Succeeded) return 0;
  std::vector<helpc::TTopic> topics;
  helpc::ParseHelpSource(source, topics);
  THelpFile help(std::make_unique<TMemoryStream>(file));
  for (const helpc::TTopic& t : topics) {
    auto topic = help.GetTopic(static_cast<ushort>(t.Context));
    std::size_t text = 0;
    for (const helpc::TParagraph& p : t.Paragraphs) text += p.Text.size();
    if (static_cast<std::size_t>(topic->TextSize()) != text) __builtin_trap();
    const int width = helpc::ViewerWidth;
    for (int i = 0; i < topic->NumLines(width); ++i)
      if (topic->GetLine(i, width).size() > static_cast<std::size_t>(width)) __builtin_trap();
  }
  return 0;
}
