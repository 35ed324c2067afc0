// The data tool's listings as a user's shell runs them: sorelt-versedata --list and
// --list-modules, the same on its SWORD build, and sorelt30-setup --list-translations,
// with their output on a pipe, on a full disk, closed, or on a pipe nobody reads. The
// Bible modules are a fixture of the test's own (SWORD_PATH), not the machine's.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_command.h"
#include "versedata/versedata.h"

namespace {

namespace fs = std::filesystem;

const std::string Tools = SORELT_BINARY_DIR "/tools/";

class ListingTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt-listing-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    fs::create_directories(Dir / "home");
    fs::create_directories(Dir / "sword/mods.d");
    WriteConf("plain.conf",
              "[Plain]\nDataPath=./modules/texts/rawtext/plain/\nModDrv=RawText\nEncoding=UTF-8\nLang=en\n"
              "Description=A plain Bible\nCategory=Biblical Texts\n");
    WriteData("plain.dat", {{"Jesus wept.", "John 11:35"}, {"Rejoice evermore.", "1 Thessalonians 5:16"}});
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void WriteConf(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(versedata::WriteFile(Path("sword/mods.d/" + name), text).Succeeded);
  }
  void WriteData(const std::string& name, const std::vector<versedata::TVerse>& verses) const {
    std::vector<std::string> records;
    for (const versedata::TVerse& v : verses)
      ASSERT_TRUE(versedata::LayoutRecord(v, records.emplace_back()).Succeeded);
    std::string file;
    ASSERT_TRUE(versedata::EncodeFile(records, file).Succeeded);
    ASSERT_TRUE(versedata::WriteFile(Path(name), file).Succeeded);
  }

  // A command in the fixture's SWORD setting and a home without modules.
  THostRun Run(const std::vector<std::string>& argv, TStandardOutput output = TStandardOutput::Pipe,
               const std::string& locale = "C.UTF-8") const {
    THostOptions o;
    o.Env = {{"SWORD_PATH", Path("sword")}, {"HOME", Path("home")}, {"LC_ALL", locale}};
    o.Output = output;
    return RunWithoutTerminal(argv, o);
  }

  // Every listing command of the tools that this build has.
  std::vector<std::vector<std::string>> Listings() const {
    std::vector<std::vector<std::string>> listings = {
        {Tools + "sorelt-versedata", "--list", Path("plain.dat")}};
#if SORELT_HAVE_SWORD
    listings.push_back({Tools + "sorelt-versedata", "--list-modules"});
    listings.push_back({Tools + "sorelt-versedata-sword", "--list", Path("plain.dat")});
    listings.push_back({Tools + "sorelt-versedata-sword", "--list-modules"});
    listings.push_back({Tools + "sorelt30-setup", "--list-translations"});
#endif
    return listings;
  }

  fs::path Dir;
};

std::string Shown(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
  return line;
}

TEST_F(ListingTool, AListingThatCannotBeWrittenFailsWithAMessage) {
  struct TCase {
    TStandardOutput Output;
    const char* Name;
  };
  const TCase cases[] = {{TStandardOutput::DevFull, "/dev/full"},
                         {TStandardOutput::Closed, "closed"},
                         {TStandardOutput::BrokenPipe, "a pipe nobody reads"}};
  for (const std::vector<std::string>& argv : Listings()) {
    SCOPED_TRACE(Shown(argv));
    const THostRun ok = Run(argv);
    EXPECT_EQ(ok.Status, 0) << ok.Err;
    EXPECT_NE(ok.Out, "");
    for (const TCase& c : cases) {
      if (c.Output == TStandardOutput::DevFull && access("/dev/full", W_OK) != 0) continue;
      const THostRun r = Run(argv, c.Output);
      EXPECT_EQ(r.Status, 1) << c.Name << ": " << r.Err;
      EXPECT_NE(r.Err.find("sorelt-versedata: cannot write to standard output"), std::string::npos)
          << c.Name << ": " << r.Err;
    }
  }
}

}  // namespace
