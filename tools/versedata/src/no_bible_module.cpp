// The data tool built without the SWORD library: no Bible modules.
#include "bible_module.h"

namespace versedata {
namespace {
// The one reason that the three functions below give; they leave their output arguments untouched.
const char* const NoSword =
    "this sorelt-versedata was built without SWORD support, so it cannot read Bible modules; "
    "install the package sorelt30-sword, or build with libsword-dev installed";
}

TStatus ListBibleModules(std::vector<TModuleInfo>&) { return TStatus::Fail(NoSword); }

TStatus ReadModuleInfo(const std::string&, std::string_view, TModuleInfo&) { return TStatus::Fail(NoSword); }

// Fails without looking at the references, so even an empty list of them is an error here, not a
// success.
TStatus ReadModuleVerses(const std::string&, std::string_view, const std::vector<TReference>&, TModuleInfo&,
                         std::vector<TModuleVerse>&) {
  return TStatus::Fail(NoSword);
}

}  // namespace versedata
