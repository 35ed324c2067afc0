// Frames for the real terminal, built from terminfo strings.
#include "curses_output.h"

#include <term.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <vector>

#include "console_glyphs.h"
#include "dos/cp437.h"
#include "locale_charset.h"

namespace {

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr int AnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Monochrome looks.
constexpr int LookReverse = 1;
constexpr int LookUnderline = 2;
constexpr int LookBold = 4;
constexpr int LookBlink = 8;

std::string Param(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

void AppendNumber(std::string& out, int n) {
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, static_cast<std::size_t>(r.ptr - digits));
}

std::size_t NumberLength(int n) {
  if (n < 0) return 1 + NumberLength(n == INT_MIN ? INT_MAX : -n);
  std::size_t k = 1;
  for (; n >= 10; n /= 10) ++k;
  return k;
}

// Splits `cap` at `markers`, each found after the one before, into the texts around
// them; false unless every marker is there and no text holds a '%' (another
// operation, or an escaped percent sign, which the direct forms do not handle).
template <std::size_t N>
bool Split(std::string_view cap, const char* const (&markers)[N], std::string (&part)[5]) {
  static_assert(N < 5);
  std::size_t from = 0;
  for (std::size_t k = 0; k <= N; ++k) {
    const std::size_t at = k < N ? cap.find(markers[k], from) : cap.size();
    if (at == std::string_view::npos) return false;
    const std::string_view text = cap.substr(from, at - from);
    if (text.find('%') != std::string_view::npos) return false;
    part[k].assign(text);
    if (k < N) from = at + std::strlen(markers[k]);
  }
  return true;
}

std::string Utf8(char32_t u) {
  std::string t;
  if (u < 0x80) {
    t += static_cast<char>(u);
  } else if (u < 0x800) {
    t += static_cast<char>(0xC0 | (u >> 6));
    t += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    t += static_cast<char>(0xE0 | (u >> 12));
    t += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    t += static_cast<char>(0x80 | (u & 0x3F));
  }
  return t;
}

// The first cell of a row that differs (w when none does), and the last (-1), a
// block of cells at a time, for a change is most often a few cells of a wide row.
constexpr int CompareBlock = 32;

int FirstDifference(const TCell* a, const TCell* b, int w) {
  int x = 0;
  while (x + CompareBlock <= w && std::memcmp(a + x, b + x, CompareBlock * sizeof(TCell)) == 0)
    x += CompareBlock;
  while (x < w && a[x] == b[x]) ++x;
  return x;
}

int LastDifference(const TCell* a, const TCell* b, int w) {
  int x = w;
  while (x >= CompareBlock &&
         std::memcmp(a + x - CompareBlock, b + x - CompareBlock, CompareBlock * sizeof(TCell)) == 0)
    x -= CompareBlock;
  while (x > 0 && a[x - 1] == b[x - 1]) --x;
  return x - 1;
}

}  // namespace

bool PushesInInsertMode(const TTermCaps& caps) {
  return caps.AutoMargins && !caps.LateWrap && (caps.Rmam.empty() || caps.Smam.empty()) && caps.Ich.empty() &&
         !caps.Smir.empty() && !caps.Rmir.empty();
}

TParamString::TParamString(std::string cap) : Cap(std::move(cap)) {
  static const char* const one[] = {"%p1%d"};
  static const char* const two[] = {"%i%p1%d", "%p2%d"};
  static const char* const rep[] = {"%p1%c", "%p2%{1}%-%d"};
  static const char* const color[] = {"%?%p1%{8}%<%t", "%p1%d%e%p1%{16}%<%t", "%p1%{8}%-%d%e", "%p1%d%;"};
  if (Cap.empty()) return;
  if (Split(Cap, one, Part)) Form = TForm::One;
  else if (Split(Cap, two, Part)) Form = TForm::Two;
  else if (Split(Cap, rep, Part)) Form = TForm::Rep;
  else if (Split(Cap, color, Part)) Form = TForm::Color;
}

