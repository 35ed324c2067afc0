// sorelt-mkpalette OUT: writes the palette file delivered with the program: the
// length-prefixed header text, then the standard colour palette, length-prefixed.
#include <cstdio>
#include <string>

#include "../output_file.h"
#include "tv/palettes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorelt-mkpalette OUT\n");
    return 2;
  }
  static constexpr char Header[] = "Sorelt 3.0 Color Palette";
  std::string bytes;
  bytes += static_cast<char>(sizeof Header - 1);
  bytes += Header;
  bytes.append(reinterpret_cast<const char*>(StdAppColor), AppPaletteSize + 1);
  if (const std::string why = tools::ReplaceOutputFile(argv[1], bytes); !why.empty()) {
    std::fprintf(stderr, "sorelt-mkpalette: cannot write %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  return 0;
}
