// The installer against a hostile target: the disk full in the middle of the copy, a
// read-only target, start-up files that are a directory, read-only, 1 MB long, or
// that the disk cannot take the line for. Each fault shows its box, leaves what was
// there intact, and the next installation in the same run succeeds at once. Run on
// the memory terminal, sources on drive S (current), the target on drive C.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos/dir.h"
#include "installer/install_procedure.h"
#include "installer/setup_app.h"
#include "support/dos_temp_drives.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"

namespace fs = std::filesystem;

namespace {

// While alive, root is held to the permission bits like anyone else: the effective
// rights to override them are dropped, and given back at the end.
class THeldToPermissions {
 public:
  THeldToPermissions() {
    if (geteuid() != 0) return;
    Header.version = _LINUX_CAPABILITY_VERSION_3;
    Header.pid = 0;
    if (syscall(SYS_capget, &Header, Saved) != 0) return;
    __user_cap_data_struct lowered[2] = {Saved[0], Saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    Dropped = syscall(SYS_capset, &Header, lowered) == 0;
  }
  ~THeldToPermissions() {
    if (Dropped) syscall(SYS_capset, &Header, Saved);
  }
  bool Works() const { return geteuid() != 0 || Dropped; }

 private:
  __user_cap_header_struct Header{};
  __user_cap_data_struct Saved[2]{};
  bool Dropped = false;
};

// Files larger than the limit cannot be written past it: a full disk.
class TDiskFullAt {
 public:
  explicit TDiskFullAt(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &Saved);
    rlimit full = Saved;
    full.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &full);
  }
  ~TDiskFullAt() { setrlimit(RLIMIT_FSIZE, &Saved); }

 private:
  rlimit Saved{};
};

std::vector<unsigned> Waits;
void RecordWait(unsigned ms) { Waits.push_back(ms); }
std::int64_t PlentyFree(const std::string&) { return 10'000'000; }

const char* const Sources[] = {"Sorelt30.dat", "Sorelt30.ex_", "Color.Pal", "Help.hlp", "Sorelt30.ini"};
const char* const Installed[] = {"Sorelt30.dat", "Sorelt30.exe", "Color.Pal", "Help.hlp", "Sorelt30.ini"};

// New contents: the data file small, the program file larger.
std::string NewContent(const std::string& source) {
  return source == "Sorelt30.ex_" ? std::string(20000, 'X') : "new " + source + std::string(2000, '.');
}

std::string StartLine() { return "C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n"; }

// Every file below a folder with its content; directories as "name/".
std::map<std::string, std::string> Snapshot(const dos_test::TTempDrives& drives, const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.is_directory())
      all[name + "/"] = "";
    else
      all[name] = drives.ReadFile('C', name);
  }
  return all;
}

struct TFaultCase {
  const char* Name;
  std::string AutoExec{};                                 // the start-up file before, "" for none
  std::function<void(dos_test::TTempDrives&)> Arrange{};  // puts the fault in place
  std::function<void(dos_test::TTempDrives&)> Undo{};     // takes it away again
  std::size_t FullAt = 0;                                 // the disk takes no byte past this (0: no limit)
  bool Earlier = true;                                    // an earlier installation in C:\SORELT30
  std::vector<ushort> Keys{};                             // after the dialog's Enter
  std::string Box{};                                      // a line of the box the fault shows
  bool Copied = false;                                    // all five files copied
  std::optional<std::string> AutoExecAfter{};             // nullopt: unchanged
};

class InstallerFault : public ::testing::Test {
 protected:
  void TearDown() override {
    SetInstallWait(nullptr);
    dos::SetDiskFreeQuery(nullptr);
  }
};

