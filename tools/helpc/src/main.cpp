// sorelt-helpc SOURCE OUT: compiles a help source into a help file. The source format
// and the file layout are described in helpc.cpp. A fault in the source ends with
// "SOURCE:LINE: message" and exit code 1; no output is written then, and a
// failed write leaves the previous output in place.
#include <cstdio>
#include <memory>
#include <string>

#include "helpc/helpc.h"
#include "tool_output/output_file.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

int Fail(const std::string& message) {
  std::fprintf(stderr, "sorelt-helpc: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sorelt-helpc SOURCE OUT\n");
    return 2;
  }
  const std::string in_path = argv[1], out_path = argv[2];
  File in(std::fopen(in_path.c_str(), "rb"), std::fclose);
  if (!in) return Fail("cannot open " + in_path);
  std::string source;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) source.append(buf, n);
  if (std::ferror(in.get())) return Fail("cannot read " + in_path);

  std::string file;
  if (helpc::Status s = helpc::CompileHelp(source, file); !s.ok) {
    // "line N: ..." becomes "SOURCE:N: ..." as compilers write it.
    const std::size_t colon = s.error.find(": ");
    if (s.error.starts_with("line ") && colon != std::string::npos) {
      return Fail(in_path + ":" + s.error.substr(5, colon - 5) + s.error.substr(colon));
    }
    return Fail(in_path + ": " + s.error);
  }
  if (const std::string why = tools::ReplaceOutputFile(out_path, file); !why.empty())
    return Fail("cannot write " + out_path + ": " + why);
  return 0;
}
