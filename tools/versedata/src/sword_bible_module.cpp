// Bible modules through the SWORD library.
#include <localemgr.h>
#include <swbuf.h>
#include <swconfig.h>
#include <swlog.h>
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "bible_module.h"
#include "dos/printable.h"

namespace versedata {
namespace {

const char* const BibleCategory = "Biblical Texts";

// SWORD's own warnings (a module it cannot read, a missing locale) go to stderr; only
// its errors are of interest here.
void QuietLog() { sword::SWLog::getSystemLog()->setLogLevel(sword::SWLog::LOG_ERROR); }

std::string Conf(sword::SWModule& m, const char* key) {
  const char* v = m.getConfigEntry(key);
  return v ? std::string(v) : std::string();
}

// The SWORD locale for a module's language ("es", "pt-BR" -> "pt"), or empty when
// SWORD has none. English modules keep the list's English names, which are those of
// the King James Version.
std::string LocaleOfLanguage(const std::string& language) {
  if (language.empty() || language == "en" || language.rfind("en-", 0) == 0) return {};
  sword::LocaleMgr* locales = sword::LocaleMgr::getSystemLocaleMgr();
  for (std::string name : {language, language.substr(0, language.find_first_of("-_"))}) {
    if (locales->getLocale(name.c_str())) return name;
    if (locales->getLocale((name + "-utf8").c_str())) return name + "-utf8";
  }
  return {};
}

bool IsBible(sword::SWModule& m) {
  const char* type = m.getType();
  return type && std::string_view(type) == BibleCategory;
}

// The encodings read here. SCSU and UTF-16 are not: no module of SWORD's own
// repositories uses them, and SWORD's own SCSU filter loses text.
enum class TEncoding { Utf8, Latin1, Other };

// The encoding a module's conf names, its case, blanks, dashes and underscores aside
// ("UTF8", "ISO-8859-1"): Latin-1 where it names none, as SWORD reads such a conf. A
// name SWORD does not know it reads as Latin-1 too; here it is an encoding not read.
TEncoding EncodingOf(sword::SWModule& m) {
  std::string plain;
  for (const char c : Conf(m, "Encoding")) {
    if (c == '-' || c == '_' || c == ' ' || c == '\t') continue;
    plain += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (plain.empty() || plain == "latin1" || plain == "iso88591") return TEncoding::Latin1;
  return plain == "utf8" ? TEncoding::Utf8 : TEncoding::Other;
}

// An entry in UTF-8, from the module's encoding.
std::string EntryAsUtf8(const sword::SWBuf& raw, TEncoding encoding) {
  const std::string_view entry(raw.c_str(), raw.length());
  return encoding == TEncoding::Latin1 ? Latin1ToUtf8(entry) : std::string(entry);
}

// Whether `path`, where it is there, is something SWORD can read to its end: a file,
// or a folder (which it reads as nothing). A FIFO that nobody writes would have it
// wait for ever, a device such as /dev/zero read for ever.
bool IsReadableToItsEnd(const std::string& path, std::string& refusal) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
  refusal = "cannot read the SWORD modules: " + ShownPath(path) + " is not a file (a FIFO or a device)";
  return false;
}

// The same for each conf in a folder of confs, as SWORD picks them: names that end
// in ".conf".
bool ConfsAreReadableToTheirEnd(const std::string& folder, std::string& refusal) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return true;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.ends_with(".conf") && !IsReadableToItsEnd(folder + "/" + std::string(name), refusal))
      return false;
  }
  return true;
}

// Every conf that SWORD reads as it loads its modules can be read to its end. Its
// own configuration files first, where it looks for them (the current folder, its
// SWORD_PATH, the home folder, /etc); then, from what they say, the conf folders
// and files whose modules it loads, and those of the home folder, which it adds.
TStatus CheckConfs() {
  std::string refusal;
  const char* home = getenv("HOME");
  const char* swordPath = getenv("SWORD_PATH");
  std::vector<std::string> files = {"./sword.conf", "./mods.conf", "/etc/sword.conf"};
  std::vector<std::string> folders = {"./mods.d", "../library/mods.d"};
  for (const char* base : {swordPath, home}) {
    if (base == nullptr || *base == '\0') continue;
    const std::string b = base;
    for (const char* sub : {"/", "/.sword/", "/sword/"}) {
      if (base == swordPath && sub != std::string_view("/")) continue;
      for (const char* name : {"sword.conf", "mods.conf"}) files.push_back(b + sub + name);
      folders.push_back(b + sub + "mods.d");
    }
  }
  for (const std::string& f : files) {
    if (!IsReadableToItsEnd(f, refusal)) return TStatus::Fail(refusal);
  }
  char configType = 0;
  char* prefixPath = nullptr;
  char* configPath = nullptr;
  sword::StringList augmented;
  sword::SWConfig* systemConf = nullptr;
  sword::SWMgr::findConfig(&configType, &prefixPath, &configPath, &augmented, &systemConf);
  if (configPath != nullptr) (configType == 2 ? folders : files).push_back(configPath);
  if (prefixPath != nullptr) folders.push_back(std::string(prefixPath) + "/mods.d");
  for (const sword::SWBuf& path : augmented) {
    folders.push_back(std::string(path.c_str()) + "/mods.d");
    files.push_back(std::string(path.c_str()) + "/mods.conf");
  }
  delete[] prefixPath;
  delete[] configPath;
  delete systemConf;
  for (const std::string& f : files) {
    if (!IsReadableToItsEnd(f, refusal)) return TStatus::Fail(refusal);
  }
  for (const std::string& folder : folders) {
    if (!IsReadableToItsEnd(folder, refusal) || !ConfsAreReadableToTheirEnd(folder, refusal))
      return TStatus::Fail(refusal);
  }
  return TStatus::Ok();
}

