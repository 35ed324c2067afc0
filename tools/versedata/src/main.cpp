// sorelt-versedata: builds and lists the verse data file "Sorelt30.dat".
//
//   sorelt-versedata [--bible PROGRAM] REFERENCES OUT   texts from the King James Version
//   sorelt-versedata --from-text TEXT OUT               texts from a plain text file
//   sorelt-versedata --list DATA                        records as plain text
//
// REFERENCES holds one reference a line ("John 3:16", "Psalms 23:1-3"); empty lines
// and lines starting with "#" are skipped. TEXT holds verses separated by empty
// lines, each verse its text and then its reference on the last line; the output of
// --list has this form. Any failure ends with a message and exit code 1, and no
// output file is written.
#include <cstdio>
#include <string>
#include <vector>

#include "bible_lookup.h"
#include "tool_info/help_version.h"
#include "versedata/versedata.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "sorelt-versedata: %s\n", message.c_str());
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: sorelt-versedata [--bible PROGRAM] REFERENCES OUT\n"
               "       sorelt-versedata --from-text TEXT OUT\n"
               "       sorelt-versedata --list DATA\n");
  return 2;
}

constexpr char Help[] =
    "Usage: sorelt-versedata [--bible PROGRAM] REFERENCES OUT\n"
    "       sorelt-versedata --from-text TEXT OUT\n"
    "       sorelt-versedata --list DATA\n"
    "Builds the verse data file of Sorelt30 (Sorelt30.dat), or lists one.\n"
    "\n"
    "  REFERENCES         one reference a line (\"John 3:16\", \"Psalms 23:1-3\"); empty\n"
    "                     lines and lines starting with \"#\" are skipped; the texts\n"
    "                     come from the King James Version through PROGRAM\n"
    "  --bible PROGRAM    the program that looks the verses up (default: bible)\n"
    "  --from-text TEXT   the verses from a text file: each verse its text, then its\n"
    "                     reference on its last line, verses separated by empty lines\n"
    "  --list DATA        write the records of DATA as such a text\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and exit\n"
    "\n"
    "Exit status: 0 on success, 1 on a failure (no output file is written then),\n"
    "2 for bad arguments. See sorelt-versedata(1).\n";

int Build(const std::vector<versedata::TVerse>& verses, const std::string& out) {
  std::vector<std::string> records;
  for (const versedata::TVerse& v : verses) {
    std::string record;
    if (auto s = versedata::LayoutRecord(v, record); !s.Succeeded) return Fail(s.Error);
    records.push_back(std::move(record));
  }
  if (records.empty()) return Fail("no verses");
  std::string file;
  if (auto s = versedata::EncodeFile(records, file); !s.Succeeded) return Fail(s.Error);
  if (auto s = versedata::WriteFile(out, file); !s.Succeeded) return Fail(s.Error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, "sorelt-versedata", Help); status >= 0)
    return status;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") {
    std::string file;
    if (auto s = versedata::ReadFile(args[1], file); !s.Succeeded) return Fail(s.Error);
    std::vector<std::string> records;
    if (auto s = versedata::DecodeFile(file, records); !s.Succeeded) return Fail(args[1] + ": " + s.Error);
    std::fputs(versedata::FormatListing(records).c_str(), stdout);
    return 0;
  }
  if (args.size() == 3 && args[0] == "--from-text") {
    std::string text;
    if (auto s = versedata::ReadFile(args[1], text); !s.Succeeded) return Fail(s.Error);
    std::vector<versedata::TVerse> verses;
    if (auto s = versedata::ParseVerseText(text, verses); !s.Succeeded) return Fail(args[1] + ": " + s.Error);
    return Build(verses, args[2]);
  }
  std::string bible = "bible";
  if (args.size() == 4 && args[0] == "--bible") {
    bible = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 || args[0].starts_with("--")) return Usage();
  std::string list;
  if (auto s = versedata::ReadFile(args[0], list); !s.Succeeded) return Fail(s.Error);
  std::vector<versedata::TReference> refs;
  if (auto s = versedata::ParseReferenceList(list, refs); !s.Succeeded) return Fail(args[0] + ": " + s.Error);
  std::vector<versedata::TVerse> verses;
  for (const versedata::TReference& ref : refs) {
    versedata::TVerse v;
    if (auto s = versedata::LookUpVerse(bible, ref, v.Text); !s.Succeeded) return Fail(s.Error);
    v.Reference = ref.Text;
    verses.push_back(std::move(v));
  }
  return Build(verses, args[1]);
}
