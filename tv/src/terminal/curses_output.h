#pragma once
// The real terminal's output, as bytes: what turns the cells the terminal shows into
// the next frame. Only the cells that changed are sent, with the shortest move and only
// the attribute changes needed, the attributes carried over from frame to frame. No
// terminal and no I/O here, so that it can be checked byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "locale_charset.h"
#include "tv/terminal.h"

enum class TColorDepth { None, Eight, Sixteen };

// Terminfo strings with their padding removed; empty when the terminal lacks one.
struct TTermCaps {
  std::string Cup, Home, Cuf, Cr, Cud1, Rep;
  std::string Setaf, Setab;  // colours in ANSI order (red before blue)
  std::string Setf, Setb;    // the older ones, in PC order; used only without setaf
  std::string Sgr0, Bold, Rev, Smul;
  std::string Blink;  // for attribute bit 7; without it the bit is dropped
  std::string Civis, Cnorm;
  std::string Smam, Rmam;
  // Inserting a character, to draw the bottom right cell where writing it would
  // scroll: ich (n blanks), ich1 (one), or insert mode (smir, rmir).
  std::string Ich, Ich1, Smir, Rmir;
  // The alternate character set, for lines and blocks outside UTF-8: acsc's pairs
  // (VT100 code, the terminal's character) and the strings that switch it.
  std::string Acsc, Smacs, Rmacs;
  bool AutoMargins = false;   // am: writing the last column wraps
  bool LateWrap = false;      // xenl: ... but only with the next character
  bool LinuxConsole = false;  // the characters its fonts lack get stand-ins
};

// The bottom right cell is pushed over in insert mode (smir, rmir): a frame cut off
// between the two leaves the terminal inserting until rmir comes.
bool PushesInInsertMode(const TTermCaps& caps);

// A terminfo string with parameters, prepared once. The forms terminals commonly
// have (xterm's and the ANSI ones: numbers in decimal, literal text between them) are
// filled in directly; any other form goes through tiparm at each use. Either way the
// bytes are those tiparm gives.
class TParamString {
 public:
  TParamString() = default;
  explicit TParamString(std::string cap);
  bool Empty() const { return Cap.empty(); }
  // Whether the string has one of the forms filled in without tiparm.
  bool Direct() const { return Form != TForm::General; }
  void Append(std::string& out, int a, int b = 0) const;
  // How many bytes Append would add.
  std::size_t Length(int a, int b = 0) const;
  std::string Of(int a, int b = 0) const {
    std::string s;
    Append(s, a, b);
    return s;
  }

 private:
  enum class TForm {
    General,
    One,    // text, p1, text
    Two,    // text, p1 + 1, text, p2 + 1, text (%i)
    Rep,    // text, p1 as a character, text, p2 - 1, text
    Color,  // text, then p1 below 8, below 16 (less 8) or as it is, each after its text
  };
  std::string Cap;
  TForm Form = TForm::General;
  std::string Part[5];
};

class TFrameEncoder {
 public:
  // `cursorHidden`: the caller has just hidden the cursor (otherwise its state is
  // unknown and the first frame sets it). `charset`: the locale's; none is UTF-8.
  TFrameEncoder(const TTermCaps& caps, TColorDepth depth, bool cursorHidden,
                const TLocaleCharset* charset = nullptr);

  // Whether some character goes out in the alternate character set.
  bool UsesAlternateSet() const { return UseAcs; }

  // The terminal's cells, the cursor position and the attributes are unknown (a
  // resize, say): the next frame draws every cell and starts with sgr0.
  void Invalidate();

  // Appends to `out` the bytes that show `screen` (clipped to `shown`, which has the
  // terminal's size) and the cursor, moved to its place even when hidden unless that
  // is off the screen; `shown` is then what the terminal shows. Cells of the terminal
  // outside `screen` keep what `shown` has.
  void Encode(const TScreenBuffer& screen, TScreenBuffer& shown, int cursorX, int cursorY, bool cursorVisible,
              std::string& out);

