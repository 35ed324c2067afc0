// The verse program as the Debian package's wrapper leaves it: Sorelt30.exe in the
// installation a link to the packaged program, whose own folder holds the delivered
// help. F1 reads the help file beside the path the program was started by, so a
// translation's help installed beside the link is the one shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/help_file.h"
#include "support/program_folder.h"
#include "support/pty_harness.h"
#include "support/test_files.h"
#include "support/verse_bytes.h"

namespace fs = std::filesystem;

namespace {

// A help file whose every context shows one line.
std::string OneLineHelp(std::string_view cp437) {
  THelpFileWriter writer;
  const std::uint32_t at = writer.AddTopic({{{true, std::string(cp437)}}, {}});
  return writer.Finish(std::vector<std::uint32_t>(2, at));
}

class VerseLinkedProgram : public TProgramFolderTest {
 protected:
  void SetUp() override {
    TProgramFolderTest::SetUp();
    if (HasFatalFailure()) return;
    Packaged = Base / "packaged";
    fs::create_directories(Packaged);
    fs::copy_file(SORELT30_EXE, Packaged / "Sorelt30.ex_");
    WriteFile(Packaged / "Help.hlp", OneLineHelp("The packaged help."));
    fs::remove(Program / "Sorelt30.exe");
    fs::create_symlink(Packaged / "Sorelt30.ex_", Program / "Sorelt30.exe");
    WriteFile(Program / "Help.hlp", OneLineHelp("La ventana del vers\xA1"
                                                "culo."));
    WriteFile(Program / "Sorelt30.dat", Scramble("A verse.$"));
  }
  fs::path Packaged;
};

TEST_F(VerseLinkedProgram, HelpComesFromBesideThePathTheProgramWasStartedBy) {
  const std::string translated = "La ventana del versículo.";
  const std::string packaged = "The packaged help.";
  const fs::path link = Program / "Sorelt30.exe";
  fs::copy_file(SORELT30_EXE, Program / "Other.exe");
  const struct {
    const char* Label;
    std::string Argv0;
    std::string Path;   // PATH, when not empty
    std::string Shows;  // the help's line
  } cases[] = {
      {"the link's full path, as sorelt30-autoexec starts it", link.string(), "", translated},
      {"a path relative to the current folder", "SORELT30/Sorelt30.exe", "", translated},
      {"a name found on PATH", "Sorelt30.exe", "/nonexistent:" + Program.string(), translated},
      {"a name that is not on PATH", "Sorelt30.exe", "/nonexistent", packaged},
      {"a path that leads to another file", (Program / "Other.exe").string(), "", packaged},
      {"a path that leads nowhere", (Program / "Gone.exe").string(), "", packaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    TPtyOptions o;
    o.Program = link.string();
    o.Argv = {c.Argv0, "\\SORELT30"};
    if (!c.Path.empty()) o.Env.emplace_back("PATH", c.Path);
    auto s = Start(o);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->WaitForText("A verse.", 10000, 6)) << s->ScreenText();
    ASSERT_TRUE(s->Send("\x1bOP"));
    EXPECT_TRUE(s->WaitForText(c.Shows, 5000)) << s->ScreenText();
    ASSERT_TRUE(s->Send("\x1b"));
    ASSERT_TRUE(s->WaitUntil([&] { return s->ScreenText().find(c.Shows) == std::string::npos; }));
    ASSERT_TRUE(
        s->Send("\x1b"
                "c"));
    ASSERT_TRUE(s->WaitForExit(10000)) << s->ScreenText();
    EXPECT_EQ(s->ExitCode(), 0);
  }
  EXPECT_EQ(ReadFile(Packaged / "Sorelt30.ex_"), ReadFile(SORELT30_EXE));
}

}  // namespace