std::size_t TParamString::Length(int a, int b) const {
  switch (Form) {
    case TForm::General: return Param(Cap, a, b).size();
    case TForm::One: return Part[0].size() + NumberLength(a) + Part[1].size();
    case TForm::Two:
      return Part[0].size() + NumberLength(a + 1) + Part[1].size() + NumberLength(b + 1) + Part[2].size();
    case TForm::Rep: return Part[0].size() + 1 + Part[1].size() + NumberLength(b - 1) + Part[2].size();
    case TForm::Color: {
      const std::size_t n = a < 8    ? Part[1].size() + NumberLength(a)
                            : a < 16 ? Part[2].size() + NumberLength(a - 8)
                                     : Part[3].size() + NumberLength(a);
      return Part[0].size() + n + Part[4].size();
    }
  }
  return 0;
}

void TParamString::Append(std::string& out, int a, int b) const {
  switch (Form) {
    case TForm::General: out += Param(Cap, a, b); return;
    case TForm::One:
      out += Part[0];
      AppendNumber(out, a);
      out += Part[1];
      return;
    case TForm::Two:
      out += Part[0];
      AppendNumber(out, a + 1);
      out += Part[1];
      AppendNumber(out, b + 1);
      out += Part[2];
      return;
    case TForm::Rep:
      out += Part[0];
      out += a == 0 ? '\x80' : static_cast<char>(a);  // tiparm's stand-in for a NUL
      out += Part[1];
      AppendNumber(out, b - 1);
      out += Part[2];
      return;
    case TForm::Color:
      out += Part[0];
      if (a < 8) {
        out += Part[1];
        AppendNumber(out, a);
      } else if (a < 16) {
        out += Part[2];
        AppendNumber(out, a - 8);
      } else {
        out += Part[3];
        AppendNumber(out, a);
      }
      out += Part[4];
      return;
  }
}

TFrameEncoder::TFrameEncoder(const TTermCaps& caps, TColorDepth depth, bool cursorHidden,
                             const TLocaleCharset* charset)
    : Caps(caps), Depth(depth), CursorOn(cursorHidden ? 0 : -1) {
  if (charset == nullptr || charset->Utf8) {
    // A frame holds a few dozen characters of the 256: each one's bytes are made when
    // it is first sent (MakeGlyph).
  } else {
    // The locale's own character first, then the terminal's alternate one, then the
    // ASCII form.
    char acsMap[128] = {};
    if (!Caps.Smacs.empty() && !Caps.Rmacs.empty())
      for (std::size_t k = 0; k + 1 < Caps.Acsc.size(); k += 2) {
        // Some (ansi, pcansi) give PC codes here: a control character or a C1 byte
        // is never sent as a character.
        const auto from = static_cast<unsigned char>(Caps.Acsc[k]);
        const auto to = static_cast<unsigned char>(Caps.Acsc[k + 1]);
        if (from < 0x80 && to >= 0x20 && to != 0x7F && !(to >= 0x80 && to <= 0x9F))
          acsMap[from] = Caps.Acsc[k + 1];
      }
    for (int i = 0; i < 256; ++i) {
      const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(i));
      Glyphs[i] = charset->Text[i];
      for (const char* a = AcsForms(u); Glyphs[i].empty() && *a; ++a)
        if (const char alt = acsMap[static_cast<unsigned char>(*a)]; alt != '\0') {
          Glyphs[i].assign(1, alt);
          Alternate[i] = UseAcs = true;
        }
      if (Glyphs[i].empty()) Glyphs[i].assign(1, AsciiForm(static_cast<uchar>(i)));
      const auto first = static_cast<unsigned char>(Glyphs[i][0]);
      Repeatable[i] = !Alternate[i] && Glyphs[i].size() == 1 && first >= 0x20 && first < 0x7F;
      KeepShort(i);
    }
    Sgr0EndsAcs = Caps.Sgr0.find(Caps.Rmacs) != std::string::npos;
  }
  for (int i = 0; i < 256; ++i) KeyOf[i] = KeyOfAttr(i, Hidden[i]);
  Cup = TParamString(Caps.Cup);
  Cuf = TParamString(Caps.Cuf);
  Rep = TParamString(Caps.Rep);
  Ich = TParamString(Caps.Ich);
  CanInsert = !Caps.Ich.empty() || !Caps.Ich1.empty() || (!Caps.Smir.empty() && !Caps.Rmir.empty());
  // The shortest run that a repeat can be shorter than; without a direct form every
  // run of two is tried.
  if (!Rep.Empty()) RepMin = 2;
  if (Rep.Direct())
    for (int n = 2; n <= 64; ++n)
      if (Rep.Of('x', n).size() < static_cast<std::size_t>(n)) {
        RepMin = n;
        break;
      }
}

