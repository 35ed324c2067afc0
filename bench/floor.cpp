// The floor of the benchmark: what a bare ncursesw program costs for a screen like
// ours. It fills the screen with coloured banner rows and a colour strip, draws a
// box with a line of text, and waits for a key (Esc is seen after 25 ms, not after
// ncurses' default second). With --clock it also shows the time in the top right
// corner, waking once a second, on the second, and sending only what changed.
// With --verse it draws the kind of screen the verse program shows instead: a menu
// row with the clock, banner rows, a framed window of the full width from the fifth
// row to the eleventh from the bottom with a title and two lines of text, and a
// status row of shades with a label; the clock wakes it as with --clock.
#include <locale.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include <ncurses.h>

namespace {

constexpr char Banner[] = "Floor 1.0  A bare ncursesw program that fills the screen and waits.  ";

// A row of shades in each of the 16 foreground colours.
void ShadeRow(int y, int w) {
  static const wchar_t shades[] = {L'\u2591', L'\u2592', L'\u2593', L'\u2593', L'\u2588'};
  move(y, 0);
  for (int x = 0; x < w; ++x) {
    cchar_t cc;
    wchar_t t[2] = {shades[x % 5], 0};
    setcchar(&cc, t, 0, static_cast<short>(2 + (x / 5) % 16), nullptr);
    add_wch(&cc);
  }
}

void Draw(bool clock) {
  const int w = COLS, h = LINES;
  const int len = static_cast<int>(std::strlen(Banner));
  attrset(COLOR_PAIR(1));
  for (int y = 0; y < h - 1; ++y) {
    move(y, 0);
    for (int x = 0; x < w; ++x) addch(static_cast<unsigned char>(Banner[(x + y) % len]));
  }
  // The colour strip: shades in each of the 16 foreground colours.
  ShadeRow(h - 1, w);
  // A box in the middle with a title and a line of text.
  const int bw = 46, bh = 9;
  const int bx = (w - bw) / 2, by = (h - bh) / 2;
  attrset(COLOR_PAIR(18));
  for (int y = by; y < by + bh; ++y) mvhline(y, bx, ' ', bw);
  mvhline(by, bx + 1, ACS_HLINE, bw - 2);
  mvhline(by + bh - 1, bx + 1, ACS_HLINE, bw - 2);
  mvvline(by + 1, bx, ACS_VLINE, bh - 2);
  mvvline(by + 1, bx + bw - 1, ACS_VLINE, bh - 2);
  mvaddch(by, bx, ACS_ULCORNER);
  mvaddch(by, bx + bw - 1, ACS_URCORNER);
  mvaddch(by + bh - 1, bx, ACS_LLCORNER);
  mvaddch(by + bh - 1, bx + bw - 1, ACS_LRCORNER);
  mvaddstr(by, bx + (bw - 7) / 2, " Floor ");
  mvaddstr(by + 3, bx + 4, "Press any key to end this program.");
  attrset(COLOR_PAIR(19));
  mvaddstr(by + 6, bx + (bw - 6) / 2, "  OK  ");
  if (clock) {
    attrset(COLOR_PAIR(1));
    mvhline(0, w - 9, ' ', 9);
  }
}

constexpr char VerseBanner[] = "Floor 1.0  Thy word is a lamp unto my feet, and a light unto my path.  ";

void DrawVerseScreen() {
  const int w = COLS, h = LINES;
  const int len = static_cast<int>(std::strlen(VerseBanner));
  attrset(COLOR_PAIR(20));
  mvhline(0, 0, ' ', w);
  mvaddstr(0, 3, "Customize   Info");
  attrset(COLOR_PAIR(1));
  for (int y = 1; y < h - 1; ++y) {
    move(y, 0);
    for (int x = 0; x < w; ++x) addch(static_cast<unsigned char>(VerseBanner[(x + y) % len]));
  }
  // The window: rows 4 to h - 11, double frame, title in the middle of the top.
  const int top = 4, bottom = h - 11;
  attrset(COLOR_PAIR(21));
  for (int y = top; y <= bottom; ++y) mvhline(y, 0, ' ', w);
  mvhline_set(top, 1, WACS_D_HLINE, w - 2);
  mvhline_set(bottom, 1, WACS_D_HLINE, w - 2);
  mvvline_set(top + 1, 0, WACS_D_VLINE, bottom - top - 1);
  mvvline_set(top + 1, w - 1, WACS_D_VLINE, bottom - top - 1);
  mvadd_wch(top, 0, WACS_D_ULCORNER);
  mvadd_wch(top, w - 1, WACS_D_URCORNER);
  mvadd_wch(bottom, 0, WACS_D_LLCORNER);
  mvadd_wch(bottom, w - 1, WACS_D_LRCORNER);
  mvaddwstr(top, (w - 14) / 2, L" \u2248 Floor Verse \u2248 ");
  mvaddstr(top + 2, 2, "In the beginning God created the heaven and the earth.");
  mvaddstr(top + 4, 2, "Genesis 1:1");
  // The status row: shades in the 16 colours, a label in the middle.
  ShadeRow(h - 1, w);
  attrset(COLOR_PAIR(20));
  mvaddstr(h - 1, (w - 10) / 2, "  Floor   ");
}

bool gVerse = false;

void DrawClock() {
  time_t now = time(nullptr);
  struct tm tm;
  localtime_r(&now, &tm);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  attrset(COLOR_PAIR(gVerse ? 20 : 1));
  mvaddstr(0, COLS - 9, buf);
}

int MsToNextSecond() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int>(1000 - ts.tv_nsec / 1000000) + 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool verse = argc > 1 && std::strcmp(argv[1], "--verse") == 0;
  gVerse = verse;
  const bool clock = verse || (argc > 1 && std::strcmp(argv[1], "--clock") == 0);
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  curs_set(0);
  start_color();
  init_pair(1, COLOR_BLUE, COLOR_WHITE);
  static const short ansi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
  for (int c = 0; c < 16; ++c)
    init_pair(static_cast<short>(2 + c), static_cast<short>(ansi[c & 7] + (COLORS >= 16 ? (c & 8) : 0)),
              COLOR_BLACK);
  init_pair(18, COLOR_WHITE, COLOR_RED);
  init_pair(19, COLOR_BLACK, COLOR_GREEN);
  init_pair(20, COLOR_BLACK, COLOR_WHITE);
  init_pair(21, COLOR_WHITE, COLOR_BLUE);
  auto draw = [&] {
    if (verse) DrawVerseScreen();
    else Draw(clock);
  };
  draw();
  if (clock) DrawClock();
  refresh();
  for (;;) {
    timeout(clock ? MsToNextSecond() : -1);
    int ch = getch();
    if (ch == ERR) {
      if (clock) {
        DrawClock();
        refresh();
      }
      continue;
    }
    if (ch == KEY_RESIZE) {
      draw();
      if (clock) DrawClock();
      refresh();
      continue;
    }
    break;
  }
  endwin();
  return 0;
}
