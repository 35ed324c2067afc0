#pragma once
// A Bible module of the user's own, made for a test under a home folder's .sword as
// SWORD's own tools put one there: its conf's lines (markup, encoding, language) and
// its entries, each stored as the bytes given. Its data folder is its name in lower
// case unless `folder` says otherwise. The test links the SWORD library.
#include <gtest/gtest.h>
#include <rawtext.h>
#include <versekey.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace sword_module {

inline void Make(const std::filesystem::path& home, const std::string& name, const std::string& conf,
                 const std::vector<std::pair<std::string, std::string>>& entries,
                 const std::string& description = "A test module", std::string folder = {}) {
  if (folder.empty()) {
    for (char c : name) folder += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::filesystem::path sword = home / ".sword";
  const std::filesystem::path data = sword / "modules/texts/rawtext" / folder;
  std::filesystem::create_directories(sword / "mods.d");
  std::filesystem::create_directories(data);
  const std::string dataPath = data.string() + "/";
  ASSERT_EQ(sword::RawText::createModule(dataPath.c_str()), 0);
  {
    sword::RawText module(dataPath.c_str());
    for (const auto& [reference, entry] : entries) {
      sword::VerseKey key;
      key.setLocale("en");
      key.setText(reference.c_str());
      ASSERT_EQ(key.popError(), 0) << reference;
      module.setKey(key);
      module.setEntry(entry.c_str(), static_cast<long>(entry.size()));
    }
  }
  std::ofstream out(sword / "mods.d" / (folder + ".conf"), std::ios::binary);
  out << "[" << name << "]\nDataPath=./modules/texts/rawtext/" << folder << "/\n"
      << "ModDrv=RawText\nCategory=Biblical Texts\nDescription=" << description << "\n"
      << conf;
  ASSERT_TRUE(out.flush()) << name;
}

}  // namespace sword_module