void TFrameEncoder::KeepShort(int i) {
  Made[i] = true;
  if (Glyphs[i].size() <= sizeof Short[i].Bytes) {
    std::memcpy(Short[i].Bytes, Glyphs[i].data(), Glyphs[i].size());
    Short[i].Size = static_cast<uchar>(Glyphs[i].size());
  }
}

// A character's bytes in UTF-8 (the other charsets have all of theirs made at once).
void TFrameEncoder::MakeGlyph(uchar ch) {
  const char32_t u = dos::Cp437ToUnicode(ch);
  Glyphs[ch] = Utf8(Caps.LinuxConsole ? LinuxConsoleGlyph(u) : u);
  Repeatable[ch] = ch >= 0x20 && ch < 0x7F && Glyphs[ch].size() == 1;
  KeepShort(ch);
}

void TFrameEncoder::Undelivered(std::size_t sent) {
  for (const TRowEnd& r : RowEnds)
    if (r.End > sent && Stale[static_cast<std::size_t>(r.Y)] == 0) {
      Stale[static_cast<std::size_t>(r.Y)] = 1;
      StaleRows.push_back(r.Y);
    }
  RowEnds.clear();
  // The CAN and rmir that opened the frame count as not sent unless all went out.
  const bool reopen = sent < OpenedTo;
  Cut = sent > 0 || reopen;
  InsertLeftOn = (sent > InsertFrom && sent < InsertTo) || (reopen && OpenedInsert);
  AtX = AtY = -1;
  CurrentKey = -1;
  AcsOn = -1;
  CursorOn = -1;
}

void TFrameEncoder::Invalidate() {
  FullRedraw = true;
  AtX = AtY = -1;
  CurrentKey = -1;
  AcsOn = -1;
}

// sgr0 that does not say it ends the alternate set may or may not end it; a terminal
// without sgr0 was sent nothing.
void TFrameEncoder::AfterSgr0() {
  if (UseAcs && !Caps.Sgr0.empty()) AcsOn = Sgr0EndsAcs ? 0 : -1;
}

void TFrameEncoder::SetAlternate(bool on, std::string& out) {
  if (!UseAcs || AcsOn == (on ? 1 : 0)) return;
  out += on ? Caps.Smacs : Caps.Rmacs;
  AcsOn = on ? 1 : 0;
}

void TFrameEncoder::ReadColorCaps() {
  ColorCapsRead = true;
  SetForeground = TParamString(!Caps.Setaf.empty() ? Caps.Setaf : Caps.Setf);
  SetBackground = TParamString(!Caps.Setab.empty() ? Caps.Setab : Caps.Setb);
}

const std::string& TFrameEncoder::ForegroundOf(int color) {
  if (!(ForegroundMade & (1u << color))) {
    if (!ColorCapsRead) ReadColorCaps();
    ForegroundMade |= 1u << color;
    Foreground[color] = SetForeground.Of(!Caps.Setaf.empty() ? AnsiColor[color & 7] + (color & 8) : color);
  }
  return Foreground[color];
}

const std::string& TFrameEncoder::BackgroundOf(int color) {
  if (!(BackgroundMade & (1u << color))) {
    if (!ColorCapsRead) ReadColorCaps();
    BackgroundMade |= 1u << color;
    Background[color] = SetBackground.Of(!Caps.Setab.empty() ? AnsiColor[color] : color);
  }
  return Background[color];
}

int TFrameEncoder::KeyOfAttr(int attr, bool& hidden) const {
  hidden = false;
  const bool blink = (attr & 0x80) && !Caps.Blink.empty();
  if (Depth != TColorDepth::None) return blink ? attr : attr & 0x7F;
  // The monochrome adapter's way: 0x70 is reverse, foreground 1 underlined, black on
  // black hidden, the intensity bit bold.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (bg == 0 && (fg & 7) == 0) {
    hidden = true;
    return 0;
  }
  int key = 0;
  if (bg != 0 && (fg & 7) == 0) key |= LookReverse;
  else if ((fg & 7) == 1) key |= LookUnderline;
  if (fg & 8) key |= LookBold;
  if (blink) key |= LookBlink;
  return key;
}

