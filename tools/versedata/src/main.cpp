// sorelt-versedata: builds and lists the verse data file "Sorelt30.dat".
//
//   sorelt-versedata [--bible PROGRAM] REFERENCES OUT   texts from the King James Version
//   sorelt-versedata --module NAME REFERENCES OUT       texts from a SWORD Bible module
//   sorelt-versedata --list-modules                     the installed SWORD Bible modules
//   sorelt-versedata --module-help NAME OUT             the help file naming that module
//   sorelt-versedata --from-text TEXT OUT               texts from a plain text file
//   sorelt-versedata --list DATA                        records as plain text
//
// REFERENCES holds one reference a line ("John 3:16", "Psalms 23:1-3"); empty lines
// and lines starting with "#" are skipped. TEXT holds verses separated by empty
// lines, each verse its text and then its reference on the last line; the output of
// --list has this form. Any failure ends with a message and exit code 1, and no
// output file is written.
//
// The tool is built twice when the SWORD library is there: sorelt-versedata without
// it, and sorelt-versedata-sword with it, so that what needs only the King James
// Version does not need SWORD either. The first hands the module options to the
// second when it stands beside it. Before --module or --module-help, --listed-by
// COMMAND names the command that lists the modules in the messages, for a wrapper
// that has one of its own.
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bible_lookup.h"
#include "bible_module.h"
#include "dos/cp437.h"
#include "dos/dirlock.h"
#include "dos/errors.h"
#include "dos/file.h"
#include "dos/locale_charset.h"
#include "dos/paths.h"
#include "dos/printable.h"
#include "dos/textfile.h"
#include "tool_info/help_version.h"
#include "tool_info/standard_output.h"
#include "tool_output/output_file.h"
#include "versedata/module_help.h"
#include "versedata/module_text.h"
#include "versedata/versedata.h"

