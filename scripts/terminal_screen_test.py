#!/usr/bin/env python3
"""The screen of scripts/terminal_screen.py against what a terminal shows for the same
bytes, on a screen of 4 rows of 10 columns.

    python3 scripts/terminal_screen_test.py
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_screen import Screen  # noqa: E402

ESC = b"\x1b"
CSI = b"\x1b["

# Each case: what it shows, the bytes, the rows (the rows not given are blank) and
# the cursor as (row, column) from 0.
CASES = [
    ("lines", b"ab\r\ncd", ["ab", "cd"], (1, 2)),
    ("a full row wraps at the next character", b"0123456789X", ["0123456789", "X"], (1, 1)),
    ("a CR after a full row stays on it", b"0123456789\rZ", ["Z123456789"], (0, 1)),
    ("a line feed on the last row scrolls", b"1\r\n2\r\n3\r\n4\r\n5", ["2", "3", "4", "5"], (3, 1)),
    ("cursor position and erase of the screen", b"xxxx" + CSI + b"2J" + CSI + b"2;3Hy", ["", "  y"], (1, 3)),
    ("erase to the end of the row", b"abcdef" + CSI + b"1;3H" + CSI + b"K", ["ab"], (0, 2)),
    ("erase to the start of the row", b"abcdef" + CSI + b"1;3H" + CSI + b"1K", ["   def"], (0, 2)),
    ("erase below", b"ab\r\ncd\r\nef" + CSI + b"2;2H" + CSI + b"J", ["ab", "c"], (1, 1)),
    ("erase of characters", b"abcdef" + CSI + b"1;2H" + CSI + b"3X", ["a   ef"], (0, 1)),
    ("relative moves", b"a" + CSI + b"2C" + b"b" + CSI + b"B" + CSI + b"3Dc" + CSI + b"Ad", ["a db", " c"], (0, 3)),
    ("column and row", CSI + b"3Gx" + CSI + b"4dy", ["  x", "", "", "   y"], (3, 4)),
    ("the alternate screen and back, with the cursor",
     b"main" + CSI + b"?1049h" + CSI + b"Halt" + CSI + b"?1049l", ["main"], (0, 4)),
    ("the alternate screen starts blank", b"main" + CSI + b"?1049h" + CSI + b"2;1Halt", ["", "alt"], (1, 3)),
    ("line drawing", ESC + b"(0lqk" + ESC + b"(Bx", ["┌─┐x"], (0, 4)),
    ("line drawing repeated", ESC + b"(0q" + CSI + b"3b" + ESC + b"(B", ["────"], (0, 4)),
    ("repeat of the last character", b"a" + CSI + b"3b", ["aaaa"], (0, 4)),
    ("insert mode", b"abc" + CSI + b"1;1H" + CSI + b"4hX" + CSI + b"4lY", ["XYbc"], (0, 2)),
    ("the bottom right cell through insert mode",
     CSI + b"4;9Hz" + CSI + b"4;9H" + CSI + b"4hy" + CSI + b"4l", ["", "", "", "        yz"], (3, 9)),
    ("insert of blanks", b"abcd" + CSI + b"1;2H" + CSI + b"2@", ["a  bcd"], (0, 1)),
    ("delete of characters", b"abcd" + CSI + b"1;2H" + CSI + b"2P", ["ad"], (0, 1)),
    ("insert of a row in a scrolling region",
     b"1\r\n2\r\n3\r\n4" + CSI + b"2;3r" + CSI + b"2;1H" + CSI + b"L", ["1", "", "2", "4"], (1, 0)),
    ("delete of a row in a scrolling region",
     b"1\r\n2\r\n3\r\n4" + CSI + b"2;3r" + CSI + b"2;1H" + CSI + b"M", ["1", "3", "", "4"], (1, 0)),
    ("a line feed at the bottom of a scrolling region",
     b"1\r\n2\r\n3\r\n4" + CSI + b"1;2r" + CSI + b"2;1H\n", ["2", "", "3", "4"], (1, 0)),
    ("reverse index on the top row", b"1\r\n2" + CSI + b"H" + ESC + b"M", ["", "1", "2"], (0, 0)),
    ("saved and restored cursor", b"ab" + ESC + b"7" + CSI + b"3;3Hx" + ESC + b"8y", ["aby", "", "  x"], (0, 3)),
    ("colours and attributes show nothing", CSI + b"1;31;48;5;200mred" + CSI + b"m", ["red"], (0, 3)),
    ("a title is no text", ESC + b"]0;title\x07ok", ["ok"], (0, 2)),
    ("a device control string ends at ST", ESC + b"Pq#0;2" + ESC + b"\\ok", ["ok"], (0, 2)),
    ("modes and the keypad show nothing", CSI + b"?25l" + CSI + b"?1000h" + ESC + b"=" + CSI + b">4;1mok", ["ok"], (0, 2)),
    ("CAN ends a sequence", CSI + b"12\x18ok", ["ok"], (0, 2)),
    ("backspace and tab", b"ab\bc\td", ["ac      d"], (0, 9)),
    ("a reset", b"abc" + ESC + b"cx", ["x"], (0, 1)),
    ("UTF-8", "é─".encode(), ["é─"], (0, 2)),
]


class ScreenTest(unittest.TestCase):
    def test_cases(self):
        for name, data, rows, cursor in CASES:
            with self.subTest(name):
                screen = Screen(4, 10)
                screen.feed(data)
                self.assertEqual(screen.text(), rows + [""] * (4 - len(rows)))
                self.assertEqual((screen.y, screen.x), cursor)

    def test_a_character_cut_between_two_reads(self):
        screen = Screen(4, 10)
        for part in (b"\xe2\x94", b"\x80", CSI, b"2", b"Cx"):
            screen.feed(part)
        self.assertEqual(screen.text()[0], "─  x")

    def test_report(self):
        screen = Screen(3, 4)
        screen.feed(b"ab\r\n\r\n")
        self.assertEqual(screen.report(indent=""), "\n".join([
            "the terminal's last screen (4 x 3, cursor at row 3, column 1):",
            "+----+",
            "|ab  |",
            "+----+"]))


if __name__ == "__main__":
    unittest.main()
