// The terminal input decoder on arbitrary bytes, fed in pieces of varying sizes with
// timeouts between some of them, as a slow or hostile terminal would send them, in
// each of its modes, with the Esc keys it gives used by a view or by none.
#include "fuzz_target.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tv/input_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInputDecoder d;
  d.AddKey("\x1b[11~", kbF1);
  // The first piece's header also picks the mode: an 8-bit character set (every
  // other upper byte a character), and a terminal without a mouse.
  if (size > 0 && (data[0] & 0x20)) {
    unsigned char typed[128] = {};
    for (int b = 0; b < 128; b += 2) typed[b] = static_cast<unsigned char>(0x80 + b);
    d.SetEightBitCharset(typed);
  }
  if (size > 0 && (data[0] & 0x40)) d.SetMouse(false);
  // And whether an Esc goes to no view, so that what follows may be its Alt key.
  const bool escUnused = size > 0 && (data[0] & 0x80);
  std::uint64_t now = 0;
  std::size_t i = 0;
  while (i < size) {
    // The first byte of each piece says how long it is and whether a pause follows.
    std::size_t len = (data[i] & 0x0F) + 1;
    bool pause = (data[i] & 0x10) != 0;
    ++i;
    if (len > size - i) len = size - i;
    d.Feed(std::string_view(reinterpret_cast<const char*>(data + i), len), now);
    i += len;
    now += 7;
    if (pause) {
      now += 30;
      d.Timeout(now);
    }
    TEvent e;
    bool esc = false;
    while (d.Next(e)) {
      if ((e.What & evMouse) && (e.Mouse.Where.x < 0 || e.Mouse.Where.y < 0)) __builtin_trap();
      esc = e.What == evKeyDown && e.KeyDown.KeyCode == kbEsc;
    }
    if (esc && escUnused) d.EscapeUnused();
  }
  d.Timeout(now + 100);
  TEvent e;
  while (d.Next(e)) {
  }
  if (d.Pending()) __builtin_trap();  // a timeout resolves whatever was held
  return 0;
}
