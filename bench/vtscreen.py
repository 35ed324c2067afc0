"""A small xterm screen model: enough of the sequences that ncurses and slang send
for xterm-256color to tell what a user would see, and to spot clears of the screen.

Characters and colours (foreground, background, bold, reverse) are kept per cell;
the benchmark checks texts at rows.
"""

import re

# DEC special graphics, as selected by ESC ( 0.
_DEC = {
    "j": "\u2518", "k": "\u2510", "l": "\u250c", "m": "\u2514", "n": "\u253c",
    "q": "\u2500", "t": "\u251c", "u": "\u2524", "v": "\u2534", "w": "\u252c",
    "x": "\u2502", "a": "\u2592", "`": "\u25c6", "f": "\u00b0", "g": "\u00b1",
    "~": "\u00b7", "0": "\u2588", "h": "\u2591", "o": "\u23ba", "s": "\u23bd",
    ",": "<", "+": ">", ".": "v", "-": "^", "y": "\u2264", "z": "\u2265",
}


def args_all(body):
    return [int(p) if p.isdigit() else 0 for p in body.replace(":", ";").split(";")] if body else []


class Screen:
    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.grid = [[" "] * cols for _ in range(rows)]
        self.attrs = [[(None, None, 0)] * cols for _ in range(rows)]
        self.pen = (None, None, 0)   # foreground, background (None: default), flags
        self.x = self.y = 0
        self.wrap = False
        self.top, self.bottom = 0, rows - 1
        self.saved = (0, 0)
        self.g = ["B", "B"]
        self.shift = 0
        self.clears = 0          # erase-in-display sequences seen (whole or part)
        self._pending = b""
        self._last = " "

    # -- public ---------------------------------------------------------------
    def resize(self, cols, rows):
        grid = [[" "] * cols for _ in range(rows)]
        attrs = [[(None, None, 0)] * cols for _ in range(rows)]
        for y in range(min(rows, self.rows)):
            for x in range(min(cols, self.cols)):
                grid[y][x] = self.grid[y][x]
                attrs[y][x] = self.attrs[y][x]
        self.grid, self.attrs, self.cols, self.rows = grid, attrs, cols, rows
        self.top, self.bottom = 0, rows - 1
        self.x = min(self.x, cols - 1)
        self.y = min(self.y, rows - 1)
        self.wrap = False

    def feed(self, data):
        data = self._pending + data
        self._pending = b""
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                used = self._escape(data, i)
                if used == 0:
                    self._pending = data[i:]
                    return
                i += used
            elif b < 0x20 or b == 0x7F:
                self._control(b)
                i += 1
            elif b < 0x80:
                self._put(chr(b))
                i += 1
            else:
                length = 2 if b >> 5 == 6 else 3 if b >> 4 == 14 else 4 if b >> 3 == 30 else 1
                if i + length > n:
                    self._pending = data[i:]
                    return
                try:
                    ch = data[i:i + length].decode("utf-8")
                except UnicodeDecodeError:
                    ch, length = "?", 1
                self._put(ch)
                i += length

    def text(self, row):
        return "".join(self.grid[row])

    def all_text(self):
        return "\n".join(self.text(r) for r in range(self.rows))

    def cells(self):
        """Every cell as (character, foreground, background, flags), row by row."""
        return [list(zip(self.grid[r], self.attrs[r])) for r in range(self.rows)]

    # -- internals ------------------------------------------------------------
    def _put(self, ch):
        charset = self.g[self.shift]
        if charset == "0" and ch in _DEC:
            ch = _DEC[ch]
        if self.wrap:
            self.x = 0
            self._linefeed()
            self.wrap = False
        self.grid[self.y][self.x] = ch
        self.attrs[self.y][self.x] = self.pen
        self._last = ch
        if self.x == self.cols - 1:
            self.wrap = True
        else:
            self.x += 1

    def _linefeed(self):
        if self.y == self.bottom:
            self._scroll_up(1)
        elif self.y < self.rows - 1:
            self.y += 1

    def _scroll_up(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.grid[top]
            self.grid.insert(self.bottom, [" "] * self.cols)
            del self.attrs[top]
            self.attrs.insert(self.bottom, [self._blank()] * self.cols)

    def _scroll_down(self, n, top=None):
        top = self.top if top is None else top
        for _ in range(n):
            del self.grid[self.bottom]
            self.grid.insert(top, [" "] * self.cols)
            del self.attrs[self.bottom]
            self.attrs.insert(top, [self._blank()] * self.cols)

    def _blank(self):
        # Erased cells take the background of the pen (xterm's back colour erase).
        return (None, self.pen[1], 0)

    def _erase(self, row, a, b):
        self.grid[row][a:b] = [" "] * (b - a)
        self.attrs[row][a:b] = [self._blank()] * (b - a)

    def _sgr(self, args):
        fg, bg, flags = self.pen
        args = args or [0]
        i = 0
        while i < len(args):
            a = args[i]
            if a == 0:
                fg, bg, flags = None, None, 0
            elif a == 1:
                flags |= 1
            elif a == 22:
                flags &= ~1
            elif a == 7:
                flags |= 2
            elif a == 27:
                flags &= ~2
            elif a == 4:
                flags |= 4
            elif a == 24:
                flags &= ~4
            elif 30 <= a <= 37:
                fg = a - 30
            elif 90 <= a <= 97:
                fg = a - 90 + 8
            elif a == 39:
                fg = None
            elif 40 <= a <= 47:
                bg = a - 40
            elif 100 <= a <= 107:
                bg = a - 100 + 8
            elif a == 49:
                bg = None
            elif a in (38, 48) and i + 2 < len(args) and args[i + 1] == 5:
                if a == 38:
                    fg = args[i + 2]
                else:
                    bg = args[i + 2]
                i += 2
            i += 1
        self.pen = (fg, bg, flags)

    def _control(self, b):
        if b == 0x0D:
            self.x, self.wrap = 0, False
        elif b in (0x0A, 0x0B, 0x0C):
            self._linefeed()
            self.wrap = False
        elif b == 0x08:
            self.x, self.wrap = max(0, self.x - 1), False
        elif b == 0x09:
            self.x = min(self.cols - 1, (self.x // 8 + 1) * 8)
        elif b == 0x0E:
            self.shift = 1
        elif b == 0x0F:
            self.shift = 0

    _csi = re.compile(rb"\x1b\[([\x30-\x3f]*)([\x20-\x2f]*)([\x40-\x7e])")

    def _escape(self, data, i):
        if i + 1 >= len(data):
            return 0
        c = data[i + 1]
        if c == 0x5B:  # CSI
            m = self._csi.match(data, i)
            if not m:
                # incomplete, or malformed: wait for more unless clearly broken
                j = i + 2
                while j < len(data) and 0x20 <= data[j] <= 0x3F:
                    j += 1
                return 0 if j >= len(data) else j - i + 1
            self._do_csi(m.group(1).decode(), m.group(2).decode(), chr(m.group(3)[0]))
            return m.end() - i
        if c == 0x5D:  # OSC, ended by BEL or ST
            j = i + 2
            while j < len(data):
                if data[j] == 0x07:
                    return j - i + 1
                if data[j] == 0x1B and j + 1 < len(data) and data[j + 1] == 0x5C:
                    return j - i + 2
                j += 1
            return 0
        if c in (0x28, 0x29):  # designate G0 / G1
            if i + 2 >= len(data):
                return 0
            self.g[0 if c == 0x28 else 1] = chr(data[i + 2])
            return 3
        if c == 0x37:
            self.saved = (self.x, self.y)
        elif c == 0x38:
            self.x, self.y = self.saved
            self.wrap = False
        elif c == 0x4D:  # RI
            if self.y == self.top:
                self._scroll_down(1)
            elif self.y > 0:
                self.y -= 1
        elif c == 0x44:  # IND
            self._linefeed()
        elif c == 0x45:  # NEL
            self.x = 0
            self._linefeed()
        elif c == 0x63:  # RIS
            clears = self.clears
            self.__init__(self.cols, self.rows)
            self.clears = clears
            self.clears += 1
        return 2

    def _do_csi(self, params, inter, final):
        private = params.startswith(("?", ">", "<", "="))
        body = params.lstrip("?><=")
        args = [int(p) if p.isdigit() else 0 for p in body.split(";")] if body else []

        def arg(k, default=1):
            v = args[k] if k < len(args) else 0
            return v if v else default

        if private or inter:
            return  # modes, cursor style and the like change no characters
        if final == "m":
            self._sgr(args_all(body))
            return
        self.wrap = False
        if final in "Hf":
            self.y = min(self.rows - 1, arg(0) - 1)
            self.x = min(self.cols - 1, arg(1) - 1)
        elif final == "A":
            self.y = max(0, self.y - arg(0))
        elif final in "Be":
            self.y = min(self.rows - 1, self.y + arg(0))
        elif final in "Ca":
            self.x = min(self.cols - 1, self.x + arg(0))
        elif final == "D":
            self.x = max(0, self.x - arg(0))
        elif final == "E":
            self.x, self.y = 0, min(self.rows - 1, self.y + arg(0))
        elif final == "F":
            self.x, self.y = 0, max(0, self.y - arg(0))
        elif final in "G`":
            self.x = min(self.cols - 1, arg(0) - 1)
        elif final == "d":
            self.y = min(self.rows - 1, arg(0) - 1)
        elif final == "J":
            self.clears += 1
            mode = args[0] if args else 0
            rows = range(self.rows)
            if mode == 0:
                self._erase(self.y, self.x, self.cols)
                rows = range(self.y + 1, self.rows)
            elif mode == 1:
                self._erase(self.y, 0, self.x + 1)
                rows = range(0, self.y)
            for r in rows:
                self._erase(r, 0, self.cols)
        elif final == "K":
            mode = args[0] if args else 0
            if mode == 0:
                self._erase(self.y, self.x, self.cols)
            elif mode == 1:
                self._erase(self.y, 0, self.x + 1)
            else:
                self._erase(self.y, 0, self.cols)
        elif final == "X":
            n = min(arg(0), self.cols - self.x)
            self._erase(self.y, self.x, self.x + n)
        elif final == "b":
            for _ in range(arg(0)):
                self._put(self._last)
        elif final == "@":
            n = min(arg(0), self.cols - self.x)
            for grid, blank in ((self.grid, " "), (self.attrs, self._blank())):
                row = grid[self.y]
                row[self.x:] = ([blank] * n + row[self.x:])[: self.cols - self.x]
        elif final == "P":
            n = min(arg(0), self.cols - self.x)
            for grid, blank in ((self.grid, " "), (self.attrs, self._blank())):
                row = grid[self.y]
                row[self.x:] = row[self.x + n:] + [blank] * n
        elif final == "L":
            if self.top <= self.y <= self.bottom:
                self._scroll_down(arg(0), self.y)
        elif final == "M":
            if self.top <= self.y <= self.bottom:
                self._scroll_up(arg(0), self.y)
        elif final == "S":
            self._scroll_up(arg(0))
        elif final == "T":
            self._scroll_down(arg(0))
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(self.rows - 1, arg(1, self.rows) - 1)
            self.x = self.y = 0
        # m (colours), h/l (modes), t (window ops), n (reports) change no characters


def clear_sequences(data):
    """Erase-in-display sequences in a stretch of output: each one blanks part of the
    screen before it is painted again, which a user may see as a flash."""
    return len(re.findall(rb"\x1b\[[0-2]?J", data)) + data.count(b"\x1bc")