TFrameEncoder::TLook TFrameEncoder::Look(TCell cell) {
  const int attr = CellAttr(cell);
  return {KeyOf[attr], Ready(Hidden[attr] ? ' ' : CellChar(cell))};
}

void TFrameEncoder::SetLook(int key, std::string& out) {
  if (key == CurrentKey) return;
  const int old = CurrentKey;
  CurrentKey = key;
  if (Depth != TColorDepth::None) {
    // Only sgr0 turns blinking off, and with eight colours bold (bright) too; that
    // resets the colours as well.
    const bool eight = Depth == TColorDepth::Eight;
    const int fgMask = eight ? 0x07 : 0x0F;
    const int onlyReset = eight ? 0x88 : 0x80;
    const bool bold = eight && (key & 8);
    if (old < 0 || (old & ~key & onlyReset) != 0) {
      out += Caps.Sgr0;
      AfterSgr0();
      if (bold) out += Caps.Bold;
      if (key & 0x80) out += Caps.Blink;
      out += ForegroundOf(key & fgMask);
      out += BackgroundOf((key >> 4) & 7);
      return;
    }
    if (bold && !(old & 8)) out += Caps.Bold;
    if ((key & 0x80) && !(old & 0x80)) out += Caps.Blink;
    if ((old & fgMask) != (key & fgMask)) out += ForegroundOf(key & fgMask);
    if ((old & 0x70) != (key & 0x70)) out += BackgroundOf((key >> 4) & 7);
    return;
  }
  // Without colours: every look that goes away needs sgr0.
  int add = key;
  if (old < 0 || (old & ~key) != 0) {
    out += Caps.Sgr0;
    AfterSgr0();
  } else {
    add = key & ~old;
  }
  if (add & LookReverse) out += Caps.Rev;
  if (add & LookUnderline) out += Caps.Smul;
  if (add & LookBold) out += Caps.Bold;
  if (add & LookBlink) out += Caps.Blink;
}

// The shortest way there: only the lengths of the others are worked out.
void TFrameEncoder::MoveTo(int x, int y, const TCell* shownRow, std::string& out) {
  if (x == AtX && y == AtY) return;
  enum class TWay { Position, Home, Forward, Again, Return } way = TWay::Position;
  std::size_t best = Cup.Length(y, x);
  if (x == 0 && y == 0 && !Caps.Home.empty() && Caps.Home.size() < best) {
    way = TWay::Home;
    best = Caps.Home.size();
  }
  if (AtY >= 0 && y == AtY && x > AtX) {
    if (!Cuf.Empty()) {
      const std::size_t n = Cuf.Length(x - AtX);
      if (n != 0 && n < best) {
        way = TWay::Forward;
        best = n;
      }
    }
    // Sending again what is already there is shorter still for a small gap in the
    // current attributes.
    if (CurrentKey >= 0) {
      std::size_t n = 0;
      bool ok = true;
      for (int i = AtX; i < x && ok; ++i) {
        TLook l = Look(shownRow[i]);
        n += Glyphs[l.Ch].size();
        ok = l.Key == CurrentKey && n < best && (!UseAcs || AcsOn == (Alternate[l.Ch] ? 1 : 0));
      }
      if (ok) {
        way = TWay::Again;
        best = n;
      }
    }
  }
  if (AtY >= 0 && x == 0 && !Caps.Cr.empty() && (y == AtY || (y == AtY + 1 && !Caps.Cud1.empty())) &&
      Caps.Cr.size() + (y == AtY ? 0 : Caps.Cud1.size()) < best)
    way = TWay::Return;
  switch (way) {
    case TWay::Position: Cup.Append(out, y, x); break;
    case TWay::Home: out += Caps.Home; break;
    case TWay::Forward: Cuf.Append(out, x - AtX); break;
    case TWay::Again:
      for (int i = AtX; i < x; ++i) out += Glyphs[Look(shownRow[i]).Ch];
      break;
    case TWay::Return:
      out += Caps.Cr;
      if (y != AtY) out += Caps.Cud1;
      break;
  }
  AtX = x;
  AtY = y;
}