// The Bible module a name names: the one of that very name, else the only one whose
// name differs from it in letter case alone; several such, and none exact, are named.
TStatus FindBibleModule(sword::SWMgr& manager, const std::string& name, std::string_view lister,
                        sword::SWModule*& module) {
  module = manager.getModule(name.c_str());
  std::vector<sword::SWModule*> found;
  for (const auto& [other, m] : manager.getModules()) {
    if (!module && EqualNoCase(other.c_str(), name)) found.push_back(m);
  }
  if (found.size() == 1) module = found.front();
  if (module) {
    if (!IsBible(*module)) return TStatus::Fail(ShownText(module->getName()) + " is not a Bible module");
    return TStatus::Ok();
  }
  const std::string shown = ShownText(name);
  if (found.empty()) {
    return TStatus::Fail("no SWORD module " + shown + " is installed (" + std::string(lister) +
                         " lists them)");
  }
  std::string names;
  for (sword::SWModule* m : found) names += (names.empty() ? "" : ", ") + ShownText(m->getName());
  return TStatus::Fail("no SWORD module is named " + shown + " in this letter case, and " +
                       std::to_string(found.size()) + " are in another: " + names +
                       "; give the name of one as it is written");
}

TModuleInfo InfoOf(sword::SWModule& m) {
  return {m.getName(), m.getLanguage() ? m.getLanguage() : "", m.getDescription() ? m.getDescription() : "",
          EncodingOf(m) == TEncoding::Latin1};
}

}  // namespace

TStatus ListBibleModules(std::vector<TModuleInfo>& modules) {
  QuietLog();
  if (TStatus s = CheckConfs(); !s.Succeeded) return s;
  sword::SWMgr manager;
  modules.clear();
  for (const auto& [name, module] : manager.getModules()) {
    if (IsBible(*module)) modules.push_back(InfoOf(*module));
  }
  return TStatus::Ok();
}

TStatus ReadModuleInfo(const std::string& name, std::string_view lister, TModuleInfo& info) {
  QuietLog();
  if (TStatus s = CheckConfs(); !s.Succeeded) return s;
  sword::SWMgr manager;
  sword::SWModule* module = nullptr;
  if (TStatus s = FindBibleModule(manager, name, lister, module); !s.Succeeded) return s;
  info = InfoOf(*module);
  return TStatus::Ok();
}

TStatus ReadModuleVerses(const std::string& name, std::string_view lister,
                         const std::vector<TReference>& refs, TModuleInfo& info,
                         std::vector<TModuleVerse>& verses) {
  QuietLog();
  if (TStatus s = CheckConfs(); !s.Succeeded) return s;
  sword::SWMgr manager;
  sword::SWModule* module = nullptr;
  if (TStatus s = FindBibleModule(manager, name, lister, module); !s.Succeeded) return s;
  const std::string shown = ShownText(module->getName());
  info = InfoOf(*module);
  const TMarkup markup = MarkupOfSourceType(Conf(*module, "SourceType"));
  const TEncoding encoding = EncodingOf(*module);
  if (encoding == TEncoding::Other) {
    return TStatus::Fail(shown + " is stored in " +
                         dos::PrintableText(Conf(*module, "Encoding"), ShownLength) +
                         ", which this tool does not read (it reads UTF-8 and Latin-1)");
  }
  const std::string locale = LocaleOfLanguage(module->getLanguage() ? module->getLanguage() : "");

  // The module's own key, so that its versification decides which verses exist; the
  // list's book names are English.
  std::unique_ptr<sword::SWKey> key(module->createKey());
  auto* verseKey = dynamic_cast<sword::VerseKey*>(key.get());
  if (!verseKey) return TStatus::Fail(shown + " is not arranged by verse");
  verseKey->setLocale("en");
  verseKey->setIntros(false);
  verseKey->setAutoNormalize(true);

  verses.clear();
  for (const TReference& ref : refs) {
    TModuleVerse v;
    v.Markup = markup;
    for (int number = ref.FirstVerse; number <= ref.LastVerse && v.Missing.empty(); ++number) {
      const std::string wanted = ref.Book + " " + std::to_string(ref.Chapter) + ":" + std::to_string(number);
      verseKey->setText(wanted.c_str());
      // A verse past the end of its chapter or book is moved on to a later one.
      if (verseKey->popError() || verseKey->getChapter() != ref.Chapter || verseKey->getVerse() != number) {
        v.Missing = wanted;
        break;
      }
      if (number == ref.FirstVerse && !locale.empty()) {
        sword::VerseKey local(*verseKey);
        local.setLocale(locale.c_str());
        v.Book = local.getBookName();
      }
      module->setKey(*verseKey);
      std::string entry = EntryAsUtf8(module->getRawEntryBuf(), encoding);
      if (module->popError() || entry.find_first_not_of(" \t\r\n") == std::string::npos) {
        v.Missing = wanted;
        break;
      }
      v.Entries.push_back(std::move(entry));
    }
    verses.push_back(std::move(v));
  }
  return TStatus::Ok();
}

}  // namespace versedata
