#pragma once
// Bible modules of the SWORD library: the system's modules and the user's own
// (~/.sword), found as SWORD finds them. In a tool built without SWORD both
// functions fail with a message saying so.
#include <string>
#include <string_view>
#include <vector>

#include "versedata/module_text.h"
#include "versedata/versedata.h"

namespace versedata {

// As the module's conf gives them, in its encoding.
struct TModuleInfo {
  std::string Name;
  std::string Language;
  std::string Description;
  bool Latin1 = false;  // the conf is Latin-1 (its Encoding, or SWORD's reading of none), else UTF-8
};

// The installed Bible modules, by name.
TStatus ListBibleModules(std::vector<TModuleInfo>& modules);

// The Bible module `name` names, found as ReadModuleVerses finds it.
TStatus ReadModuleInfo(const std::string& name, std::string_view lister, TModuleInfo& info);

// One reference of the list as the module holds it.
struct TModuleVerse {
  std::vector<std::string> Entries;  // each verse's entry as stored, in UTF-8, in order
  TMarkup Markup = TMarkup::Plain;
  std::string Book;     // the book's name in the module's language (UTF-8); empty: the list's
  std::string Missing;  // a verse the module does not have ("3 John 1:15"); empty when all are there
};

// Looks every reference up in the module `name`: the module of that name, or the only
// one whose name differs from it in letter case alone. Fails when there is no such
// Bible module (the message names `lister`, the command that lists them), when
// several differ from the name in case and none is written as it is, or when its text
// is in an encoding not read here. `info` is the module's. Entries in Latin-1 come as
// UTF-8. A verse that the module's versification lacks, or whose entry is empty, is
// named in Missing.
TStatus ReadModuleVerses(const std::string& name, std::string_view lister,
                         const std::vector<TReference>& refs, TModuleInfo& info,
                         std::vector<TModuleVerse>& verses);

}  // namespace versedata
