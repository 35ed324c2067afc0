// Frames for the real terminal, built from terminfo strings.
#include "curses_output.h"

#include <term.h>

#include "console_glyphs.h"
#include "dos/cp437.h"

namespace {

// PC colour order (blue before red) to ANSI order (red before blue).
constexpr int kAnsiColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Monochrome looks.
constexpr int kReverse = 1;
constexpr int kUnderline = 2;
constexpr int kBold = 4;
constexpr int kBlink = 8;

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

TFrameEncoder::TFrameEncoder(const TTermCaps& caps, TColorDepth depth, bool cursorHidden)
    : caps_(caps), depth_(depth), cursorOn_(cursorHidden ? 0 : -1) {
  for (int i = 0; i < 256; ++i) {
    const char32_t u = dos::Cp437ToUnicode(static_cast<unsigned char>(i));
    utf8_[i] = Utf8(caps_.LinuxConsole ? LinuxConsoleGlyph(u) : u);
  }
  const bool ansi = !caps_.Setaf.empty();
  const int fgCount = depth_ == TColorDepth::Sixteen ? 16 : 8;
  for (int i = 0; i < fgCount; ++i)
    fg_[i] = ansi ? Param(caps_.Setaf, kAnsiColor[i & 7] + (i & 8)) : Param(caps_.Setf, i);
  for (int i = 0; i < 8; ++i)
    bg_[i] = !caps_.Setab.empty() ? Param(caps_.Setab, kAnsiColor[i]) : Param(caps_.Setb, i);
}

void TFrameEncoder::Invalidate() {
  full_ = true;
  x_ = y_ = -1;
  key_ = -1;
}

TFrameEncoder::TLook TFrameEncoder::Look(TCell cell) const {
  const int attr = CellAttr(cell);
  const bool blink = (attr & 0x80) && !caps_.Blink.empty();
  if (depth_ != TColorDepth::None) return {blink ? attr : attr & 0x7F, CellChar(cell)};
  // The monochrome adapter's way: 0x70 is reverse, foreground 1 underlined, black on
  // black hidden, the intensity bit bold.
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  if (bg == 0 && (fg & 7) == 0) return {0, ' '};
  int key = 0;
  if (bg != 0 && (fg & 7) == 0)
    key |= kReverse;
  else if ((fg & 7) == 1)
    key |= kUnderline;
  if (fg & 8) key |= kBold;
  if (blink) key |= kBlink;
  return {key, CellChar(cell)};
}

void TFrameEncoder::SetLook(int key, std::string& out) {
  if (key == key_) return;
  const int old = key_;
  key_ = key;
  if (depth_ != TColorDepth::None) {
    // Only sgr0 turns blinking off, and with eight colours bold (bright) too; that
    // resets the colours as well.
    const bool eight = depth_ == TColorDepth::Eight;
    const int fgMask = eight ? 0x07 : 0x0F;
    const int onlyReset = eight ? 0x88 : 0x80;
    const bool bold = eight && (key & 8);
    if (old < 0 || (old & ~key & onlyReset) != 0) {
      out += caps_.Sgr0;
      if (bold) out += caps_.Bold;
      if (key & 0x80) out += caps_.Blink;
      out += fg_[key & fgMask];
      out += bg_[(key >> 4) & 7];
      return;
    }
    if (bold && !(old & 8)) out += caps_.Bold;
    if ((key & 0x80) && !(old & 0x80)) out += caps_.Blink;
    if ((old & fgMask) != (key & fgMask)) out += fg_[key & fgMask];
    if ((old & 0x70) != (key & 0x70)) out += bg_[(key >> 4) & 7];
    return;
  }
  // Without colours: every look that goes away needs sgr0.
  int add = key;
  if (old < 0 || (old & ~key) != 0)
    out += caps_.Sgr0;
  else
    add = key & ~old;
  if (add & kReverse) out += caps_.Rev;
  if (add & kUnderline) out += caps_.Smul;
  if (add & kBold) out += caps_.Bold;
  if (add & kBlink) out += caps_.Blink;
}

void TFrameEncoder::MoveTo(int x, int y, const TScreenBuffer& shown, std::string& out) {
  if (x == x_ && y == y_) return;
  std::string best = Param(caps_.Cup, y, x);
  if (x == 0 && y == 0 && !caps_.Home.empty() && caps_.Home.size() < best.size()) best = caps_.Home;
  if (y_ >= 0 && y == y_ && x > x_) {
    std::string s = Param(caps_.Cuf, x - x_);
    if (!s.empty() && s.size() < best.size()) best = s;
    // Sending again what is already there is shorter still for a small gap in the
    // current attributes.
    if (key_ >= 0) {
      std::string gap;
      bool ok = true;
      for (int i = x_; i < x && ok; ++i) {
        TLook l = Look(shown.At(i, y));
        gap += utf8_[l.Ch];
        ok = l.Key == key_ && gap.size() < best.size();
      }
      if (ok) best = gap;
    }
  }
  if (y_ >= 0 && x == 0 && !caps_.Cr.empty() && (y == y_ || (y == y_ + 1 && !caps_.Cud1.empty()))) {
    std::string s = caps_.Cr + (y == y_ ? std::string() : caps_.Cud1);
    if (s.size() < best.size()) best = s;
  }
  out += best;
  x_ = x;
  y_ = y;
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
  const bool scrollingCorner = caps_.AutoMargins && !caps_.LateWrap;
  const bool cornerWritable = !caps_.Rmam.empty() && !caps_.Smam.empty();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TCell c = target(x, y);
      if (!full_ && c == shown.At(x, y)) continue;
      const bool corner = scrollingCorner && x == w - 1 && y == h - 1;
      if (corner && !cornerWritable) {
        shown.At(x, y) = c;
        continue;
      }
      const TLook l = Look(c);
      MoveTo(x, y, shown, out);
      SetLook(l.Key, out);
      const std::string& ch = utf8_[l.Ch];
      int n = 1;
      if (!caps_.Rep.empty() && ch.size() == 1 && l.Ch >= 0x20 && l.Ch < 0x7F) {
        // A run of the same cell, up to the last one of it that needs sending.
        const int limit = scrollingCorner && y == h - 1 ? w - 1 : w;
        int last = x + 1;
        for (int e = x + 1; e < limit && target(e, y) == c; ++e)
          if (full_ || shown.At(e, y) != c) last = e + 1;
        // Some emulators (libvterm) take a repeat that stops just before the last
        // column for one that filled it, and wrap at the next character.
        if (last == w - 1) --last;
        if (last - x > 1) {
          std::string r = Param(caps_.Rep, l.Ch, last - x);
          if (!r.empty() && r.size() < static_cast<std::size_t>(last - x)) {
            out += r;
            n = last - x;
          }
        }
      }
      if (n == 1) {
        if (corner) out += caps_.Rmam;
        out += ch;
        if (corner) out += caps_.Smam;
      }
      for (int k = 0; k < n; ++k) shown.At(x + k, y) = c;
      x += n - 1;
      x_ = x + 1;
      y_ = y;
      // After the last column the terminal waits to wrap: where it is depends on it.
      if (x_ >= w) x_ = y_ = -1;
    }
  full_ = false;

  if (cursorVisible && cursorX >= 0 && cursorY >= 0 && cursorX < w && cursorY < h) {
    MoveTo(cursorX, cursorY, shown, out);
    if (cursorOn_ != 1) out += caps_.Cnorm;
    cursorOn_ = 1;
  } else {
    if (cursorOn_ != 0) out += caps_.Civis;
    cursorOn_ = 0;
  }
}
