// sorelt-helpc [--contexts HEADER] SOURCE OUT: compiles a help source into a help
// file, and with --contexts also writes the C++ header of its topics' help contexts.
// The source format and the file layout are described in helpc.cpp. A fault in the source ends with
// "SOURCE:LINE: message" and exit code 1; no output is written then, and a
// failed write leaves the previous output in place.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpc/helpc.h"
#include "tool_info/help_version.h"
#include "tool_output/output_file.h"

namespace {

constexpr char Help[] =
    "Usage: sorelt-helpc [--contexts HEADER] SOURCE OUT\n"
    "Compiles the help source SOURCE into the help file OUT (Help.hlp of Sorelt30).\n"
    "A fault in the source is reported as SOURCE:LINE: message; OUT is then not\n"
    "written.\n"
    "\n"
    "  --contexts HEADER  also write the C++ header HEADER naming each topic's\n"
    "                     help context (hcNAME)\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure, 2 for bad arguments.\n"
    "See sorelt-helpc(1).\n";

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

int Fail(const std::string& message) {
  std::fprintf(stderr, "sorelt-helpc: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, "sorelt-helpc", Help); status >= 0)
    return status;
  std::string headerPath;
  int first = 1;
  if (argc == 5 && std::string_view(argv[1]) == "--contexts") {
    headerPath = argv[2];
    first = 3;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: sorelt-helpc [--contexts HEADER] SOURCE OUT\n");
    return 2;
  }
  const std::string inPath = argv[first], outPath = argv[first + 1];
  for (const std::string& path : {outPath, headerPath})
    if (const std::string why = path.empty() ? std::string() : tools::OutputRefusal(path); !why.empty())
      return Fail("cannot write " + path + ": " + why);
  TFile in(std::fopen(inPath.c_str(), "rb"), std::fclose);
  if (!in) return Fail("cannot open " + inPath);
  std::string source;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.get())) > 0) source.append(buf, n);
  if (std::ferror(in.get())) return Fail("cannot read " + inPath);

  std::vector<helpc::TTopic> topics;
  if (helpc::TStatus s = helpc::ParseHelpSource(source, topics); !s.Succeeded) {
    // "line N: ..." becomes "SOURCE:N: ..." as compilers write it.
    const std::size_t colon = s.Error.find(": ");
    if (s.Error.starts_with("line ") && colon != std::string::npos) {
      return Fail(inPath + ":" + s.Error.substr(5, colon - 5) + s.Error.substr(colon));
    }
    return Fail(inPath + ": " + s.Error);
  }
  if (const std::string why = tools::ReplaceOutputFile(outPath, helpc::WriteHelpFile(topics)); !why.empty())
    return Fail("cannot write " + outPath + ": " + why);
  if (!headerPath.empty()) {
    const std::string header =
        helpc::ContextsHeader(topics, std::filesystem::path(inPath).filename().string());
    if (const std::string why = tools::ReplaceOutputFile(headerPath, header); !why.empty())
      return Fail("cannot write " + headerPath + ": " + why);
  }
  return 0;
}
