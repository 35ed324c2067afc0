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

int Build(const std::vector<versedata::Verse>& verses, const std::string& out) {
  std::vector<std::string> records;
  for (const versedata::Verse& v : verses) {
    std::string record;
    if (auto s = versedata::LayoutRecord(v, record); !s.ok) return Fail(s.error);
    records.push_back(std::move(record));
  }
  if (records.empty()) return Fail("no verses");
  std::string file;
  if (auto s = versedata::EncodeFile(records, file); !s.ok) return Fail(s.error);
  if (auto s = versedata::WriteFile(out, file); !s.ok) return Fail(s.error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--list") {
    std::string file;
    if (auto s = versedata::ReadFile(args[1], file); !s.ok) return Fail(s.error);
    std::vector<std::string> records;
    if (auto s = versedata::DecodeFile(file, records); !s.ok) return Fail(args[1] + ": " + s.error);
    std::fputs(versedata::FormatListing(records).c_str(), stdout);
    return 0;
  }
  if (args.size() == 3 && args[0] == "--from-text") {
    std::string text;
    if (auto s = versedata::ReadFile(args[1], text); !s.ok) return Fail(s.error);
    std::vector<versedata::Verse> verses;
    if (auto s = versedata::ParseVerseText(text, verses); !s.ok) return Fail(args[1] + ": " + s.error);
    return Build(verses, args[2]);
  }
  std::string bible = "bible";
  if (args.size() == 4 && args[0] == "--bible") {
    bible = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 || args[0].starts_with("--")) return Usage();
  std::string list;
  if (auto s = versedata::ReadFile(args[0], list); !s.ok) return Fail(s.error);
  std::vector<versedata::Reference> refs;
  if (auto s = versedata::ParseReferenceList(list, refs); !s.ok) return Fail(args[0] + ": " + s.error);
  std::vector<versedata::Verse> verses;
  for (const versedata::Reference& ref : refs) {
    versedata::Verse v;
    if (auto s = versedata::LookUpVerse(bible, ref, v.text); !s.ok) return Fail(s.error);
    v.reference = ref.text;
    verses.push_back(std::move(v));
  }
  return Build(verses, args[1]);
}
