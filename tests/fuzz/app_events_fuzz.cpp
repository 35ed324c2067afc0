// Both programs on the memory terminal under arbitrary screen sizes, mouse presses,
// drags and releases of any buttons, idle time (held buttons repeat) and keys: every
// box and menu they open must draw at any size, and a program must never loop on its
// own events. Each input ends with releases and Esc presses, then the program is told
// to end.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "formats/verse_data.h"
#include "installer/setup_app.h"
#include "tv/app.h"
#include "tv/memory_terminal.h"
#include "tv/menus.h"
#include "verse/program_start.h"
#include "verse/verse_app.h"

#include "fuzz_drive.h"

namespace {

// Traps when the program draws again and again without asking for input.
class TFuzzTerminal : public TMemoryTerminal {
 public:
  using TMemoryTerminal::TMemoryTerminal;
  void Flush(const TScreenBuffer& screen) override {
    TMemoryTerminal::Flush(screen);
    if (++FlushesSinceInput > 1000) __builtin_trap();
  }
  bool GetEvent(TEvent& event, int timeoutMs) override {
    FlushesSinceInput = 0;
    return TMemoryTerminal::GetEvent(event, timeoutMs);
  }
  int FlushesSinceInput = 0;
};

constexpr ushort Keys[] = {kbEsc,  kbEnter, kbTab,  kbShiftTab, kbUp,   kbDown, kbLeft, kbRight, kbHome,
                           kbEnd,  kbF1,    kbF5,   kbF10,      kbAltC, kbAltO, kbAltU, kbAltI,  kbAltX,
                           kbAltW, kbAltB,  kbAltA, kbAltK,     kbPgDn, kbPgUp, 0x1E61, kbSpace, kbBack};
constexpr uchar Buttons[] = {mbLeftButton, mbRightButton, mbLeftButton | mbRightButton, mbMiddleButton, 0};

std::string Folder() {
  static const std::string folder = MakeFuzzDrive("app-events");
  return folder;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Turns the bytes into the terminal's script; returns whether the installer runs.
bool Script(TMemoryTerminal* t, const std::uint8_t* data, std::size_t size) {
  int w = t->Screen.Width, h = t->Screen.Height;
  std::size_t i = 1;
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    const int op = next();
    switch (op % 8) {
      case 0: {  // a new screen size, up to 4096 columns or 1024 rows, 64K cells at most
        w = 1 + ((next() << 4 | (next() & 15)) % 4096);
        h = 1 + ((next() << 2 | (next() & 3)) % 1024);
        if (w * h > 65536) h = std::max(1, 65536 / w);
        t->PushResize(w, h);
        break;
      }
      case 1:
      case 2:
      case 3: {  // press, move or release; mostly on screen, now and then one cell off it
        static constexpr ushort what[] = {evMouseDown, evMouseMove, evMouseUp};
        const int x = next() % (w + 1), y = next() % (h + 1);
        const uchar b = Buttons[static_cast<std::size_t>(op >> 3) % std::size(Buttons)];
        t->PushMouse(what[op % 8 - 1], x, y, b, (op & 0x80) ? meDoubleClick : 0);
        break;
      }
      case 4:  // a drag with the left button along a row, then maybe a release
      {
        const int y = next() % h, x0 = next() % w, x1 = next() % w;
        t->PushMouse(evMouseDown, x0, y, mbLeftButton);
        for (int k = 0; k < 4; ++k) t->PushMouse(evMouseMove, x0 + (x1 - x0) * (k + 1) / 4, y, mbLeftButton);
        if (op & 0x10) t->PushMouse(evMouseUp, x1, y, mbLeftButton);
        break;
      }
      case 5: t->PushKey(Keys[static_cast<std::size_t>(next()) % std::size(Keys)]); break;
      case 6: t->PushIdle(); break;
      default: t->PushKey(Keys[static_cast<std::size_t>(op >> 3) % std::size(Keys)]); break;
    }
  }
  // The way out: every button released, Esc, and an end to any box that ignores Esc.
  for (int k = 0; k < 40; ++k) {
    t->PushMouse(evMouseUp, 0, 0, 0);
    t->PushKey(kbEsc);
    t->PushAction([] {
      TView* top = Application ? Application->TopView() : nullptr;
      if (top && top != Application && !dynamic_cast<TMenuView*>(top)) top->EndModal(cmCancel);
    });
  }
  t->PushAction([] {
    if (Application) Application->EndModal(cmQuit);
  });
  return (data[0] & 1) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string folder = Folder();
  Write(folder + "/Sorelt30.ini", "verse line = 0000000000\r\n");
  std::string verses;
  for (char c : std::string("A verse.\r\n\r\nBook 1:1$Another.$"))
    verses.push_back(static_cast<char>(EncodeByte(static_cast<std::uint8_t>(c))));
  Write(folder + "/Sorelt30.dat", verses);
  ProgramDirectory = "C:\\";
  auto term = std::make_unique<TFuzzTerminal>(80, 25);
  TMemoryTerminal* t = term.get();
  TProgram::UseTerminal(std::move(term));
  const bool installer = Script(t, data, size);
  try {
    if (installer) {
      TSetupApp app;
      app.Run();
    } else {
      TVerseApp app;
      app.Run();
    }
  } catch (const TScriptExhausted&) {
    // A box that neither Esc nor its end could close: left for the library to clean up.
  }
  return 0;
}
