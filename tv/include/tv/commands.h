/*
 * Numbers the commands and broadcasts that events carry, and records which commands are enabled,
 * one bit for each number that can be disabled.
 */
#pragma once
// Command numbers of the library and command sets.
#include <bitset>
#include <cstdint>

#include "tv/basic_types.h"

constexpr ushort cmValid = 0;
constexpr ushort cmQuit = 1;
constexpr ushort cmError = 2;
constexpr ushort cmMenu = 3;
constexpr ushort cmClose = 4;
constexpr ushort cmZoom = 5;
constexpr ushort cmResize = 6;
constexpr ushort cmNext = 7;
constexpr ushort cmPrev = 8;
constexpr ushort cmHelp = 9;
constexpr ushort cmOK = 10;
constexpr ushort cmCancel = 11;
constexpr ushort cmYes = 12;
constexpr ushort cmNo = 13;
constexpr ushort cmDefault = 14;

// Broadcasts of the library.
constexpr ushort cmReceivedFocus = 50;
constexpr ushort cmReleasedFocus = 51;
constexpr ushort cmCommandSetChanged = 52;
constexpr ushort cmScrollBarChanged = 53;
constexpr ushort cmScrollBarClicked = 54;
constexpr ushort cmSelectWindowNum = 55;
constexpr ushort cmListItemSelected = 56;
constexpr ushort cmRecordHistory = 60;
constexpr ushort cmGrabDefault = 61;
constexpr ushort cmReleaseDefault = 62;

// Commands 0 to 255 can be disabled; higher ones are always enabled.
class TCommandSet {
 public:
  // A new set starts with all bits clear, so Has gives false for 0 to 255 until they are enabled.
  TCommandSet() = default;
  // The range test must come first, since bitset::test throws past the last bit: Has(300) is true
  // without reading Bits.
  bool Has(ushort cmd) const { return cmd > 255 || Bits.test(cmd); }
  void EnableCmd(ushort cmd) {
    if (cmd <= 255) Bits.set(cmd);
  }
  // Above 255 this does nothing: after DisableCmd(300), Has(300) is still true.
  void DisableCmd(ushort cmd) {
    if (cmd <= 255) Bits.reset(cmd);
  }
  void EnableAll() { Bits.set(); }
  friend bool operator==(const TCommandSet&, const TCommandSet&) = default;

 private:
  std::bitset<256> Bits;
};

// Help contexts.
constexpr ushort hcNoContext = 0;
constexpr ushort hcDragging = 1;