void TFrameEncoder::EncodeRow(const TCell* want, TCell* have, int y, int w, bool lastRow, bool whole,
                              int from, int to, std::string& out) {
  // Without late wrapping, writing the bottom right cell scrolls the screen. It is
  // written with the margins switched off for it where they can be; else it is drawn
  // one column to the left and pushed over by inserting the cell before it; else it
  // is left as it is, counted as shown, for nothing can draw it.
  const bool scrollingCorner = lastRow && Caps.AutoMargins && !Caps.LateWrap;
  const bool marginsOff = scrollingCorner && !Caps.Rmam.empty() && !Caps.Smam.empty();
  const bool push =
      scrollingCorner && !marginsOff && CanInsert && w >= 2 && (whole || want[w - 1] != have[w - 1]);
  // The cells drawn in order, and the end of runs and repeats among them.
  const int end = !scrollingCorner || marginsOff ? w : push ? w - 2 : w - 1;
  const int stop = scrollingCorner ? std::min(end, w - 1) : w;
  if (scrollingCorner && !marginsOff && !push) have[w - 1] = want[w - 1];
  const int limit = whole ? end : std::min(end, to);
  for (int x = whole ? 0 : from; x < limit; ++x) {
    const TCell c = want[x];
    if (!whole && c == have[x]) continue;
    const bool corner = marginsOff && x == w - 1;
    const TLook l = Look(c);
    MoveTo(x, y, have, out);
    SetLook(l.Key, out);
    SetAlternate(Alternate[l.Ch], out);
    const std::string& ch = Glyphs[l.Ch];
    int n = 1;
    if (!Rep.Empty() && Repeatable[l.Ch]) {
      // A run of the same cell, up to the last one of it that needs sending.
      int last = x + 1;
      for (int e = x + 1; e < stop && want[e] == c; ++e)
        if (whole || have[e] != c) last = e + 1;
      // Some emulators (libvterm) take a repeat that stops just before the last
      // column for one that filled it, and wrap at the next character.
      if (last == w - 1) --last;
      if (last - x > 1) {
        const std::size_t before = out.size();
        Rep.Append(out, static_cast<uchar>(ch[0]), last - x);
        const std::size_t added = out.size() - before;
        if (added != 0 && added < static_cast<std::size_t>(last - x)) n = last - x;
        else out.resize(before);
      }
    }
    if (n == 1) {
      if (corner) out += Caps.Rmam;
      out += ch;
      if (corner) out += Caps.Smam;
    }
    for (int k = 0; k < n; ++k) have[x + k] = c;
    x += n - 1;
    // The cells that follow in the same look go out as they are, as long as no
    // repeat could pay for them (the way above decides that).
    if (x + 1 < stop) {
      char run[256];
      std::size_t used = 0;
      int e = x + 1;
      for (; e < stop; ++e) {
        const TCell d = want[e];
        if (!whole && d == have[e]) break;
        const uchar attr = CellAttr(d);
        if (KeyOf[attr] != CurrentKey) break;
        const uchar code = Ready(Hidden[attr] ? ' ' : CellChar(d));
        const TGlyphBytes& g = Short[code];
        if (g.Size == 0 || (UseAcs && AcsOn != (Alternate[code] ? 1 : 0))) break;
        if (e + RepMin <= w && RepMin > 0 && want[e + 1] == d && Repeatable[code] &&
            std::all_of(want + e + 2, want + e + RepMin, [d](TCell o) { return o == d; }))
          break;
        if (used + sizeof g.Bytes > sizeof run) {
          out.append(run, used);
          used = 0;
        }
        std::memcpy(run + used, g.Bytes, sizeof g.Bytes);
        used += g.Size;
        have[e] = d;
      }
      out.append(run, used);
      x = e - 1;
    }
    AtX = x + 1;
    AtY = y;
    // After the last column the terminal waits to wrap: where it is depends on it.
    if (AtX >= w) AtX = AtY = -1;
  }
  if (push) PushCorner(want, have, y, w, out);
}

