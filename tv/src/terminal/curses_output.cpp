// Frames for the real terminal, built from terminfo strings.
#include "curses_output.h"

#include <term.h>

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

}  // namespace

TFrameEncoder::TFrameEncoder(const TTermCaps& caps, TColorDepth depth, bool cursorHidden,
                             const TLocaleCharset* charset)
    : Caps(caps), Depth(depth), CursorOn(cursorHidden ? 0 : -1) {
  if (charset == nullptr || charset->Utf8) {
    for (int i = 0; i < 256; ++i) {
      const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(i));
      Glyphs[i] = Utf8(Caps.LinuxConsole ? LinuxConsoleGlyph(u) : u);
      Repeatable[i] = i >= 0x20 && i < 0x7F && Glyphs[i].size() == 1;
    }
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
    }
    Sgr0EndsAcs = Caps.Sgr0.find(Caps.Rmacs) != std::string::npos;
  }
  const bool ansi = !Caps.Setaf.empty();
  const int fgCount = Depth == TColorDepth::Sixteen ? 16 : 8;
  for (int i = 0; i < fgCount; ++i)
    Foreground[i] = ansi ? Param(Caps.Setaf, AnsiColor[i & 7] + (i & 8)) : Param(Caps.Setf, i);
  for (int i = 0; i < 8; ++i)
    Background[i] = !Caps.Setab.empty() ? Param(Caps.Setab, AnsiColor[i]) : Param(Caps.Setb, i);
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

TFrameEncoder::TLook TFrameEncoder::Look(TCell cell) const {
  const int attr = CellAttr(cell);
  const bool blink = (attr & 0x80) && !Caps.Blink.empty();
  if (Depth != TColorDepth::None) return {blink ? attr : attr & 0x7F, CellChar(cell)};
  // The monochrome adapter's way: 0x70 is reverse, foreground 1 underlined, black on
  // black hidden, the intensity bit bold.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (bg == 0 && (fg & 7) == 0) return {0, ' '};
  int key = 0;
  if (bg != 0 && (fg & 7) == 0) key |= LookReverse;
  else if ((fg & 7) == 1) key |= LookUnderline;
  if (fg & 8) key |= LookBold;
  if (blink) key |= LookBlink;
  return {key, CellChar(cell)};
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
      out += Foreground[key & fgMask];
      out += Background[(key >> 4) & 7];
      return;
    }
    if (bold && !(old & 8)) out += Caps.Bold;
    if ((key & 0x80) && !(old & 0x80)) out += Caps.Blink;
    if ((old & fgMask) != (key & fgMask)) out += Foreground[key & fgMask];
    if ((old & 0x70) != (key & 0x70)) out += Background[(key >> 4) & 7];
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

void TFrameEncoder::MoveTo(int x, int y, const TScreenBuffer& shown, std::string& out) {
  if (x == AtX && y == AtY) return;
  std::string best = Param(Caps.Cup, y, x);
  if (x == 0 && y == 0 && !Caps.Home.empty() && Caps.Home.size() < best.size()) best = Caps.Home;
  if (AtY >= 0 && y == AtY && x > AtX) {
    std::string s = Param(Caps.Cuf, x - AtX);
    if (!s.empty() && s.size() < best.size()) best = s;
    // Sending again what is already there is shorter still for a small gap in the
    // current attributes.
    if (CurrentKey >= 0) {
      std::string gap;
      bool ok = true;
      for (int i = AtX; i < x && ok; ++i) {
        TLook l = Look(shown.At(i, y));
        gap += Glyphs[l.Ch];
        ok = l.Key == CurrentKey && gap.size() < best.size() &&
             (!UseAcs || AcsOn == (Alternate[l.Ch] ? 1 : 0));
      }
      if (ok) best = gap;
    }
  }
  if (AtY >= 0 && x == 0 && !Caps.Cr.empty() && (y == AtY || (y == AtY + 1 && !Caps.Cud1.empty()))) {
    std::string s = Caps.Cr + (y == AtY ? std::string() : Caps.Cud1);
    if (s.size() < best.size()) best = s;
  }
  out += best;
  AtX = x;
  AtY = y;
}

void TFrameEncoder::Encode(const TScreenBuffer& screen, TScreenBuffer& shown, int cursorX, int cursorY,
                           bool cursorVisible, std::string& out) {
  const int w = shown.Width;
  const int h = shown.Height;
  auto target = [&](int x, int y) {
    return x < screen.Width && y < screen.Height ? screen.At(x, y) : shown.At(x, y);
  };
  // Without late wrapping, the bottom right cell scrolls the screen unless the margins
  // can be switched off for it.
  const bool scrollingCorner = Caps.AutoMargins && !Caps.LateWrap;
  const bool cornerWritable = !Caps.Rmam.empty() && !Caps.Smam.empty();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TCell c = target(x, y);
      if (!FullRedraw && c == shown.At(x, y)) continue;
      const bool corner = scrollingCorner && x == w - 1 && y == h - 1;
      if (corner && !cornerWritable) {
        shown.At(x, y) = c;
        continue;
      }
      const TLook l = Look(c);
      MoveTo(x, y, shown, out);
      SetLook(l.Key, out);
      SetAlternate(Alternate[l.Ch], out);
      const std::string& ch = Glyphs[l.Ch];
      int n = 1;
      if (!Caps.Rep.empty() && Repeatable[l.Ch]) {
        // A run of the same cell, up to the last one of it that needs sending.
        const int limit = scrollingCorner && y == h - 1 ? w - 1 : w;
        int last = x + 1;
        for (int e = x + 1; e < limit && target(e, y) == c; ++e)
          if (FullRedraw || shown.At(e, y) != c) last = e + 1;
        // Some emulators (libvterm) take a repeat that stops just before the last
        // column for one that filled it, and wrap at the next character.
        if (last == w - 1) --last;
        if (last - x > 1) {
          std::string r = Param(Caps.Rep, static_cast<uchar>(ch[0]), last - x);
          if (!r.empty() && r.size() < static_cast<std::size_t>(last - x)) {
            out += r;
            n = last - x;
          }
        }
      }
      if (n == 1) {
        if (corner) out += Caps.Rmam;
        out += ch;
        if (corner) out += Caps.Smam;
      }
      for (int k = 0; k < n; ++k) shown.At(x + k, y) = c;
      x += n - 1;
      AtX = x + 1;
      AtY = y;
      // After the last column the terminal waits to wrap: where it is depends on it.
      if (AtX >= w) AtX = AtY = -1;
    }
  FullRedraw = false;

  if (cursorVisible && cursorX >= 0 && cursorY >= 0 && cursorX < w && cursorY < h) {
    MoveTo(cursorX, cursorY, shown, out);
    if (CursorOn != 1) out += Caps.Cnorm;
    CursorOn = 1;
  } else {
    if (CursorOn != 0) out += Caps.Civis;
    CursorOn = 0;
  }
}