namespace {

// The settings file of an installation, and its key for the next record's offset, as
// the verse program keeps them.
constexpr const char* SettingsFileName = "Sorelt30.ini";
constexpr const char* HelpFileName = "Help.hlp";
constexpr const char* VersePositionKey = "verse line ";
constexpr const char* FirstRecordValue = "0000000000";

int Fail(const std::string& message) {
  std::fprintf(stderr, "sorelt-versedata: %s\n", message.c_str());
  return 1;
}

void Tell(const std::string& message) { std::fprintf(stderr, "sorelt-versedata: %s\n", message.c_str()); }

// The two builds answer --help, --version and bad arguments each under its own name.
#ifdef SORELT_VERSEDATA_SWORD
constexpr const char* ProgramName = "sorelt-versedata-sword";
#else
constexpr const char* ProgramName = "sorelt-versedata";
#endif

// The command lines, each after `first` or the blanks as wide as it.
std::string Synopsis(const std::string& first) {
  const std::string name = ProgramName;
  const std::string indent(first.size(), ' ');
  return first + name + " [--bible PROGRAM] REFERENCES OUT\n" + indent + name +
         " --module NAME REFERENCES OUT\n" + indent + name + " --list-modules\n" + indent + name +
         " --module-help NAME OUT\n" + indent + name + " --from-text TEXT OUT\n" + indent + name +
         " --list DATA\n";
}

int Usage() {
  std::fputs(Synopsis("usage: ").c_str(), stderr);
  return 2;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An installation's file (its settings or its help) in the current folder, by the
// name it has there and as messages show it.
struct TInstalledFile {
  bool Present = false;
  std::string Name, Shown;
};

TInstalledFile FindInstalledFile(const char* name, const std::string& folder) {
  dos::TResolvedPath found;
  TInstalledFile f;
  f.Present = dos::ResolvePath(name, found) == dos::deOk && found.Exists && !found.IsDirectory;
  f.Name = f.Present ? found.HostPath.substr(found.HostPath.rfind('/') + 1) : name;
  f.Shown = versedata::ShownPath(folder + "/" + f.Name);
  return f;
}

// Writes the data file. An installation's Sorelt30.dat (one with Sorelt30.ini beside
// it) is replaced under the folder's lock, which the verse program takes while it
// reads the position and moves it on, and the rotation starts over at the first
// record: a position in the old file would point into the middle of a record of the
// new one. Its Help.hlp, where it has one, is replaced by `help` when that is given.
// The files are written as the verse program writes its settings: by way of a new
// file that takes the old one's place, or in place in a shared installation's folder
// that takes no new file; the settings file in its one-line form.
int WriteData(const std::vector<std::string>& records, const std::string& out, bool resetRotation,
              const std::string& help = {}) {
  std::string file;
  if (auto s = versedata::EncodeFile(records, file); !s.Succeeded) return Fail(s.Error);
  const tools::TOutputTarget target = tools::ClassifyOutput(out);
  if (!target.Refusal.empty())
    return Fail("cannot write " + versedata::ShownPath(out) + ": " + target.Refusal);
  // A pipe, a device or a file opened elsewhere is no installation's data file.
  if (!resetRotation || target.Kind != tools::TOutputKind::File ||
      !versedata::EqualNoCase(NameOf(out), "Sorelt30.dat")) {
    if (auto s = versedata::WriteFile(out, file); !s.Succeeded) return Fail(s.Error);
    return 0;
  }
  char here[PATH_MAX];
  if (!getcwd(here, sizeof here)) return Fail("cannot tell the current directory");
  const std::string folder = FolderOf(out);
  if (chdir(folder.c_str()) != 0) return Fail("cannot open the folder " + versedata::ShownPath(folder));
  const TInstalledFile ini = FindInstalledFile(SettingsFileName, folder);
  const bool installed = ini.Present;
  const std::string& iniName = ini.Shown;
  int result = 0;
  {
    dos::TDirLock lock(".");
    if (!installed) {
      if (auto s = versedata::WriteFile(NameOf(out), file); !s.Succeeded) result = Fail(s.Error);
    } else if (int e = dos::ReplaceFile(NameOf(out), file, dos::TClosedFolder::WriteInPlace)) {
      result = Fail("cannot write " + versedata::ShownPath(out) + " (DOS error " + std::to_string(e) + ")");
    } else {
      dos::TTextFile f;
      e = f.Replace(SettingsFileName, dos::TClosedFolder::WriteInPlace);
      if (e == dos::deOk) e = f.WriteLn(std::string(VersePositionKey) + "= " + FirstRecordValue);
      const int closed = f.Close();
      if (e == dos::deOk) e = closed;
      if (e != dos::deOk) {
        result = Fail("the data file is in place, but the rotation could not be started over: cannot write " +
                      iniName + " (DOS error " + std::to_string(e) + ")");
      } else {
        Tell("the rotation in " + iniName + " starts over at the first verse");
      }
      const TInstalledFile helpFile = FindInstalledFile(HelpFileName, folder);
      if (result == 0 && !help.empty() && helpFile.Present) {
        if (e = dos::ReplaceFile(helpFile.Name, help, dos::TClosedFolder::WriteInPlace); e != dos::deOk) {
          result =
              Fail("the verses are in place, but the help still names the Bible it named: cannot write " +
                   helpFile.Shown + " (DOS error " + std::to_string(e) + ")");
        } else {
          Tell("the help in " + helpFile.Shown + " names the module's Bible");
        }
      }
    }
  }
  if (chdir(here) != 0 && result == 0) result = Fail("cannot return to the current directory");
  return result;
}

constexpr char HelpText[] =
#ifdef SORELT_VERSEDATA_SWORD
    "sorelt-versedata on the SWORD library: builds Sorelt30.dat, or lists one.\n"
#else
    "Builds the verse data file of Sorelt30 (Sorelt30.dat), or lists one.\n"
#endif
    "\n"
    "  REFERENCES         one reference a line (\"John 3:16\", \"Psalms 23:1-3\"); empty\n"
    "                     and \"#\" lines skipped; King James texts through PROGRAM\n"
    "  --bible PROGRAM    the program that looks the verses up (default: bible)\n"
    "  --module NAME      the texts from the SWORD Bible module NAME (in any letter\n"
    "                     case) with its book names; an installation's Sorelt30.dat\n"
    "                     as OUT starts its rotation over and its help names NAME's\n"
    "                     Bible (needs the package sorelt30-sword)\n"
    "  --module-help NAME only such a help file, Help.hlp, as OUT\n"
    "  --list-modules     list the installed SWORD Bible modules\n"
    "  --from-text TEXT   the verses from a text file: each verse its text, then its\n"
    "                     reference on its last line, verses separated by empty lines\n"
    "  --list DATA        write the records of DATA as such a text\n"
    "  --help, --version  show this help or the version and exit\n"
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
  return WriteData(records, out, false);
}

// The characters of text in the locale's character set, as columns are counted.
std::size_t CharactersOf(const std::string& text, const dos::TLocaleCharset& charset) {
  if (!charset.Utf8) return text.size();
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string ReplacedCount(std::size_t count, const std::string& charset) {
  return std::to_string(count) + (count == 1 ? " character" : " characters") +
         " replaced by the nearest that " + charset + " has";
}

// Once a listing is out: how many of its characters the locale's codeset lacked.
void TellListed(std::size_t replacements, const dos::TLocaleCharset& charset) {
  if (replacements > 0) {
    Tell(ReplacedCount(replacements, "the locale's " + charset.Codeset) +
         " (a UTF-8 locale lists them as they are)");
  }
}

// The modules' names, languages and descriptions in columns, as their confs give
// them: nothing in a conf reaches the terminal as a control.
int ListModules() {
  std::vector<versedata::TModuleInfo> modules;
  if (auto s = versedata::ListBibleModules(modules); !s.Succeeded) return Fail(s.Error);
  const dos::TLocaleCharset charset = dos::LocaleCharset("");
  std::vector<std::array<versedata::TLocaleText, 3>> rows;
  std::size_t nameWidth = 0, languageWidth = 0, replacements = 0;
  for (const auto& m : modules) {
    auto& row = rows.emplace_back();
    const std::string* fields[] = {&m.Name, &m.Language, &m.Description};
    for (std::size_t i = 0; i < row.size(); ++i) {
      row[i] = versedata::ConfTextInLocale(*fields[i], m.Latin1, charset);
      replacements += row[i].Replacements;
    }
    nameWidth = std::max(nameWidth, CharactersOf(row[0].Text, charset));
    languageWidth = std::max(languageWidth, CharactersOf(row[1].Text, charset));
  }
  std::string listing;
  for (const auto& [name, language, description] : rows) {
    listing += name.Text + std::string(nameWidth - CharactersOf(name.Text, charset) + 2, ' ');
    listing += language.Text + std::string(languageWidth - CharactersOf(language.Text, charset) + 2, ' ');
    listing += description.Text + '\n';
  }
  if (const int status = tools::WriteStandardOutput("sorelt-versedata", listing); status != 0) return status;
  TellListed(replacements, charset);
  return 0;
}

// The records of a data file as text in the locale's character set.
int List(const std::string& data) {
  std::string file;
  if (auto s = versedata::ReadFile(data, file, versedata::MaxFileBytes, "a verse data file"); !s.Succeeded)
    return Fail(s.Error);
  std::vector<std::string> records;
  if (auto s = versedata::DecodeFile(file, records); !s.Succeeded)
    return Fail(dos::PrintableText(data) + ": " + s.Error);
  const dos::TLocaleCharset charset = dos::LocaleCharset("");
  const versedata::TLocaleText listing =
      versedata::ListingInLocale(versedata::FormatListing(records), charset);
  if (const int status = tools::WriteStandardOutput("sorelt-versedata", listing.Text); status != 0)
    return status;
  TellListed(listing.Replacements, charset);
  return 0;
}

// The place of a reference, "3:16" or "23:1-3".
// Built by appending: gcc 12 at -O3 warns wrongly of an overlapping copy in the
// chain of operator+ on short strings.
std::string PlaceOf(const versedata::TReference& ref) {
  std::string place = std::to_string(ref.Chapter);
  place += ':';
  place += std::to_string(ref.FirstVerse);
  if (ref.LastVerse != ref.FirstVerse) {
    place += '-';
    place += std::to_string(ref.LastVerse);
  }
  return place;
}

// Why a verse could not be laid out: LayoutRecord's message without the reference
// it starts with.
std::string ReasonOf(const std::string& layoutError, const std::string& reference) {
  const std::string prefix = versedata::ShownRecordText(reference) + ": ";
  return layoutError.starts_with(prefix) ? layoutError.substr(prefix.size()) : layoutError;
}

// The data file from a module's verses. A verse that the module lacks, that has no
// words of its own, or that does not fit the verse window is skipped with a warning
// that names it; only a list of which no verse is left fails. So does a module whose
// letters code page 437 mostly lacks (Hebrew, Greek): its verses would show as rows of
// "?". The counts are told once the file is written.
int BuildFromModule(const std::string& module, const std::string& lister,
                    const std::vector<versedata::TReference>& refs, const std::string& out) {
  std::vector<versedata::TModuleVerse> found;
  versedata::TModuleInfo info;
  if (auto s = versedata::ReadModuleVerses(module, lister, refs, info, found); !s.Succeeded)
    return Fail(s.Error);
  const std::string name = dos::PrintableText(info.Name, versedata::ShownLength);
  std::vector<std::string> records;
  std::size_t replacements = 0, skipped = 0, unfit = 0, letters = 0, lettersWithoutForm = 0;
  auto skip = [&skipped](const versedata::TReference& ref, const std::string& why) {
    Tell("warning: skipped \"" + ref.Text + "\": " + why);
    ++skipped;
  };
  for (std::size_t i = 0; i < refs.size(); ++i) {
    const versedata::TModuleVerse& m = found[i];
    if (!m.Missing.empty()) {
      skip(refs[i], name + " has no verse " + m.Missing);
      continue;
    }
    std::string text;
    for (const std::string& entry : m.Entries) {
      const std::string words = versedata::PlainTextOfEntry(entry, m.Markup);
      if (!words.empty() && !text.empty()) text += ' ';
      text += words;
    }
    if (text.empty()) {
      const bool notes = std::any_of(m.Entries.begin(), m.Entries.end(), [&m](const std::string& entry) {
        return versedata::HoldsText(entry, m.Markup);
      });
      skip(refs[i],
           name + (notes ? " has only notes and headings for " + refs[i].Text + ", no words of the verse"
                         : " has no verse " + refs[i].Text));
      continue;
    }
    const versedata::TCp437Text body = versedata::ToCp437(text);
    // A book name that code page 437 cannot spell (Cyrillic, Greek) gives way to the
    // list's English one.
    versedata::TCp437Text book = versedata::ToCp437(m.Book);
    if (m.Book.empty() || book.Text.find('?') != std::string::npos) book = {refs[i].Book, 0};
    std::string reference = book.Text;
    reference += ' ';
    reference += PlaceOf(refs[i]);
    std::string record;
    if (auto s = versedata::LayoutRecord({body.Text, reference}, record); !s.Succeeded) {
      skip(refs[i], ReasonOf(s.Error, reference));
      ++unfit;
      continue;
    }
    records.push_back(std::move(record));
    replacements += body.Replacements + book.Replacements;
    letters += body.Letters;
    lettersWithoutForm += body.LettersWithoutForm;
  }
  if (records.empty()) {
    return Fail(name + " has none of the listed verses" + (unfit ? " that fit the verse window" : ""));
  }
  if (lettersWithoutForm * 2 > letters) {
    const std::size_t percent = (lettersWithoutForm * 100 + letters / 2) / letters;
    return Fail(name + " is written in letters that code page 437 lacks: " + std::to_string(percent) +
                "% of the letters of its verses (" + std::to_string(lettersWithoutForm) + " of " +
                std::to_string(letters) + ") have no form there and would show as \"?\"");
  }
  std::string help;
  if (auto s = versedata::ModuleHelpFile(info.Description, info.Latin1, info.Name, help); !s.Succeeded)
    return Fail("the help for " + name + ": " + s.Error);
  if (const int status = WriteData(records, out, true, help); status != 0) return status;
  Tell(std::to_string(records.size()) + (records.size() == 1 ? " verse from " : " verses from ") + name +
       (skipped ? ", " + std::to_string(skipped) + " skipped" : std::string()) + "; " +
       ReplacedCount(replacements, "code page 437"));
  return 0;
}

// The help file for a module, by itself.
int WriteModuleHelp(const std::string& module, const std::string& lister, const std::string& out) {
  versedata::TModuleInfo info;
  if (auto s = versedata::ReadModuleInfo(module, lister, info); !s.Succeeded) return Fail(s.Error);
  std::string help;
  if (auto s = versedata::ModuleHelpFile(info.Description, info.Latin1, info.Name, help); !s.Succeeded)
    return Fail("the help for " + dos::PrintableText(info.Name, versedata::ShownLength) + ": " + s.Error);
  if (const std::string why = tools::ClassifyOutput(out).Refusal; !why.empty())
    return Fail("cannot write " + versedata::ShownPath(out) + ": " + why);
  if (auto s = versedata::WriteFile(out, help); !s.Succeeded) return Fail(s.Error);
  return 0;
}

#ifndef SORELT_VERSEDATA_SWORD
// Hands the whole command line to sorelt-versedata-sword beside this program, if it
// is there; returns only when it is not.
void RunSwordTool(char** argv) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = '\0';
  const std::string tool = FolderOf(self) + "/sorelt-versedata-sword";
  if (access(tool.c_str(), X_OK) != 0) return;
  argv[0] = const_cast<char*>(tool.c_str());
  execv(tool.c_str(), argv);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  tools::HoldClosedStandardStreams();
  const std::string help = Synopsis("Usage: ") + HelpText;
  if (const int status = tools::AnswerHelpOrVersion(argc, argv, ProgramName, help.c_str()); status >= 0)
    return status;
  std::vector<std::string> args(argv + 1, argv + argc);
#ifndef SORELT_VERSEDATA_SWORD
  if (!args.empty() && (args[0] == "--module" || args[0] == "--list-modules" || args[0] == "--module-help" ||
                        args[0] == "--listed-by"))
    RunSwordTool(argv);
#endif
  std::string lister = "--list-modules";
  if (args.size() >= 2 && args[0] == "--listed-by") {
    lister = dos::PrintableText(args[1], versedata::ShownLength);
    args.erase(args.begin(), args.begin() + 2);
    if (args.empty() || (args[0] != "--module" && args[0] != "--module-help")) return Usage();
  }
  if (args.size() == 1 && args[0] == "--list-modules") return ListModules();
  if (args.size() == 3 && args[0] == "--module-help") return WriteModuleHelp(args[1], lister, args[2]);
  if (args.size() == 2 && args[0] == "--list") return List(args[1]);
  if (args.size() == 3 && args[0] == "--from-text") {
    std::string text;
    if (auto s = versedata::ReadFile(args[1], text); !s.Succeeded) return Fail(s.Error);
    const versedata::TCp437Text cp437 = versedata::TextAsCp437(text, dos::LocaleCharset(""));
    std::vector<versedata::TVerse> verses;
    if (auto s = versedata::ParseVerseText(cp437.Text, verses); !s.Succeeded)
      return Fail(dos::PrintableText(args[1]) + ": " + s.Error);
    const int status = Build(verses, args[2]);
    if (status == 0 && cp437.Replacements > 0) Tell(ReplacedCount(cp437.Replacements, "code page 437"));
    return status;
  }
  std::string bible = "bible", module;
  bool fromModule = false;
  if (args.size() == 4 && args[0] == "--bible") {
    bible = args[1];
    args.erase(args.begin(), args.begin() + 2);
  } else if (args.size() == 4 && args[0] == "--module") {
    module = args[1];
    fromModule = true;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 2 || args[0].starts_with("--")) return Usage();
  std::string list;
  if (auto s = versedata::ReadFile(args[0], list); !s.Succeeded) return Fail(s.Error);
  std::vector<versedata::TReference> refs;
  if (auto s = versedata::ParseReferenceList(list, refs); !s.Succeeded)
    return Fail(dos::PrintableText(args[0]) + ": " + s.Error);
  if (fromModule) return BuildFromModule(module, lister, refs, args[1]);
  std::vector<versedata::TVerse> verses;
  for (const versedata::TReference& ref : refs) {
    versedata::TVerse v;
    if (auto s = versedata::LookUpVerse(bible, ref, v.Text); !s.Succeeded) return Fail(s.Error);
    v.Reference = ref.Text;
    verses.push_back(std::move(v));
  }
  return Build(verses, args[1]);
}
