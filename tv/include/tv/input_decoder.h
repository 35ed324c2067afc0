#pragma once
// Turns the bytes a terminal sends into key and mouse events. Pure: no terminal, no
// clock of its own (the caller passes the time), so it can be tested byte by byte.
//
// Use: Feed() what was read, then Next() until it returns false. When Pending() is
// true, the input ends in the middle of something that may go on (a lone ESC, half
// an escape sequence, half a UTF-8 character); if no byte follows within
// EscapeDelayMs, call Timeout(): what is held is then decoded as it stands (a lone ESC
// is the Esc key).
//
// On a terminal without a Meta key Alt is typed as Esc and then the letter, at the
// pace of a hand: when the Esc key that Next() gave last went to no view, say so with
// EscapeUnused(), and a letter that arrives within EscapePrefixMs of that Esc is read
// as Alt with the letter (or, with what follows it within the escape delay, as the key
// whose sequence the Esc began: a slow link's split F1).
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>
#include "tv/event.h"

class TInputDecoder {
 public:
  static constexpr int EscapeDelayMs = 25;
  static constexpr int DoubleClickMs = 400;
  static constexpr int EscapePrefixMs = 1000;

  TInputDecoder();

  // An extra key sequence (the terminal's own key strings); it wins over the
  // built-in table. Sequences that do not start with ESC are ignored.
  void AddKey(std::string_view sequence, ushort keyCode, ushort controlKeyState = 0);

  // An 8-bit character set (the locale's, when it is not UTF-8): `typed` holds the
  // CP437 code of each typed byte 0x80-0xFF, 0 for none (such a byte is dropped).
  // Without one, bytes 0x80 and above are UTF-8, or Alt sent as the eighth bit.
  void SetEightBitCharset(const unsigned char (&typed)[128]);
  // Mouse reports are decoded only where the terminal has a mouse (on by default);
  // otherwise they are escape sequences like any other.
  void SetMouse(bool on) { Mouse = on; }

  // nowMs is any monotonic millisecond clock; it dates mouse presses for double clicks.
  void Feed(std::string_view bytes, std::uint64_t nowMs);
  // No more bytes came within the escape delay.
  void Timeout(std::uint64_t nowMs);
  bool Pending() const { return !Input.empty(); }

  bool Next(TEvent& event);

  // The event Next() gave last, when it was a lone Esc, was used by no view. Nothing
  // else may have been fed or be waiting since.
  void EscapeUnused();

  // Mouse buttons held, as tracked across reports.
  uchar HeldButtons() const { return ButtonsDown; }

 private:
  struct TKeyEntry {
    std::string Sequence;
    ushort KeyCode;
    ushort ControlKeyState;
  };
  enum class TMatch { Done, NeedMore, Invalid };

  void Decode(bool final, std::uint64_t nowMs);
  TMatch DecodeEscape(bool final, std::uint64_t nowMs, std::size_t& used);
  TMatch DecodeCsi(std::uint64_t nowMs, std::size_t& used);
  TMatch DecodeSs3(std::size_t& used);
  TMatch DecodeUtf8(bool final, std::size_t& used);
  void DecodeByte(uchar b, bool alt);
  void PushKey(ushort keyCode, ushort controlKeyState);
  void PushMouse(int button, bool release, bool motion, int x, int y, bool legacy, std::uint64_t nowMs);

  std::string Input;
  std::deque<TEvent> Decoded;
  std::vector<TKeyEntry> ExtraKeys;
  bool EightBit = false;
  uchar Typed[128] = {};
  bool Mouse = true;
  uchar ButtonsDown = 0;
  std::uint64_t FedMs = 0;   // when the last bytes came
  bool EscapeGiven = false;  // the event Next() gave last is the Esc key
  bool PrefixArmed = false;  // a letter fed next may follow that Esc
  std::uint64_t PrefixFromMs = 0;
  bool Prefixed = false;  // the ESC that starts Input is that Esc's, put back
  bool HaveLastClick = false;
  std::uint64_t LastClickMs = 0;
  TPoint LastClickAt;
};
