// The data tool on SWORD Bible modules: modules that the tests make in ~/.sword, as a
// user's own, with entries in the markup real modules carry; and the World English
// Bible (engWEB2015eb, from sword-text-web) and the Reina-Valera 1909 (spaRV1909eb,
// from sword-text-sparv) as Debian installs them, where they are installed. Without
// SWORD the tool says that it was built without it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "support/shared_folder.h"
#include "versedata/module_help.h"
#include "versedata/module_text.h"
#include "versedata/versedata.h"

#if SORELT_HAVE_SWORD
#include <swmgr.h>
#include <swmodule.h>
#include <versekey.h>

#include "support/sword_module.h"
#endif

namespace fs = std::filesystem;
using namespace versedata;

namespace {

class ModuleTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sorelt-modules-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Dir = pattern;
    // SWORD finds the user's modules under $HOME/.sword; the system's stay as they are.
    fs::create_directories(Dir / "home");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }

  std::string Path(const std::string& name) const { return (Dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    ASSERT_TRUE(WriteFile(Path(name), text).Succeeded);
  }
  std::string Read(const std::string& name) const {
    std::string s;
    ReadFile(Path(name), s);
    return s;
  }
  // The tool as users run it: sorelt-versedata, which hands modules to its SWORD build.
  int Run(const std::string& args, bool asUser = false) const {
    std::string user;
    for (const std::string& word : asUser ? shared_folder::AsUserPrefix() : std::vector<std::string>{})
      user += "'" + word + "' ";
    const std::string cmd = user + "env -u SWORD_PATH HOME='" + Path("home") + "' LC_ALL=C.UTF-8 '" +
                            std::string(SORELT_BINARY_DIR) + "/tools/sorelt-versedata' " + args + " >'" +
                            Path("stdout") + "' 2>'" + Path("stderr") + "'";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  // The records of a data file, each as text and reference.
  std::vector<std::string> Records(const std::string& name) const {
    std::vector<std::string> records;
    EXPECT_TRUE(DecodeFile(Read(name), records).Succeeded);
    return records;
  }

#if SORELT_HAVE_SWORD
  // A Bible module of the user's own, made for the test (support/sword_module.h).
  void MakeModule(const std::string& name, const std::string& conf,
                  const std::vector<std::pair<std::string, std::string>>& entries,
                  const std::string& description = "A test module", const std::string& folder = {}) const {
    sword_module::Make(Dir / "home", name, conf, entries, description, folder);
  }
#endif

  fs::path Dir;
};

#if SORELT_HAVE_SWORD

// The text of an OSIS module's entry as a record holds it, in one module with a verse
// for each case.
TEST_F(ModuleTool, AVerseEndsWhereItsBookEndsAndMatterAroundTheTextIsLeftOut) {
  struct TCase {
    std::string Reference, Entry, Text;
  };
  // The World English Bible's last verse carries the glossary that follows the book,
  // far longer than a record (shortened here, still too long for one).
  std::string glossary;
  for (const char* word : {"Abaddon", "Abba", "adultery", "alpha", "amen", "angel", "Apollyon", "apostle"}) {
    glossary += " <item subType=\"x-introduction\" type=\"x-indent-1\"><seg type=\"keyword\">" +
                std::string(word) + "</seg> " + word +
                " is a word of the Bible that is not very common, either because it refers to ancient "
                "weights, measures, or money, or because it is in some way unique to the Bible.</item>";
  }
  const TCase cases[] = {
      {"Revelation 22:21",
       "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv16039\"/><div sID=\"gen35836\" "
       "type=\"x-p\"/><div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv16039\"/><w "
       "lemma=\"strong:G3956\">The</w> <w lemma=\"strong:G5485\">grace</w> of the Lord Jesus Christ be with "
       "all the saints. Amen.  <chapter eID=\"Rev.22\"/><div eID=\"gen35836\" type=\"x-p\"/> <div "
       "canonical=\"true\" eID=\"gen35575\" osisID=\"Rev\" type=\"book\"/> <div sID=\"gen35837\" "
       "type=\"glossary\"/> <milestone n=\"Glossary\" type=\"x-usfm-h\"/> <title level=\"1\" "
       "type=\"main\">World English Bible Glossary</title> <div sID=\"gen35838\" type=\"introduction\"/> "
       "<div sID=\"gen35839\" type=\"x-p\"/> The following words used in the World English Bible (WEB) are "
       "not very common.<div eID=\"gen35839\" type=\"x-p\"/> <list>" +
           glossary + "</list>",
       "The grace of the Lord Jesus Christ be with all the saints. Amen."},
      // The speaker of a dialogue, kept before the verse.
      {"Song of Solomon 2:3",
       "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv8259\"/><speaker>Beloved</speaker> <lg "
       "sID=\"gen15679\"/> <l level=\"1\" sID=\"gen15680\"/><div type=\"x-milestone\" "
       "subType=\"x-preverse\" eID=\"pv8259\"/>As the apple tree among the trees of the wood,<l "
       "eID=\"gen15680\" level=\"1\"/>",
       "As the apple tree among the trees of the wood,"},
      // An introduction before the first verse, as milestones and as an element.
      {"Genesis 1:1",
       "<div sID=\"gen3\" type=\"introduction\"/> The Holy Bible is a collection of books and letters "
       "written by many people.<div eID=\"gen3\" type=\"introduction\"/>In the beginning, God created the "
       "heavens and the earth.",
       "In the beginning, God created the heavens and the earth."},
      {"Mark 1:1",
       "<div type=\"introduction\"><title>Mark</title><div type=\"x-p\">The Gospel according to Mark was "
       "written by John Mark.</div></div>The beginning of the Good News of Jesus Christ, the Son of God.",
       "The beginning of the Good News of Jesus Christ, the Son of God."},
      // Text after the end of a chapter is the verse's own where the module's
      // versification moved it there (the Greek Esther of the World English Bible).
      {"Esther 6:14",
       "Deliver me from my fear.]  <chapter eID=\"EsthGr.4\"/><div eID=\"gen5602\" type=\"x-p\"/> While "
       "they were still speaking, the chamberlains arrived.  <chapter eID=\"EsthGr.6\"/>",
       "Deliver me from my fear.] While they were still speaking, the chamberlains arrived."},
  };
  std::vector<std::pair<std::string, std::string>> entries;
  std::string refs;
  std::vector<std::string> records;
  for (const TCase& c : cases) {
    entries.emplace_back(c.Reference, c.Entry);
    refs += c.Reference + "\n";
    ASSERT_TRUE(LayoutRecord({c.Text, c.Reference}, records.emplace_back()).Succeeded) << c.Reference;
  }
  MakeModule("SoreltBookEnd", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n", entries);
  Write("refs.txt", refs);
  ASSERT_EQ(Run("--module SoreltBookEnd " + Path("refs.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  EXPECT_EQ(Records("out.dat"), records);
  EXPECT_EQ(Read("stderr"),
            "sorelt-versedata: 5 verses from SoreltBookEnd; 0 characters replaced by the nearest that code "
            "page 437 has\n");
}

std::string Repeated(const std::string& s, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

// Words enough for `rows` rows of the verse window.
std::string LongText(std::size_t rows) {
  std::string text;
  while (text.size() < rows * 70) text += "and the Jews had light and gladness and joy and honour ";
  return text;
}

TEST_F(ModuleTool, AVerseThatDoesNotFitTheWindowIsSkippedByName) {
  MakeModule("SoreltLong", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n",
             {{"John 11:35", "Jesus wept."},
              {"Esther 8:13", "<w>" + LongText(60) + "</w>"},
              {"Esther 8:9", LongText(7)},  // with the empty line and the reference: 9 rows
              {"Job 39:30", "<w>" + std::string(90, 'a') + "</w>"},
              // Code page 437's cent sign is 0x9B, a terminal's CSI when its character
              // set has 8 bits.
              {"Job 39:29", Repeated("\xC2\xA2", 80) + "2J"}});
  Write("refs.txt", "Esther 8:13\nJohn 11:35\nEsther 8:9\nJob 39:30\nJob 39:29\n");
  ASSERT_EQ(Run("--module SoreltLong " + Path("refs.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  EXPECT_EQ(Records("out.dat"), std::vector<std::string>{"Jesus wept.\r\n\r\nJohn 11:35"});
  const std::string err = Read("stderr");
  for (const std::string& warning : std::vector<std::string>{
           "sorelt-versedata: warning: skipped \"Esther 8:13\": record too long: ",
           "sorelt-versedata: warning: skipped \"Esther 8:9\": record too long: 9 rows (at most 8)\n",
           "sorelt-versedata: warning: skipped \"Job 39:30\": word \"" + std::string(40, 'a') +
               "...\" is longer than 76 characters\n",
           "sorelt-versedata: warning: skipped \"Job 39:29\": word \"" + Repeated("\xC2\xA2", 20) +
               "...\" is longer than 76 characters\n"}) {
    EXPECT_NE(err.find(warning), std::string::npos) << warning << "\n" << err;
  }
  EXPECT_TRUE(
      err.ends_with("sorelt-versedata: 1 verse from SoreltLong, 4 skipped; 0 characters replaced by "
                    "the nearest that code page 437 has\n"))
      << err;
  EXPECT_EQ(err.find('\x9B'), std::string::npos) << err;

  // When no verse is left, nothing is written.
  Write("long.txt", "Esther 8:13\n");
  EXPECT_EQ(Run("--module SoreltLong " + Path("long.txt") + " " + Path("none.dat")), 1);
  EXPECT_TRUE(Read("stderr").ends_with(
      "sorelt-versedata: SoreltLong has none of the listed verses that fit the verse window\n"))
      << Read("stderr");
  EXPECT_FALSE(fs::exists(Path("none.dat")));
}

TEST_F(ModuleTool, TheCountsAreToldOnlyOnceTheFileIsWritten) {
  // Enough verses of 450 bytes to pass the data file's 32,767.
  std::vector<std::pair<std::string, std::string>> entries;
  std::string many;
  for (int verse = 1; verse <= 80; ++verse) {
    entries.emplace_back("Psalms 119:" + std::to_string(verse), LongText(6).substr(0, 420));
    many += "Psalms 119:" + std::to_string(verse) + "\n";
  }
  MakeModule("SoreltMany", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n", entries);
  Write("one.txt", "Psalms 119:1\n");
  Write("many.txt", many);
  struct TCase {
    std::string List, Out, Error;
  };
  const TCase cases[] = {
      {"one.txt", "no/such/folder/out.dat", "cannot write"},
      {"many.txt", "out.dat", "data file too large"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Run("--module SoreltMany " + Path(c.List) + " " + Path(c.Out)), 1) << c.List;
    const std::string err = Read("stderr");
    EXPECT_NE(err.find(c.Error), std::string::npos) << err;
    EXPECT_EQ(err.find("verses from"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(Path(c.Out)));
  }
}

TEST_F(ModuleTool, TheTextIsReadInTheEncodingTheConfNames) {
  struct TCase {
    std::string Name, Encoding, Entry, Text;
    std::size_t Replacements;
  };
  const TCase cases[] = {
      {"SoreltUtf8", "Encoding=UTF-8\n", "Y llor\xC3\xB3 Jes\xC3\xBAs.", "Y llor\xA2 Jes\xA3s.", 0},
      {"SoreltLatin1", "Encoding=Latin-1\n", "Y llor\xF3 Jes\xFAs.", "Y llor\xA2 Jes\xA3s.", 0},
      // SWORD reads a conf without an Encoding as Latin-1.
      {"SoreltNoEncoding", "", "Y llor\xF3 Jes\xFAs.", "Y llor\xA2 Jes\xA3s.", 0},
      // Quotation marks and a dash where Latin-1 has control codes, as Windows writes them.
      {"SoreltWindows", "Encoding=Latin-1\n", "\x93Y llor\xF3\x97 Jes\xFAs.\x94", "\"Y llor\xA2- Jes\xA3s.\"",
       3},
      // The names as confs write them, case, dashes and blanks aside, as SWORD does not.
      {"SoreltUtf8Plain", "Encoding=utf8\n", "Y llor\xC3\xB3 Jes\xC3\xBAs.", "Y llor\xA2 Jes\xA3s.", 0},
      {"SoreltIso", "Encoding=ISO-8859-1\n", "Y llor\xF3 Jes\xFAs.", "Y llor\xA2 Jes\xA3s.", 0},
  };
  Write("refs.txt", "John 11:35\n");
  for (const TCase& c : cases) {
    MakeModule(c.Name, "SourceType=OSIS\nLang=en\n" + c.Encoding, {{"John 11:35", c.Entry}});
    ASSERT_EQ(Run("--module " + c.Name + " " + Path("refs.txt") + " " + Path("out.dat")), 0)
        << Read("stderr");
    EXPECT_EQ(Records("out.dat"), std::vector<std::string>{c.Text + "\r\n\r\nJohn 11:35"}) << c.Name;
    EXPECT_NE(Read("stderr").find("; " + std::to_string(c.Replacements) + " character"), std::string::npos)
        << c.Name << ": " << Read("stderr");
  }

  // An encoding that is not read here is named, and nothing is written.
  // So is one that SWORD does not know, which it would read as Latin-1.
  const std::pair<std::string, std::string> others[] = {{"SCSU", "SCSU"},
                                                        {"UTF-16", "UTF-16"},
                                                        {"UTF-16LE", "UTF-16LE"},
                                                        {"KOI8-R", "KOI8-R"},
                                                        {"\x1b[2J", "\\x1B[2J"}};
  for (const auto& [encoding, shown] : others) {
    MakeModule("SoreltOther", "SourceType=OSIS\nLang=en\nEncoding=" + encoding + "\n",
               {{"John 11:35", "Jesus wept."}});
    EXPECT_EQ(Run("--module SoreltOther " + Path("refs.txt") + " " + Path("other.dat")), 1);
    EXPECT_EQ(Read("stderr"), "sorelt-versedata: \"SoreltOther\" is stored in " + shown +
                                  ", which this tool does not read (it reads UTF-8 and Latin-1)\n");
    EXPECT_FALSE(fs::exists(Path("other.dat")));
  }
}

TEST_F(ModuleTool, AModuleInLettersCodePage437LacksIsRefusedWithTheirShare) {
  struct TCase {
    std::string Name, Entry;
    std::string Share;  // of the letters without a form, in the refusal; empty: the module is taken
  };
  const TCase cases[] = {
      // Genesis 1:1 of a Hebrew Bible, with its points and accents, which are no
      // letters of their own: 6 + 3 + 5 letters.
      {"SoreltHebrew",
       "<w>\xD7\x91\xD6\xBC\xD6\xB0\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99"
       "\xD7\xAA</w> <w>\xD7\x91\xD6\xBC\xD6\xB8\xD7\xA8\xD6\xB8\xD7\x90</w> "
       "<w>\xD7\x90\xD6\xB1\xD7\x9C\xD6\xB9\xD7\x94\xD6\xB4\xD7\x99\xD7\x9D</w>",
       "100% of the letters of its verses (14 of 14)"},
      // Greek, of whose capitals code page 437 has only Gamma, Theta, Sigma, Phi and
      // Omega: 12 of the 14 letters of "EN ARCHE EN HO LOGOS" have no form.
      {"SoreltGreek",
       "\xCE\x95\xCE\x9D \xCE\x91\xCE\xA1\xCE\xA7\xCE\x97 \xCE\x97\xCE\x9D \xCE\x9F "
       "\xCE\x9B\xCE\x9F\xCE\x93\xCE\x9F\xCE\xA3",
       "86% of the letters of its verses (12 of 14)"},
      // One letter of three with a form; its punctuation counts for nothing.
      {"SoreltThird", "a \xD7\x90\xD7\x91 ... !", "67% of the letters of its verses (2 of 3)"},
      // Half of them is not more than half.
      {"SoreltHalf", "ab \xD7\x90\xD7\x91", ""},
      // A Hebrew word in an English verse.
      {"SoreltAleph", "ALEPH (\xD7\x90) is the first letter.", ""},
  };
  Write("refs.txt", "Genesis 1:1\n");
  for (const TCase& c : cases) {
    MakeModule(c.Name, "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n", {{"Genesis 1:1", c.Entry}});
    fs::remove(Path("out.dat"));
    const int status = Run("--module " + c.Name + " " + Path("refs.txt") + " " + Path("out.dat"));
    if (c.Share.empty()) {
      EXPECT_EQ(status, 0) << c.Name << ": " << Read("stderr");
      EXPECT_EQ(Records("out.dat").size(), 1u) << c.Name;
    } else {
      EXPECT_EQ(status, 1) << c.Name;
      EXPECT_EQ(Read("stderr"), "sorelt-versedata: " + c.Name +
                                    " is written in letters that code page 437 lacks: " + c.Share +
                                    " have no form there and would show as \"?\"\n");
      EXPECT_FALSE(fs::exists(Path("out.dat"))) << c.Name;
    }
  }
}

TEST_F(ModuleTool, AVerseOfNotesAloneIsToldAsSuch) {
  MakeModule("SoreltNotes", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n",
             {{"John 11:35", "Jesus wept."},
              {"Acts 8:37",
               "<div type=\"x-milestone\" subType=\"x-preverse\" sID=\"pv15188\"/><div sID=\"gen34342\" "
               "type=\"x-p\"/><div type=\"x-milestone\" subType=\"x-preverse\" eID=\"pv15188\"/><note "
               "placement=\"foot\"><reference type=\"annotateRef\">8:37 </reference>TR adds Philip said, "
               "\xE2\x80\x9CIf you believe with all your heart, you may.\xE2\x80\x9D</note>"},
              // Markup alone: where the module numbers this verse as the next chapter's first.
              {"Hosea 11:12", "<chapter eID=\"Hos.11\"/><div eID=\"gen902\" type=\"x-p\"/>"}});
  Write("refs.txt", "Acts 8:37\nJohn 11:35\nHosea 11:12\n");
  ASSERT_EQ(Run("--module SoreltNotes " + Path("refs.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  EXPECT_EQ(Records("out.dat"), std::vector<std::string>{"Jesus wept.\r\n\r\nJohn 11:35"});
  EXPECT_EQ(
      Read("stderr"),
      "sorelt-versedata: warning: skipped \"Acts 8:37\": SoreltNotes has only notes and headings for Acts "
      "8:37, no words of the verse\n"
      "sorelt-versedata: warning: skipped \"Hosea 11:12\": SoreltNotes has no verse Hosea 11:12\n"
      "sorelt-versedata: 1 verse from SoreltNotes, 2 skipped; 0 characters replaced by the nearest that "
      "code page 437 has\n");
}

TEST_F(ModuleTool, KnownVersesComeInTheModulesWordsUnderItsBookNames) {
  Write("refs.txt", "# a few\nGenesis 1:1\nJohn 3:16\nMatthew 28:19\nPsalms 23:1\nJude 1:1\n");
  struct TCase {
    std::string Module;
    std::vector<TVerse> Verses;
    std::size_t Replacements;
  };
  const TCase cases[] = {
      {"spaRV1909eb",
       {{"EN el principio cri\xA2 Dios los cielos y la tierra.", "G\x82nesis 1:1"},
        {"Porque de tal manera am\xA2 Dios al mundo, que ha dado \xA0 su Hijo unig\x82nito, para que todo "
         "aquel que en \x82l cree, no se pierda, mas tenga vida eterna.",
         "Juan 3:16"},
        {"Por tanto, id, y doctrinad \xA0 todos los Gentiles, bautiz\xA0ndolos en el nombre del Padre, y del "
         "Hijo, y del Esp\xA1ritu Santo:",
         "Mateo 28:19"},
        // JEHOVÁ: code page 437 has no capital A with an acute accent.
        {"Salmo de David. JEHOVA es mi pastor; nada me faltar\xA0.", "Salmos 23:1"},
        {"JUDAS, siervo de Jesucristo, y hermano de Jacobo, \xA0 los llamados, santificados en Dios Padre, y "
         "conservados en Jesucristo:",
         "Judas 1:1"}},
       1},
      {"engWEB2015eb",
       {{"In the beginning, God created the heavens and the earth.", "Genesis 1:1"},
        {"For God so loved the world, that he gave his only born Son, that whoever believes in him should "
         "not "
         "perish, but have eternal life.",
         "John 3:16"},
        {"Go and make disciples of all nations, baptizing them in the name of the Father and of the Son and "
         "of "
         "the Holy Spirit,",
         "Matthew 28:19"},
        {"Yahweh is my shepherd; I shall lack nothing.", "Psalms 23:1"},
        {"Jude, a servant of Jesus Christ, and brother of James, to those who are called, sanctified by God "
         "the "
         "Father, and kept for Jesus Christ:",
         "Jude 1:1"}},
       0},
  };
  for (const TCase& c : cases) {
    ASSERT_EQ(Run("--module " + c.Module + " " + Path("refs.txt") + " " + Path("out.dat")), 0)
        << Read("stderr");
    std::vector<std::string> records;
    for (const TVerse& v : c.Verses) {
      ASSERT_TRUE(LayoutRecord(v, records.emplace_back()).Succeeded);
    }
    EXPECT_EQ(Records("out.dat"), records) << c.Module;
    EXPECT_EQ(Read("stderr"), "sorelt-versedata: 5 verses from " + c.Module + "; " +
                                  std::to_string(c.Replacements) +
                                  (c.Replacements == 1 ? " character" : " characters") +
                                  " replaced by the nearest that code page 437 has\n");
  }
}

TEST_F(ModuleTool, QuotationMarksAndCapitalsWithoutAPlaceInCodePage437AreCounted) {
  // “Christ” in a note is left out; can’t and the dash of Matthew 5:39 stay.
  Write("refs.txt", "Matthew 5:14\nMatthew 5:39\n");
  ASSERT_EQ(Run("--module engWEB2015eb " + Path("refs.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  const std::vector<std::string> records = Records("out.dat");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0],
            "You are the light of the world. A city located on a hill can't be hidden.\r\n\r\nMatthew 5:14");
  EXPECT_NE(Read("stderr").find("; 2 characters replaced"), std::string::npos) << Read("stderr");
}

TEST_F(ModuleTool, AVerseTheModuleLacksIsSkippedByName) {
  // The World English Bible counts Romans 16:25-27 as 14:24-26; neither module has a
  // fifteenth verse of 3 John.
  Write("refs.txt", "John 11:35\n3 John 1:15\nRomans 16:27\n");
  ASSERT_EQ(Run("--module engWEB2015eb " + Path("refs.txt") + " " + Path("out.dat")), 0) << Read("stderr");
  EXPECT_EQ(Records("out.dat"), std::vector<std::string>{"Jesus wept.\r\n\r\nJohn 11:35"});
  EXPECT_EQ(Read("stderr"),
            "sorelt-versedata: warning: skipped \"3 John 1:15\": engWEB2015eb has no verse 3 John 1:15\n"
            "sorelt-versedata: warning: skipped \"Romans 16:27\": engWEB2015eb has no verse Romans 16:27\n"
            "sorelt-versedata: 1 verse from engWEB2015eb, 2 skipped; 0 characters replaced by the nearest "
            "that code page 437 has\n");

  // None of the list at all: nothing is written.
  Write("none.txt", "3 John 1:15\n");
  EXPECT_EQ(Run("--module spaRV1909eb " + Path("none.txt") + " " + Path("none.dat")), 1);
  EXPECT_NE(Read("stderr").find("spaRV1909eb has none of the listed verses"), std::string::npos)
      << Read("stderr");
  EXPECT_FALSE(fs::exists(Path("none.dat")));
}

TEST_F(ModuleTool, AMissingModuleIsNamedAndNothingIsWritten) {
  Write("refs.txt", "John 3:16\n");
  // An empty name is a name too, not the King James Version of `bible`.
  for (const std::string name : {"NoSuchBible", ""}) {
    EXPECT_EQ(Run("--module '" + name + "' " + Path("refs.txt") + " " + Path("out.dat")), 1);
    EXPECT_EQ(Read("stderr"), "sorelt-versedata: no SWORD module \"" + name +
                                  "\" is installed (--list-modules lists them)\n");
    EXPECT_FALSE(fs::exists(Path("out.dat")));
  }
}

// A name that no module has as it is written names the one module whose name differs
// from it in letter case alone; of two such, neither. The help file takes the same.
TEST_F(ModuleTool, AModuleNameIsMatchedWithoutRegardToCaseWhereOnlyOneFits) {
  const std::string conf = "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n";
  MakeModule("SoreltOne", conf, {{"John 11:35", "Jesus wept."}}, "The One Bible");
  MakeModule("SoreltTwin", conf, {{"John 11:35", "The first wept."}}, "The First Twin", "twin1");
  MakeModule("SOReltTWIN", conf, {{"John 11:35", "The second wept."}}, "The Second Twin", "twin2");
  Write("refs.txt", "John 11:35\n");
  struct TCase {
    std::string Name;
    std::string Module, Text, Description;  // the module found; empty: none
    std::string Error;
  };
  const TCase cases[] = {
      {"SoreltOne", "SoreltOne", "Jesus wept.", "The One Bible", ""},
      {"soreltONE", "SoreltOne", "Jesus wept.", "The One Bible", ""},
      {"SoreltTwin", "SoreltTwin", "The first wept.", "The First Twin", ""},
      {"SOReltTWIN", "SOReltTWIN", "The second wept.", "The Second Twin", ""},
      {"soreltTwin", "", "", "",
       "sorelt-versedata: no SWORD module is named \"soreltTwin\" in this letter case, and 2 are in another: "
       "\"SOReltTWIN\", \"SoreltTwin\"; give the name of one as it is written\n"},
      {"SoreltNone", "", "", "",
       "sorelt-versedata: no SWORD module \"SoreltNone\" is installed (--list-modules lists them)\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove(Path("out.dat"));
    fs::remove(Path("Help.hlp"));
    const int data = Run("--module " + c.Name + " " + Path("refs.txt") + " " + Path("out.dat"));
    const std::string dataErr = Read("stderr");
    const int help = Run("--module-help " + c.Name + " " + Path("Help.hlp"));
    if (c.Module.empty()) {
      EXPECT_EQ(data, 1);
      EXPECT_EQ(dataErr, c.Error);
      EXPECT_FALSE(fs::exists(Path("out.dat")));
      EXPECT_EQ(help, 1);
      EXPECT_EQ(Read("stderr"), c.Error);
      EXPECT_FALSE(fs::exists(Path("Help.hlp")));
      continue;
    }
    ASSERT_EQ(data, 0) << dataErr;
    std::string record;
    ASSERT_TRUE(LayoutRecord({c.Text, "John 11:35"}, record).Succeeded);
    EXPECT_EQ(Records("out.dat"), std::vector<std::string>{record});
    EXPECT_TRUE(dataErr.starts_with("sorelt-versedata: 1 verse from " + c.Module + ";")) << dataErr;
    ASSERT_EQ(help, 0) << Read("stderr");
    std::string expected;
    ASSERT_TRUE(ModuleHelpFile(c.Description, false, c.Module, expected).Succeeded);
    EXPECT_EQ(Read("Help.hlp"), expected);
    EXPECT_NE(Read("Help.hlp").find("in the " + c.Description + ", with"), std::string::npos);
  }
  // A wrapper of the tool names its own command that lists the modules.
  EXPECT_EQ(Run("--listed-by 'sorelt30-setup --list-translations' --module SoreltNone " + Path("refs.txt") +
                " " + Path("out.dat")),
            1);
  EXPECT_EQ(
      Read("stderr"),
      "sorelt-versedata: no SWORD module \"SoreltNone\" is installed (sorelt30-setup --list-translations "
      "lists them)\n");
}

// The help of an installation whose verses now come from a module names the module's
// Bible; a data file outside an installation gets no help beside it.
TEST_F(ModuleTool, AnInstallationsHelpNamesTheModulesBible) {
  MakeModule("SoreltHelp", "SourceType=OSIS\nEncoding=UTF-8\nLang=en\n", {{"John 11:35", "Jesus wept."}},
             "Reina \x1B[2J Valera\x07 1909");
  Write("refs.txt", "John 11:35\n");
  std::string expected;
  ASSERT_TRUE(ModuleHelpFile("Reina \x1B[2J Valera\x07 1909", false, "SoreltHelp", expected).Succeeded);
  EXPECT_NE(expected.find("in the Reina [2J Valera 1909, with"), std::string::npos);
  std::string delivered;
  ASSERT_TRUE(ReadFile(std::string(SORELT_DIST_DIR) + "/Help.hlp", delivered).Succeeded);
  // The help file by the name it has in the folder, whatever its letter case.
  for (const std::string help : {"Help.hlp", "HELP.HLP"}) {
    SCOPED_TRACE(help);
    fs::remove_all(Dir / "SORELT30");
    fs::create_directories(Dir / "SORELT30");
    Write("SORELT30/Sorelt30.dat", "old");
    Write("SORELT30/Sorelt30.ini", "verse line = 0000004242\r\n");
    Write("SORELT30/" + help, delivered);
    ASSERT_EQ(Run("--module soreltHELP " + Path("refs.txt") + " " + Path("SORELT30/Sorelt30.dat")), 0)
        << Read("stderr");
    EXPECT_EQ(Read("SORELT30/" + help), expected);
    EXPECT_EQ(Read("SORELT30/Sorelt30.ini"), "verse line = 0000000000\r\n");
    EXPECT_NE(
        Read("stderr").find("the help in \"" + Path("SORELT30/" + help) + "\" names the module's Bible"),
        std::string::npos)
        << Read("stderr");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir / "SORELT30"))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names.size(), 3u);
  }
  ASSERT_EQ(Run("--module SoreltHelp " + Path("refs.txt") + " " + Path("Sorelt30.dat")), 0);
  EXPECT_FALSE(fs::exists(Path("Help.hlp")));
  EXPECT_EQ(Read("stderr").find("help"), std::string::npos);
}

TEST_F(ModuleTool, TheUsersOwnModulesAreFoundBesideTheSystems) {
  // Modules of the user's: the Reina-Valera's text under names of their own, in
  // languages whose book names SWORD has in letters of code page 437 (German), in
  // others (Russian, where the list's English names stand), or not at all.
  const fs::path sword = Dir / "home" / ".sword";
  fs::create_directories(sword / "mods.d");
  fs::create_directories(sword / "modules/texts/ztext");
  fs::create_directory_symlink("/usr/share/sword/modules/texts/ztext/spaRV1909eb",
                               sword / "modules/texts/ztext/userrv");
  struct TCase {
    std::string Name, Language, Description, Reference;
  };
  const TCase cases[] = {{"UserRV", "es", "Mi Biblia", "Juan 11:35"},
                         {"UserDe", "de", "Meine Bibel", "Johannes 11:35"},
                         {"UserRu", "ru", "Bible", "John 11:35"},
                         {"UserXx", "xx", "No locale", "John 11:35"}};
  for (const TCase& c : cases) {
    Write("home/.sword/mods.d/" + c.Name + ".conf",
          "[" + c.Name +
              "]\nDataPath=./modules/texts/ztext/userrv/\nModDrv=zText\nSourceType=OSIS\nEncoding=UTF-8\n"
              "CompressType=ZIP\nBlockType=BOOK\nVersification=KJV\nLang=" +
              c.Language + "\nDescription=" + c.Description + "\nCategory=Biblical Texts\n");
  }
  ASSERT_EQ(Run("--list-modules"), 0) << Read("stderr");
  // The machine may hold more modules than the two the tests install, and a longer
  // name among them widens the columns: the lines of these six are compared with
  // their blanks collapsed, in the listing's order.
  std::vector<std::string> shown;
  std::istringstream listing(Read("stdout"));
  for (std::string line; std::getline(listing, line);) {
    std::string collapsed;
    for (char ch : line)
      if (ch != ' ' || (!collapsed.empty() && collapsed.back() != ' ')) collapsed += ch;
    if (collapsed.starts_with("User") || collapsed.starts_with("engWEB2015eb ") ||
        collapsed.starts_with("spaRV1909eb "))
      shown.push_back(collapsed);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"UserDe de Meine Bibel", "UserRV es Mi Biblia",
                                             "UserRu ru Bible", "UserXx xx No locale",
                                             "engWEB2015eb en World English Bible with Deuterocanon",
                                             "spaRV1909eb es Reina Valera 1909"}));

  Write("refs.txt", "John 11:35\n");
  for (const TCase& c : cases) {
    ASSERT_EQ(Run("--module " + c.Name + " " + Path("refs.txt") + " " + Path("out.dat")), 0)
        << Read("stderr");
    EXPECT_EQ(Records("out.dat"), std::vector<std::string>{"Y llor\xA2 Jes\xA3s.\r\n\r\n" + c.Reference})
        << c.Name;
  }
}

// The words of an entry as its markup holds them: notes and headings out, every other
// tag a blank, a word a run of letters. A word the tool joined or split would differ.
std::vector<std::string> WordsOf(std::string_view cp437) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : cp437) {
    const auto c = static_cast<unsigned char>(ch);
    // Letters, and the accented letters of code page 437 (not ¿ ¡ « »).
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        (c >= 0x80 && c <= 0xA5)) {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The text with each element `name` (start tag to end tag) made one blank. Built by
// appending: gcc 12 at -O3 warns wrongly of overlapping copies in string::replace.
std::string WithoutElements(const std::string& s, const std::string& name) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t open; (open = s.find("<" + name, from)) != std::string::npos;) {
    const std::size_t close = s.find("</" + name + ">", open);
    if (close == std::string::npos) break;
    out.append(s, from, open - from);
    out += ' ';
    from = close + name.size() + 3;
  }
  out.append(s, from, std::string::npos);
  return out;
}

// The text with every tag a blank.
std::string TagsAsBlanks(const std::string& s) {
  std::string out;
  bool inTag = false;
  for (char c : s) {
    if (!inTag && c == '<') {
      inTag = true;
      out += ' ';
    } else if (inTag && c == '>') {
      inTag = false;
    } else if (!inTag) {
      out += c;
    }
  }
  return out;
}

TEST_F(ModuleTool, EveryVerseOfTheDeliveredListKeepsItsWordsInBothModules) {
  std::string listText;
  ASSERT_TRUE(ReadFile(std::string(SORELT_SOURCE_DIR) + "/data/verses.txt", listText).Succeeded);
  std::vector<TReference> refs;
  ASSERT_TRUE(ParseReferenceList(listText, refs).Succeeded);
  // Letters the translators added to end a word: the markup has them apart.
  const std::vector<std::pair<std::string, std::string>> joined = {{"Matthew 19:26", "mir\xA0ndolos"}};

  sword::SWMgr manager;
  for (const std::string module : {"spaRV1909eb", "engWEB2015eb"}) {
    ASSERT_EQ(Run("--module " + module + " " + std::string(SORELT_SOURCE_DIR) + "/data/verses.txt " +
                  Path("all.dat")),
              0)
        << Read("stderr");
    // The whole list fits, and every verse of it is there.
    const std::vector<std::string> records = Records("all.dat");
    ASSERT_EQ(records.size(), refs.size()) << module;
    EXPECT_LE(Read("all.dat").size(), MaxFileBytes);

    sword::SWModule* m = manager.getModule(module.c_str());
    ASSERT_NE(m, nullptr) << module;
    std::unique_ptr<sword::SWKey> key(m->createKey());
    auto* verseKey = dynamic_cast<sword::VerseKey*>(key.get());
    ASSERT_NE(verseKey, nullptr);
    verseKey->setLocale("en");
    for (std::size_t i = 0; i < refs.size(); ++i) {
      std::string expected;
      for (int v = refs[i].FirstVerse; v <= refs[i].LastVerse; ++v) {
        std::string wanted = refs[i].Book;
        wanted += ' ';
        wanted += std::to_string(refs[i].Chapter);
        wanted += ':';
        wanted += std::to_string(v);
        verseKey->setText(wanted.c_str());
        m->setKey(*verseKey);
        expected += ' ';
        expected += TagsAsBlanks(WithoutElements(WithoutElements(m->getRawEntry(), "note"), "title"));
      }
      std::vector<std::string> want = WordsOf(ToCp437(expected).Text);
      const std::string& record = records[i];
      const std::string text = record.substr(0, record.rfind("\r\n\r\n"));
      std::vector<std::string> got = WordsOf(text);
      for (const auto& [ref, word] : joined) {
        if (ref != refs[i].Text) continue;
        for (std::string& w : got) {
          if (w == word) w = "mir\xA0ndo los";
        }
        got = WordsOf(std::accumulate(got.begin(), got.end(), std::string(),
                                      [](std::string a, const std::string& b) { return a + " " + b; }));
      }
      EXPECT_EQ(got, want) << module << " " << refs[i].Text;
      // The reference ends in the list's chapter and verses.
      EXPECT_TRUE(record.ends_with(refs[i].Text.substr(refs[i].Text.rfind(' ')))) << record;
    }
  }
}

TEST_F(ModuleTool, AnInstalledCopysRotationStartsOverAtTheFirstVerse) {
  fs::create_directories(Dir / "SORELT30");
  Write("SORELT30/Sorelt30.dat", "old");
  Write("SORELT30/Sorelt30.ini", "verse line = 0000004242\r\n");
  Write("refs.txt", "John 3:16\nGenesis 1:1\n");
  ASSERT_EQ(Run("--module spaRV1909eb " + Path("refs.txt") + " " + Path("SORELT30/Sorelt30.dat")), 0)
      << Read("stderr");
  EXPECT_EQ(Records("SORELT30/Sorelt30.dat").size(), 2u);
  EXPECT_EQ(Read("SORELT30/Sorelt30.ini"), "verse line = 0000000000\r\n");
  EXPECT_NE(Read("stderr").find("the rotation in \"" + Path("SORELT30") +
                                "/Sorelt30.ini\" starts over at the first verse"),
            std::string::npos)
      << Read("stderr");

  // A data file of another name, or without a settings file beside it, is only written.
  Write("SORELT30/Sorelt30.ini", "verse line = 0000004242\r\n");
  ASSERT_EQ(Run("--module spaRV1909eb " + Path("refs.txt") + " " + Path("SORELT30/Other.dat")), 0);
  EXPECT_EQ(Read("SORELT30/Sorelt30.ini"), "verse line = 0000004242\r\n");
  ASSERT_EQ(Run("--module spaRV1909eb " + Path("refs.txt") + " " + Path("Sorelt30.dat")), 0);
  EXPECT_FALSE(fs::exists(Path("Sorelt30.ini")));
  EXPECT_EQ(Read("stderr").find("rotation"), std::string::npos);
}

TEST_F(ModuleTool, ASharedInstallationsFilesAreWrittenInPlace) {
  // The folder closed to the user, its files open to all: no new file can stand
  // beside them, so both are written over where they are.
  const fs::path folder = Dir / "SORELT30";
  fs::create_directories(folder);
  Write("SORELT30/Sorelt30.dat", "old");
  Write("SORELT30/Sorelt30.ini", "verse line = 0000004242\r\n");
  Write("refs.txt", "John 3:16\nGenesis 1:1\n");
  shared_folder::OpenToAll(folder / "Sorelt30.dat");
  shared_folder::OpenToAll(folder / "Sorelt30.ini");
  shared_folder::CloseFolder(Dir, folder);
  const int rc = Run("--module spaRV1909eb " + Path("refs.txt") + " " + Path("SORELT30/Sorelt30.dat"), true);
  shared_folder::ReopenFolder(folder);
  ASSERT_EQ(rc, 0) << Read("stderr");
  EXPECT_EQ(Records("SORELT30/Sorelt30.dat").size(), 2u);
  EXPECT_EQ(Read("SORELT30/Sorelt30.ini"), "verse line = 0000000000\r\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Sorelt30.dat", "Sorelt30.ini"}));
}

#else

TEST_F(ModuleTool, WithoutSwordModulesAreRefusedWithTheReason) {
  Write("refs.txt", "John 3:16\n");
  const std::vector<std::string> commands = {
      "--list-modules", "--module engWEB2015eb " + Path("refs.txt") + " " + Path("o.dat")};
  for (const std::string& args : commands) {
    EXPECT_EQ(Run(args), 1) << args;
    EXPECT_NE(Read("stderr").find("built without SWORD support"), std::string::npos) << Read("stderr");
    EXPECT_FALSE(fs::exists(Path("o.dat")));
  }
}

#endif

}  // namespace
