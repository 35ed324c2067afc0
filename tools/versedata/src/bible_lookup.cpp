#include "bible_lookup.h"

#include <cstdio>
#include <memory>

namespace versedata {

TStatus LookUpVerse(const std::string& bibleProgram, const TReference& ref, std::string& text) {
  if (bibleProgram.find('\'') != std::string::npos) {
    return TStatus::Fail("the path of the bible command must not hold a quote");
  }
  // The query holds only letters, digits, ':' and '-' (ParseReference admits no other),
  // so it needs no quoting. Errors such as "Bad Book" come on stderr and are parsed
  // like any other unexpected line.
  const std::string command = "'" + bibleProgram + "' -f " + BibleQuery(ref) + " </dev/null 2>&1";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return TStatus::Fail("cannot run " + bibleProgram);
  std::string output;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe.get())) > 0) output.append(buf, n);
  const int rc = pclose(pipe.release());
  if (rc != 0) {
    return TStatus::Fail("\"" + ref.Text + "\": " + bibleProgram + " failed (status " + std::to_string(rc) +
                         ")");
  }
  return ParseBibleOutput(ref, output, text);
}

}  // namespace versedata