  // Only the first `sent` bytes of `out` as the last Encode left it went out (a write
  // that failed, or one cut short). The rows whose bytes did not all go out are drawn
  // whole by the next frame, whatever `shown` says; the cursor and the attributes are
  // unknown, and the next frame first cancels a sequence cut off in the middle.
  void Undelivered(std::size_t sent);

 private:
  struct TLook {
    int Key;   // what the attribute looks like at this depth
    uchar Ch;  // the character to send (hidden cells are blanks)
  };
  TLook Look(TCell cell);
  // An attribute's look (Key) and whether it hides its character.
  int KeyOfAttr(int attr, bool& hidden) const;
  // A colour's string, made when it is first sent (a frame uses a few of them).
  const std::string& ForegroundOf(int color);
  const std::string& BackgroundOf(int color);
  void ReadColorCaps();
  bool ColorCapsRead = false;
  TParamString SetForeground, SetBackground;
  unsigned ForegroundMade = 0, BackgroundMade = 0;  // a bit a colour
  // The character, its bytes made.
  uchar Ready(uchar ch) {
    if (!Made[ch]) MakeGlyph(ch);
    return ch;
  }
  void MakeGlyph(uchar ch);
  void KeepShort(int i);
  // Cells before `from` and from `to` on are the same in both (all of them matter
  // when `whole`).
  void EncodeRow(const TCell* want, TCell* have, int y, int w, bool lastRow, bool whole, int from, int to,
                 std::string& out);
  void PushCorner(const TCell* want, TCell* have, int y, int w, std::string& out);
  void MoveTo(int x, int y, const TCell* shownRow, std::string& out);
  void SetLook(int key, std::string& out);
  void SetAlternate(bool on, std::string& out);
  void AfterSgr0();

  TTermCaps Caps;
  TColorDepth Depth;
  std::string Glyphs[256];
  bool Made[256] = {};        // Glyphs, Repeatable and Short hold the character's
  bool Alternate[256] = {};   // sent in the alternate character set
  bool Repeatable[256] = {};  // one plain ASCII byte, which rep can repeat
  bool UseAcs = false;
  bool Sgr0EndsAcs = false;  // sgr0 holds rmacs
  TParamString Cup, Cuf, Rep, Ich;
  bool CanInsert = false;  // ich, ich1 or insert mode
  // The look of each attribute, whether it hides its character, and each glyph's
  // bytes when they are few (Size 0 otherwise), for the cells sent in a row.
  int KeyOf[256] = {};
  bool Hidden[256] = {};
  struct TGlyphBytes {
    char Bytes[7] = {};
    uchar Size = 0;
  };
  TGlyphBytes Short[256];
  int RepMin = 0;  // the shortest run worth trying a repeat for; 0: none
  std::string Foreground[16];
  std::string Background[8];
  bool FullRedraw = true;
  // Rows of a frame that did not all go out, drawn whole by the next one: a flag a
  // row, and the rows flagged.
  std::vector<std::uint8_t> Stale;
  std::vector<int> StaleRows;
  // The rows a frame looks at, in order (scratch).
  std::vector<int> Rows;
  // Where each row of the last frame ends in its bytes.
  struct TRowEnd {
    int Y;
    std::size_t End;
  };
  std::vector<TRowEnd> RowEnds;
  bool Cut = false;  // the last frame stopped somewhere in its bytes
  // Where the last frame's insert mode starts and ends in its bytes (both 0: none), and
  // whether the cut left the terminal inserting.
  std::size_t InsertFrom = 0, InsertTo = 0;
  bool InsertLeftOn = false;
  // Where the CAN and rmir that open a frame after a cut end in its bytes (0: none).
  std::size_t OpenedTo = 0;
  bool OpenedInsert = false;
  int AtX = -1;  // where the terminal's cursor is; -1: unknown
  int AtY = -1;
  int CurrentKey = -1;  // the attributes set; -1: unknown
  int CursorOn = -1;    // whether the cursor shows; -1: unknown
  int AcsOn = -1;       // whether the alternate character set is on; -1: unknown
};
