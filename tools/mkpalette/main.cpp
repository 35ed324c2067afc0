// sorelt-mkpalette OUT: writes the palette file delivered with the program: the
// length-prefixed header text, then the standard colour palette, length-prefixed.
#include <cstdio>
#include <memory>
#include <string>

#include "tv/palettes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sorelt-mkpalette OUT\n");
    return 2;
  }
  static constexpr char kHeader[] = "Sorelt 3.0 Color Palette";
  std::string bytes;
  bytes += static_cast<char>(sizeof kHeader - 1);
  bytes += kHeader;
  bytes.append(reinterpret_cast<const char*>(StdAppColor), AppPaletteSize + 1);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(argv[1], "wb"), std::fclose);
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() ||
      std::fclose(out.release()) != 0) {
    std::fprintf(stderr, "sorelt-mkpalette: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