TEST_F(InstallerFault, EachFaultShowsItsBoxKeepsWhatWasThereAndTheNextInstallationSucceeds) {
  const std::string path = "PATH C:\\DOS\r\nREM keep me\r\n";
  std::string megabyte;
  while (megabyte.size() < 1024 * 1024) megabyte += "REM a start-up file of one megabyte, line after line\r\n";
  const std::string oneLongLine(1024 * 1024, 'R');
  std::string large;  // a start-up file that the full disk cannot take a line more for
  while (large.size() < 100'000) large += "REM nearly full\r\n";
  const std::vector<ushort> add = {kbAltA};
  const TFaultCase cases[] = {
      {.Name = "disk full in the middle of the program file's copy",
       .AutoExec = path,
       .FullAt = 10'000,  // the data file fits, the program file does not
       .Box = "Cannot Copy Files On The"},
      {.Name = "read-only file of the earlier installation",
       .AutoExec = path,
       .Arrange =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30/Sorelt30.exe"), fs::perms::owner_read);
           },
       .Undo =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30/Sorelt30.exe"), fs::perms::owner_read | fs::perms::owner_write);
           },
       .Box = "Cannot Copy Files On The"},
      {.Name = "read-only target directory",
       .AutoExec = path,
       .Arrange =
           [](dos_test::TTempDrives& d) {
             fs::permissions(d.HostPath('C', "SORELT30"), fs::perms::owner_read | fs::perms::owner_exec);
           },
       .Undo = [](dos_test::TTempDrives& d) { fs::permissions(d.HostPath('C', "SORELT30"), fs::perms::owner_all); },
       .Box = "Cannot Copy Files On The"},
      {.Name = "start-up file that is a directory",
       .Arrange = [](dos_test::TTempDrives& d) { d.MakeDir('C', "AutoExec.bat/inside"); },
       .Undo = [](dos_test::TTempDrives& d) { fs::remove_all(d.HostPath('C', "AutoExec.bat")); },
       .Keys = add,
       .Box = "Cannot Read The File",
       .Copied = true},
      {.Name = "read-only start-up file",
       .AutoExec = path,
       .Arrange = [](dos_test::TTempDrives&) { dos::SetFAttr("C:\\AutoExec.bat", dos::faReadOnly | dos::faArchive); },
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = path + StartLine()},
      {.Name = "start-up file of 1 MB",
       .AutoExec = megabyte,
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = megabyte + StartLine()},
      {.Name = "start-up file of 1 MB that holds the line at its end",
       .AutoExec = megabyte + StartLine(),
       .Earlier = false,
       .Keys = add,
       .Copied = true},
      {.Name = "start-up file of one line of 1 MB",
       .AutoExec = oneLongLine,
       .Earlier = false,
       .Keys = add,
       .Copied = true,
       .AutoExecAfter = oneLongLine + "\r\n" + StartLine()},
      {.Name = "disk full while the line is added to the start-up file",
       .AutoExec = large,
       .FullAt = large.size() + 10,  // a part of the line would fit
       .Keys = add,
       .Box = "Cannot Creat File.",
       .Copied = true},
      {.Name = "disk full while the line takes the place of the closing character 26",
       .AutoExec = large + "\x1A",
       .FullAt = large.size() + 10,
       .Keys = add,
       .Box = "Cannot Creat File.",
       .Copied = true},
  };
  for (const TFaultCase& c : cases) {
    SCOPED_TRACE(c.Name);
    dos_test::TTempDrives drives("SC");
    for (const char* s : Sources) drives.WriteFile('S', s, NewContent(s));
    if (c.Earlier)
      for (const char* f : Installed) drives.WriteFile('C', std::string("SORELT30/") + f, std::string("old ") + f);
    if (!c.AutoExec.empty()) drives.WriteFile('C', "AutoExec.bat", c.AutoExec);
    dos::SetDiskFreeQuery(PlentyFree);
    if (c.Arrange) c.Arrange(drives);
    const auto sources = [&] {
      std::map<std::string, std::string> s;
      for (const char* f : Sources) s[f] = drives.ReadFile('S', f);
      return s;
    }();
    const auto before = Snapshot(drives, drives.Root('C'));

    TMemoryTerminal* term = TMemoryTerminal::Install(80, 25);
    term->PushKey(kbEsc);  // the About box
    TSetupApp app;
    Waits.clear();
    SetInstallWait(RecordWait);

    // The first installation, with the fault.
    term->PushKey(kbEnter);
    for (ushort k : c.Keys) term->PushKey(k);
    std::string boxShown;
    if (!c.Box.empty()) {
      term->PushAction([&] { boxShown = term->Find(c.Box) && term->Find(" Error ") ? c.Box : "(another)"; });
      term->PushKey(kbEnter);
    }
    {
      THeldToPermissions held;
      if (!held.Works()) GTEST_SKIP() << "root cannot be held to the permission bits here";
      std::optional<TDiskFullAt> full;
      if (c.FullAt > 0) full.emplace(c.FullAt);
      app.Install();
    }
    EXPECT_TRUE(term->ScriptEmpty());
    EXPECT_EQ(boxShown, c.Box);
    EXPECT_EQ(Waits.size(), c.Copied ? 1u : 0u);

    // What was there is intact: every file of the earlier installation that was not
    // replaced by a complete copy, and the start-up file.
    const auto after = Snapshot(drives, drives.Root('C'));
    for (const auto& [name, content] : before) {
      if (name == "AutoExec.bat") continue;
      ASSERT_TRUE(after.count(name)) << name << " is gone";
      const std::string source = name == "SORELT30/Sorelt30.exe" ? "Sorelt30.ex_" : name.substr(name.find('/') + 1);
      const bool replaced = after.at(name) == NewContent(source);
      EXPECT_TRUE(after.at(name) == content || replaced) << name << " damaged";
    }
    for (const auto& [name, content] : after) {
      EXPECT_EQ(name.find(".sorelt30-"), std::string::npos) << "left behind: " << name;
      if (!before.count(name) && name.back() != '/' && name != "AutoExec.bat") {
        const std::string source = name == "SORELT30/Sorelt30.exe" ? "Sorelt30.ex_" : name.substr(name.find('/') + 1);
        EXPECT_EQ(content, NewContent(source)) << name << " is incomplete";
      }
    }
    if (c.Copied) {
      for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(drives.ReadFile('C', std::string("SORELT30/") + Installed[i]), NewContent(Sources[i]));
    }
    if (!c.AutoExec.empty()) {
      EXPECT_TRUE(drives.ReadFile('C', "AutoExec.bat") == c.AutoExecAfter.value_or(c.AutoExec))
          << "the start-up file is not as it should be; it ends in: "
          << drives.ReadFile('C', "AutoExec.bat")
                 .substr(std::max<std::size_t>(drives.ReadFile('C', "AutoExec.bat").size(), 40) - 40);
    }
    for (const auto& [name, content] : sources) EXPECT_EQ(drives.ReadFile('S', name), content) << name;

    // At once a second one, the fault taken away: it completes.
    if (c.Undo) c.Undo(drives);
    const std::string autoExecNow = drives.ReadFile('C', "AutoExec.bat");
    Waits.clear();
    term->PushKey(kbEnter);  // the dialog
    term->PushKey(kbEnter);  // Don't Add
    term->PushKey(kbEnter);  // Continue
    app.Install();
    EXPECT_TRUE(term->ScriptEmpty());
    EXPECT_EQ(Waits, std::vector<unsigned>{CompletionWaitMs});
    for (std::size_t i = 0; i < 5; ++i)
      EXPECT_EQ(drives.ReadFile('C', std::string("SORELT30/") + Installed[i]), NewContent(Sources[i])) << Installed[i];
    EXPECT_TRUE(drives.ReadFile('C', "AutoExec.bat") == autoExecNow);
    app.Done();
  }
}

}  // namespace
