// Drives the curses back end alone for the end-to-end tests: draws cells in known
// attributes, then shows each event it receives on row 5 ("EV n ..."). 'q' quits
// with exit code 0; 'c' shows the cursor at column 3 of row 7; 'e' ends with run-time
// error 100, whose report must land on the given-back terminal; 's' recurses until
// the stack runs out, as a runaway recursion would. Three keys change the screen
// without showing the event: 't' steps the clock digit at column 70 of row 0, as a
// clock's tick would; 'n' flushes the unchanged screen a few times, then ticks; 'p'
// paints the next pair of cells on rows 8 and 9 (term_driver_paint.h) and shows the
// number of pairs as a letter at column 72 of row 0. The bottom right cell is '#' in
// yellow on blue, the one before it '%' in white on red. With an argument N it first
// takes every descriptor the limit allows but N, as a program that leaks them would.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dos/runerror.h"
#include "term_driver_paint.h"
#include "tv/terminal.h"

namespace {

int gTicks = 0;
int gPainted = 0;

// Never set: it keeps the compiler from seeing a recursion without end.
volatile bool gStopRecursion = false;

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (gStopRecursion) return frame[0];
  return Recurse(depth + 1) + frame[0];  // not a tail call: every frame stays
}

void Text(TScreenBuffer& s, int x, int y, const std::string& text, uchar attr) {
  for (char ch : text) {
    if (x >= s.Width || y >= s.Height) return;
    s.At(x++, y) = MakeCell(static_cast<uchar>(ch), attr);
  }
}

void Draw(TScreenBuffer& s, const TTerminal& term, const std::string& last) {
  TPoint size = term.Size();
  s.Resize(size.x, size.y);
  char line[64];
  std::snprintf(line, sizeof line, "MODE=%d SIZE=%dx%d", term.ScreenMode(), size.x, size.y);
  Text(s, 0, 0, line, 0x07);
  for (int i = 0; i < 16; ++i)
    Text(s, i, 1, std::string(1, static_cast<char>('A' + i)), static_cast<uchar>(i));
  for (int i = 0; i < 8; ++i)
    Text(s, i, 2, std::string(1, static_cast<char>('a' + i)), static_cast<uchar>((i << 4) | 0x0F));
  // A heart and a shade (CP437 graphics), then the attributes a monochrome
  // screen distinguishes: reverse, underline, bright, normal, hidden.
  s.At(0, 3) = MakeCell(3, 0x4E);
  s.At(1, 3) = MakeCell(0xB1, 0x1F);
  s.At(2, 3) = MakeCell('R', 0x70);
  s.At(3, 3) = MakeCell('U', 0x01);
  s.At(4, 3) = MakeCell('B', 0x0F);
  s.At(5, 3) = MakeCell('N', 0x07);
  s.At(6, 3) = MakeCell('H', 0x00);
  Text(s, 0, 5, last, 0x07);
  s.At(size.x - 1, size.y - 1) = MakeCell('#', 0x1E);
  if (size.x >= 2) s.At(size.x - 2, size.y - 1) = MakeCell('%', 0x4F);
  s.At(70, 0) = MakeCell(static_cast<uchar>('0' + gTicks % 10), 0x1E);
  s.At(72, 0) = MakeCell(static_cast<uchar>('a' + gPainted), 0x07);
  for (int k = 0; k < gPainted; ++k) {
    s.At(2 * k, 8) = MakeCell(static_cast<uchar>('a' + k), DriverPaint[k]);
    s.At(2 * k, 9) = MakeCell(static_cast<uchar>('A' + k), DriverPaint[(k + 5) % DriverPaintSteps]);
  }
}

std::string Describe(const TEvent& ev, int n) {
  char buf[80];
  switch (ev.What) {
    case evKeyDown:
      std::snprintf(buf, sizeof buf, "EV %d KEY %04X %04X", n, ev.KeyDown.KeyCode,
                    ev.KeyDown.ControlKeyState);
      break;
    case evMouseDown:
    case evMouseUp:
    case evMouseMove:
      std::snprintf(buf, sizeof buf, "EV %d %s %d %d %d %d", n,
                    ev.What == evMouseDown ? "DOWN"
                    : ev.What == evMouseUp ? "UP"
                                           : "MOVE",
                    ev.Mouse.Where.x, ev.Mouse.Where.y, ev.Mouse.Buttons, ev.Mouse.EventFlags);
      break;
    case evResize:
      std::snprintf(buf, sizeof buf, "EV %d RESIZE %d %d", n, ev.Mouse.Where.x, ev.Mouse.Where.y);
      break;
    default: std::snprintf(buf, sizeof buf, "EV %d OTHER %X", n, ev.What);
  }
  return buf;
}

void UseUpDescriptors(int keep) {
  std::vector<int> taken;
  for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
  for (; keep > 0 && !taken.empty(); --keep) {
    close(taken.back());
    taken.pop_back();
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  std::unique_ptr<TTerminal> term = MakeCursesTerminal();
  // Asked once before the descriptors go: the undefined behaviour sanitizer needs a
  // pipe to check a type's first virtual call.
  term->Size();
  if (argc > 1) UseUpDescriptors(std::atoi(argv[1]));
  if (!term->Start()) {
    std::fprintf(stderr, "term_driver: no terminal\n");
    return 2;
  }
  TScreenBuffer screen;
  std::string last = "READY";
  Draw(screen, *term, last);
  term->Flush(screen);
  for (int n = 1;; ++n) {
    TEvent ev;
    if (!term->GetEvent(ev, -1)) continue;
    if (ev.What == evKeyDown && ev.KeyDown.CharCode() == 'q') break;
    if (ev.What == evKeyDown && ev.KeyDown.CharCode() == 'c') term->SetCursor(3, 7, true);
    if (ev.What == evKeyDown && ev.KeyDown.CharCode() == 'e') dos::RunError(100, "TEST.DAT");
    if (ev.What == evKeyDown && ev.KeyDown.CharCode() == 's') n += Recurse(0);
    if (ev.What == evKeyDown && ev.KeyDown.CharCode() == 'n') {
      for (int i = 0; i < 3; ++i) term->Flush(screen);
    }
    if (ev.What == evKeyDown &&
        (ev.KeyDown.CharCode() == 't' || ev.KeyDown.CharCode() == 'n' || ev.KeyDown.CharCode() == 'p')) {
      if (ev.KeyDown.CharCode() == 'p') gPainted = gPainted < DriverPaintSteps ? gPainted + 1 : gPainted;
      else ++gTicks;
      Draw(screen, *term, last);
      term->Flush(screen);
      continue;
    }
    last = Describe(ev, n);
    Draw(screen, *term, last);
    term->Flush(screen);
  }
  term->Stop();
  return 0;
}
