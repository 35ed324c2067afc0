#pragma once
// The attributes the terminal driver (term_driver.cpp) paints, one pair of cells a
// press of 'p': pair k shows DriverPaint[k] on row 8 and DriverPaint[(k + 5) %
// DriverPaintSteps] on row 9. The driver and the test that reads its screen back
// (tv_curses_terminal_test.cpp) are two processes that must agree on them.
//
// In an order that turns bright, reverse, underline and hidden on and off.
inline constexpr unsigned char DriverPaint[] = {0x1E, 0x0F, 0x07, 0x70, 0x4E, 0x01,
                                                0x09, 0x00, 0x2A, 0x08, 0x7F, 0x17};
inline constexpr int DriverPaintSteps = sizeof DriverPaint;