// The bottom right cell, never written in its place: its character goes in at the
// column before, and the cell before it is then inserted there, which pushes it into
// the last column. Both end as the screen has them, the cursor in the last column.
void TFrameEncoder::PushCorner(const TCell* want, TCell* have, int y, int w, std::string& out) {
  const TLook last = Look(want[w - 1]);
  MoveTo(w - 2, y, have, out);
  SetLook(last.Key, out);
  SetAlternate(Alternate[last.Ch], out);
  out += Glyphs[last.Ch];
  AtX = w - 1;
  MoveTo(w - 2, y, have, out);
  const TLook before = Look(want[w - 2]);
  SetLook(before.Key, out);
  SetAlternate(Alternate[before.Ch], out);
  const std::string& ch = Glyphs[before.Ch];
  if (!Ich.Empty()) {
    Ich.Append(out, 1);
    out += ch;
  } else if (!Caps.Smir.empty() && !Caps.Rmir.empty()) {
    // Preferred to ich1, which some entries mean to go with insert mode and some not.
    InsertFrom = out.size();
    out += Caps.Smir;
    out += ch;
    out += Caps.Rmir;
    InsertTo = out.size();
  } else {
    out += Caps.Ich1;
    out += ch;
  }
  have[w - 2] = want[w - 2];
  have[w - 1] = want[w - 1];
  AtX = w - 1;
  AtY = y;
}

void TFrameEncoder::Encode(const TScreenBuffer& screen, TScreenBuffer& shown, int cursorX, int cursorY,
                           bool cursorVisible, std::string& out) {
  const int w = shown.Width;
  const int h = shown.Height;
  const bool sameSize = screen.Width == w && screen.Height == h;
  RowEnds.clear();
  if (FullRedraw || Stale.size() != static_cast<std::size_t>(h)) {
    Stale.assign(static_cast<std::size_t>(h), 0);
    StaleRows.clear();
  }
  if (Cut) out += '\x18';  // CAN
  if (InsertLeftOn) out += Caps.Rmir;
  OpenedTo = Cut || InsertLeftOn ? out.size() : 0;
  OpenedInsert = InsertLeftOn;
  Cut = InsertLeftOn = false;
  InsertFrom = InsertTo = 0;
  // Only rows written since the last frame can differ from what the terminal shows,
  // and of those only the ones whose cells differ are looked at cell by cell; rows
  // that did not all go out are drawn whole.
  Rows.clear();
  if (FullRedraw || !sameSize) {
    for (int y = 0; y < h; ++y) Rows.push_back(y);
  } else if (screen.AnyDamage || !StaleRows.empty()) {
    Rows.assign(screen.DamagedRows.begin(), screen.DamagedRows.end());
    Rows.insert(Rows.end(), StaleRows.begin(), StaleRows.end());
    std::sort(Rows.begin(), Rows.end());
    Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
  }
  if (!Rows.empty()) {
    std::vector<TCell> mixed;  // a row of a screen of another size, over what is shown
    for (const int y : Rows) {
      TCell* have = shown.Cells.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
      const TCell* want = have;
      const bool whole = FullRedraw || Stale[static_cast<std::size_t>(y)] != 0;
      if (sameSize) {
        want = screen.Row(y);
      } else if (y < screen.Height) {
        mixed.assign(have, have + w);
        std::copy_n(screen.Row(y), std::min(w, screen.Width), mixed.begin());
        want = mixed.data();
      }
      int from = 0, to = w;
      if (!whole) {
        from = FirstDifference(want, have, w);
        if (from == w) continue;
        to = LastDifference(want, have, w) + 1;
      }
      EncodeRow(want, have, y, w, y == h - 1, whole, from, to, out);
      Stale[static_cast<std::size_t>(y)] = 0;
      RowEnds.push_back({y, out.size()});
    }
    StaleRows.clear();
  }
  FullRedraw = false;

  const bool onScreen = cursorX >= 0 && cursorY >= 0 && cursorX < w && cursorY < h;
  if (cursorVisible && onScreen) {
    MoveTo(cursorX, cursorY, shown.Row(cursorY), out);
    if (CursorOn != 1) out += Caps.Cnorm;
    CursorOn = 1;
  } else {
    if (CursorOn != 0) out += Caps.Civis;
    CursorOn = 0;
    // Hidden first, so that it is never seen on its way.
    if (onScreen) MoveTo(cursorX, cursorY, shown.Row(cursorY), out);
  }
}
