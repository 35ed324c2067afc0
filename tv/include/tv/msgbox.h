#pragma once
// Message boxes: a dialog with a text and one to four buttons, run modally on the
// desktop; they return the command of the button that closed them.
#include <string_view>
#include "tv/event.h"
#include "tv/objects.h"

// Kind (the title), in the low two bits.
constexpr ushort mfWarning = 0x0000;
constexpr ushort mfError = 0x0001;
constexpr ushort mfInformation = 0x0002;
constexpr ushort mfConfirmation = 0x0003;
// Buttons, shown in this order.
constexpr ushort mfYesButton = 0x0100;
constexpr ushort mfNoButton = 0x0200;
constexpr ushort mfOKButton = 0x0400;
constexpr ushort mfCancelButton = 0x0800;
constexpr ushort mfYesNoCancel = mfYesButton | mfNoButton | mfCancelButton;
constexpr ushort mfOKCancel = mfOKButton | mfCancelButton;

// A 40 x 9 box centred on the desktop.
ushort MessageBox(std::string_view msg, ushort options);
// A box on r (desktop coordinates). cmCancel without a box when memory is low.
ushort MessageBoxRect(const TRect& r, std::string_view msg, ushort options);
