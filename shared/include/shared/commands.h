#pragma once
// Command numbers of the two programs.
#include "tv/commands.h"

constexpr ushort cmAbout = 100;
constexpr ushort cmColor = 102;
constexpr ushort cmWarranty = 103;
constexpr ushort cmInstall = 300;
