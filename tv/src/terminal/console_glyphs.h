#pragma once
// The Linux console shows only what its loaded font has, and the fonts Debian sets up
// (console-setup's Lat15 and Uni2 sets, 8x16) lack some of the PC's pictures: the
// console shows a question mark or a diamond for them. There the nearest character
// those fonts do have is sent instead.

// `u` itself when the console fonts have it, otherwise its stand-in.
char32_t LinuxConsoleGlyph(char32_t u);
