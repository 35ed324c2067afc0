// sorelt-mkpalette OUT: writes the palette file delivered with the program: the
// length-prefixed header text, then the standard colour palette, length-prefixed.
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/palette_file.h"
#include "tool_output/output_file.h"
#include "tv/palettes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorelt-mkpalette OUT\n");
    return 2;
  }
  // The standard table starts with its own length.
  const std::string_view entries(reinterpret_cast<const char*>(StdAppColor) + 1, StdAppColor[0]);
  const std::string bytes = PaletteFileBytes(entries);
  if (const std::string why = tools::ReplaceOutputFile(argv[1], bytes); !why.empty()) {
    std::fprintf(stderr, "sorelt-mkpalette: cannot write %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
