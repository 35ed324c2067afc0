"""The screen a terminal shows after some output, for the reports of the login check
(scripts/check-login.py): the characters of each cell, without colours.

It understands what the shells, tmux and the programs send to an xterm-like terminal
(TERM=xterm-256color): cursor motion, erasing, inserting and deleting, scrolling
regions, insert mode, the repeat of a character, the alternate screen, and the line
drawing set. Other sequences are read and dropped, so that they never show as text.
"""
import codecs
import unicodedata

# The DEC line drawing set, as ESC ( 0 selects it.
LINE_DRAWING = dict(zip("`afgjklmnopqrstuvwxyz{|}~", "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))
# The private modes of the alternate screen; 1049 also saves and restores the cursor.
ALTERNATE_MODES = (47, 1047, 1049)


class Screen:
    def __init__(self, rows, cols):
        self.rows, self.cols = rows, cols
        self._decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self._reset()

    def _reset(self):
        self.grid = self._blank_grid()
        self._main = None  # the main screen while the alternate one shows
        self.y = self.x = 0
        self._wrap = False  # the last column was written: the next character wraps
        self._saved = (0, 0)
        self._top, self._bottom = 0, self.rows - 1
        self._insert = False
        self._graphics = False
        self._last = None  # the last character written, for REP
        self._state = "ground"
        self._sequence = ""

    def _blank_grid(self):
        return [[" "] * self.cols for _ in range(self.rows)]

    def feed(self, data):
        """Takes bytes the terminal received."""
        for ch in self._decoder.decode(data):
            self._take(ch)

    def text(self):
        """The screen's rows, trailing blanks removed."""
        return ["".join(row).rstrip() for row in self.grid]

    def report(self, indent="  "):
        """The screen as a report shows it: the rows down to the last that is not
        blank, between two rules, with the size and the cursor."""
        rows = self.text()
        while rows and not rows[-1]:
            rows.pop()
        rule = indent + "+" + "-" * self.cols + "+"
        head = "%sthe terminal's last screen (%d x %d, cursor at row %d, column %d):" % (
            indent, self.cols, self.rows, self.y + 1, self.x + 1)
        body = ["%s|%s|" % (indent, r.ljust(self.cols)) for r in rows]
        return "\n".join([head, rule] + body + [rule])

    # The parser: one character at a time, through the states of a sequence.

    def _take(self, ch):
        o = ord(ch)
        if ch in "\x18\x1a":  # CAN and SUB end any sequence
            self._state = "ground"
            return
        if self._state == "ground":
            if ch == "\x1b":
                self._state, self._sequence = "escape", ""
            elif o < 0x20 or 0x7F <= o < 0xA0:
                self._control(ch)
            else:
                self._print(ch)
        elif self._state == "escape":
            self._escape(ch)
        elif self._state == "csi":
            if 0x40 <= o <= 0x7E:
                self._state = "ground"
                self._csi(self._sequence, ch)
            elif o < 0x20 and ch != "\x1b":
                self._control(ch)
            elif ch == "\x1b":
                self._state, self._sequence = "escape", ""
            else:
                self._sequence += ch
        elif self._state == "string":  # OSC, DCS, APC, PM: up to BEL or ST
            if ch == "\x07":
                self._state = "ground"
            elif ch == "\x1b":
                self._state = "string-escape"
        elif self._state == "string-escape":
            self._state = "ground" if ch == "\\" else "string"
        elif self._state == "charset":
            if self._sequence == "(":
                self._graphics = ch == "0"
            self._state = "ground"
        elif self._state == "skip-one":
            self._state = "ground"

    def _control(self, ch):
        if ch == "\r":
            self.x, self._wrap = 0, False
        elif ch in "\n\x0b\x0c":
            self._index()
        elif ch == "\b":
            self.x, self._wrap = max(0, self.x - 1), False
        elif ch == "\t":
            self.x, self._wrap = min(self.cols - 1, (self.x // 8 + 1) * 8), False

    def _escape(self, ch):
        self._state = "ground"
        if ch == "[":
            self._state, self._sequence = "csi", ""
        elif ch in "]PX^_":
            self._state = "string"
        elif ch in "()*+":
            self._state, self._sequence = "charset", ch
        elif ch in "#% ":
            self._state = "skip-one"
        elif ch == "7":
            self._saved = (self.y, self.x)
        elif ch == "8":
            self.y, self.x = self._saved
            self._wrap = False
        elif ch == "D":
            self._index()
        elif ch == "E":
            self._index()
            self.x = 0
        elif ch == "M":
            if self.y == self._top:
                self._scroll_down(1)
            elif self.y > 0:
                self.y -= 1
            self._wrap = False
        elif ch == "c":
            self._reset()

    def _print(self, ch):
        if unicodedata.combining(ch):
            return
        if self._graphics:
            ch = LINE_DRAWING.get(ch, ch)
        if self._wrap:
            self._index()
            self.x, self._wrap = 0, False
        row = self.grid[self.y]
        if self._insert:
            row.insert(self.x, ch)
            row.pop()
        else:
            row[self.x] = ch
        self._last = ch
        if self.x == self.cols - 1:
            self._wrap = True
        else:
            self.x += 1

    def _index(self):
        if self.y == self._bottom:
            self._scroll_up(1)
        elif self.y < self.rows - 1:
            self.y += 1
        self._wrap = False

    def _scroll_up(self, n, top=None):
        top = self._top if top is None else top
        for _ in range(n):
            del self.grid[top]
            self.grid.insert(self._bottom, [" "] * self.cols)

    def _scroll_down(self, n, top=None):
        top = self._top if top is None else top
        for _ in range(n):
            del self.grid[self._bottom]
            self.grid.insert(top, [" "] * self.cols)

    def _csi(self, sequence, final):
        private = sequence[:1] in ("?", ">", "=", "<")
        body = sequence[1:] if private else sequence
        if any(c not in "0123456789;:" for c in body):
            return  # an intermediate byte: a sequence not drawn here
        params = [int(p.split(":")[0] or 0) if p.split(":")[0].isdigit() else 0 for p in body.split(";")]

        def arg(i=0, default=1):
            value = params[i] if i < len(params) else 0
            return value if value else default

        if private:
            if sequence[0] == "?" and final in "hl":
                for mode in params:
                    self._private_mode(mode, final == "h")
            return
        wrap = self._wrap
        self._wrap = False
        if final == "A":
            self.y = max(self._top if self.y >= self._top else 0, self.y - arg())
        elif final in "Be":
            self.y = min(self._bottom if self.y <= self._bottom else self.rows - 1, self.y + arg())
        elif final in "Ca":
            self.x = min(self.cols - 1, self.x + arg())
        elif final == "D":
            self.x = max(0, self.x - arg())
        elif final == "E":
            self.y, self.x = min(self.rows - 1, self.y + arg()), 0
        elif final == "F":
            self.y, self.x = max(0, self.y - arg()), 0
        elif final in "G`":
            self.x = min(self.cols - 1, arg() - 1)
        elif final in "Hf":
            self.y, self.x = min(self.rows - 1, arg(0) - 1), min(self.cols - 1, arg(1) - 1)
        elif final == "d":
            self.y = min(self.rows - 1, arg() - 1)
        elif final == "I":
            for _ in range(arg()):
                self.x = min(self.cols - 1, (self.x // 8 + 1) * 8)
        elif final == "Z":
            for _ in range(arg()):
                self.x = max(0, (self.x - 1) // 8 * 8)
        elif final == "J":
            self._erase_display(arg(0, 0))
        elif final == "K":
            self._erase_line(arg(0, 0))
        elif final == "X":
            row = self.grid[self.y]
            for i in range(self.x, min(self.cols, self.x + arg())):
                row[i] = " "
        elif final == "@":
            row = self.grid[self.y]
            for _ in range(min(arg(), self.cols - self.x)):
                row.insert(self.x, " ")
                row.pop()
        elif final == "P":
            row = self.grid[self.y]
            for _ in range(min(arg(), self.cols - self.x)):
                del row[self.x]
                row.append(" ")
        elif final in "LM":
            if self._top <= self.y <= self._bottom:
                n = min(arg(), self._bottom - self.y + 1)
                (self._scroll_down if final == "L" else self._scroll_up)(n, top=self.y)
                self.x = 0
        elif final == "S":
            self._scroll_up(min(arg(), self._bottom - self._top + 1))
        elif final == "T":
            self._scroll_down(min(arg(), self._bottom - self._top + 1))
        elif final == "b":
            self._wrap = wrap
            if self._last is not None:
                graphics, self._graphics = self._graphics, False
                for _ in range(arg()):
                    self._print(self._last)
                self._graphics = graphics
        elif final == "r":
            top, bottom = arg(0) - 1, min(self.rows, arg(1, self.rows)) - 1
            if top < bottom:
                self._top, self._bottom = top, bottom
                self.y = self.x = 0
        elif final in "hl" and 4 in params:
            self._insert = final == "h"
        elif final == "s":
            self._saved = (self.y, self.x)
        elif final == "u":
            self.y, self.x = self._saved
        else:
            self._wrap = wrap  # SGR and the rest leave the cursor as it was

    def _private_mode(self, mode, on):
        if mode == 1048 or (mode == 1049 and on):
            if on:
                self._saved = (self.y, self.x)
            else:
                self.y, self.x = self._saved
        if mode in ALTERNATE_MODES:
            if on and self._main is None:
                self._main, self.grid = self.grid, self._blank_grid()
            elif not on and self._main is not None:
                self.grid, self._main = self._main, None
            if mode == 1049 and not on:
                self.y, self.x = self._saved
            self._wrap = False

    def _erase_display(self, how):
        if how == 0:
            self._erase_line(0)
            for r in range(self.y + 1, self.rows):
                self.grid[r] = [" "] * self.cols
        elif how == 1:
            self._erase_line(1)
            for r in range(self.y):
                self.grid[r] = [" "] * self.cols
        elif how in (2, 3):
            self.grid = self._blank_grid()

    def _erase_line(self, how):
        row = self.grid[self.y]
        start, end = {0: (self.x, self.cols), 1: (0, self.x + 1)}.get(how, (0, self.cols))
        for i in range(start, end):
            row[i] = " "
