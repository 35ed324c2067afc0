#pragma once
// Events and PC key codes.
#include <cstdint>
#include "tv/basic_types.h"
#include "tv/objects.h"

// Event kinds (TEvent::What).
constexpr ushort evNothing = 0x0000;
constexpr ushort evMouseDown = 0x0001;
constexpr ushort evMouseUp = 0x0002;
constexpr ushort evMouseMove = 0x0004;
constexpr ushort evMouseAuto = 0x0008;
constexpr ushort evKeyDown = 0x0010;
constexpr ushort evCommand = 0x0100;
constexpr ushort evBroadcast = 0x0200;
// Internal to the library: the terminal changed its size (Where holds the new size).
constexpr ushort evResize = 0x4000;

constexpr ushort evMouse = 0x000F;
constexpr ushort evKeyboard = 0x0010;
constexpr ushort evMessage = 0xFF00;

// Mouse buttons.
constexpr uchar mbLeftButton = 0x01;
constexpr uchar mbRightButton = 0x02;
constexpr uchar mbMiddleButton = 0x04;

// Mouse event flags.
constexpr uchar meMouseMoved = 0x01;
constexpr uchar meDoubleClick = 0x02;

// Keyboard shift state (TEvent::KeyDown.ControlKeyState).
constexpr ushort kbRightShift = 0x0001;
constexpr ushort kbLeftShift = 0x0002;
constexpr ushort kbCtrlShift = 0x0004;
constexpr ushort kbAltShift = 0x0008;

struct TMouseEvent {
  TPoint Where;
  uchar EventFlags = 0;
  uchar Buttons = 0;
};

struct TKeyDownEvent {
  ushort KeyCode = 0;  // scan code in the high byte, character in the low byte
  ushort ControlKeyState = 0;
  uchar CharCode() const { return static_cast<uchar>(KeyCode & 0xFF); }
};

class TView;
struct TMessageEvent {
  ushort Command = 0;
  void* InfoPtr = nullptr;
};

struct TEvent {
  ushort What = evNothing;
  TMouseEvent Mouse;
  TKeyDownEvent KeyDown;
  TMessageEvent Message;
};

// PC key codes.
constexpr ushort kbNoKey = 0x0000;
constexpr ushort kbEsc = 0x011B;
constexpr ushort kbBack = 0x0E08;
constexpr ushort kbTab = 0x0F09;
constexpr ushort kbShiftTab = 0x0F00;
constexpr ushort kbEnter = 0x1C0D;
constexpr ushort kbSpace = 0x3920;
constexpr ushort kbF1 = 0x3B00;
constexpr ushort kbF2 = 0x3C00;
constexpr ushort kbF3 = 0x3D00;
constexpr ushort kbF4 = 0x3E00;
constexpr ushort kbF5 = 0x3F00;
constexpr ushort kbF6 = 0x4000;
constexpr ushort kbF7 = 0x4100;
constexpr ushort kbF8 = 0x4200;
constexpr ushort kbF9 = 0x4300;
constexpr ushort kbF10 = 0x4400;
constexpr ushort kbF11 = 0x8500;
constexpr ushort kbF12 = 0x8600;
constexpr ushort kbHome = 0x4700;
constexpr ushort kbUp = 0x4800;
constexpr ushort kbPgUp = 0x4900;
constexpr ushort kbLeft = 0x4B00;
constexpr ushort kbRight = 0x4D00;
constexpr ushort kbEnd = 0x4F00;
constexpr ushort kbDown = 0x5000;
constexpr ushort kbPgDn = 0x5100;
constexpr ushort kbIns = 0x5200;
constexpr ushort kbDel = 0x5300;
constexpr ushort kbCtrlLeft = 0x7300;
constexpr ushort kbCtrlRight = 0x7400;
constexpr ushort kbCtrlHome = 0x7700;
constexpr ushort kbCtrlEnd = 0x7500;
constexpr ushort kbCtrlPgUp = 0x8400;
constexpr ushort kbCtrlPgDn = 0x7600;
constexpr ushort kbShiftIns = 0x5200;
constexpr ushort kbShiftDel = 0x5300;

// Alt + letter: scan code of the letter, character 0.
constexpr ushort kbAltQ = 0x1000;
constexpr ushort kbAltW = 0x1100;
constexpr ushort kbAltE = 0x1200;
constexpr ushort kbAltR = 0x1300;
constexpr ushort kbAltT = 0x1400;
constexpr ushort kbAltY = 0x1500;
constexpr ushort kbAltU = 0x1600;
constexpr ushort kbAltI = 0x1700;
constexpr ushort kbAltO = 0x1800;
constexpr ushort kbAltP = 0x1900;
constexpr ushort kbAltA = 0x1E00;
constexpr ushort kbAltS = 0x1F00;
constexpr ushort kbAltD = 0x2000;
constexpr ushort kbAltF = 0x2100;
constexpr ushort kbAltG = 0x2200;
constexpr ushort kbAltH = 0x2300;
constexpr ushort kbAltJ = 0x2400;
constexpr ushort kbAltK = 0x2500;
constexpr ushort kbAltL = 0x2600;
constexpr ushort kbAltZ = 0x2C00;
constexpr ushort kbAltX = 0x2D00;
constexpr ushort kbAltC = 0x2E00;
constexpr ushort kbAltV = 0x2F00;
constexpr ushort kbAltB = 0x3000;
constexpr ushort kbAltN = 0x3100;
constexpr ushort kbAltM = 0x3200;
constexpr ushort kbAlt1 = 0x7800;
constexpr ushort kbAlt0 = 0x8100;

// Ctrl + letter: character 1 to 26 with the letter's scan code.
ushort CtrlKey(char letter);

// The PC key code of Alt plus a letter or digit (0 for other characters), and back.
ushort GetAltCode(char c);
char GetAltChar(ushort keyCode);
// The key code a PC keyboard gives for a plain character (scan code of its key, so
// that 'a' is 0x1E61 and Space is 0x3920); characters without a key get scan code 0.
ushort KeyCodeForChar(uchar c);
