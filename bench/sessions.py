#!/usr/bin/env python3
"""Records what the two programs show and send in a fixed set of sessions, so that two
builds can be compared: a change that is meant to leave behaviour alone (a move of
files, a rename, a new warning flag) must leave every record the same.

    python3 bench/sessions.py --dist BUILD/dist --out DIR
    diff -r DIR-before DIR-after

For each session, DIR/NAME holds, step by step, the screen as text with its colours
(one line a row, then the attributes of each row as runs), and for the first frame
the bytes as sent. The clock (HH:MM:SS) is masked in both. A step waits until the
output has been quiet for a while, so the records do not depend on timing.
"""

import argparse
import hashlib
import os
import re
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

ESC, ENTER = b"\x1b", b"\r"
ALT = lambda c: b"\x1b" + c.encode()  # noqa: E731
F1, F10 = b"\x1bOP", b"\x1b[21~"
RIGHT, DOWN, TAB = b"\x1b[C", b"\x1b[B", b"\t"
CLOCK = re.compile(rb"\d\d:\d\d:\d\d")
CLOCK_TEXT = re.compile(r"\d\d:\d\d:\d\d")

VERSE_FILES = ("Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp")

# (name, program, cols, rows, steps); a step is keys, or ("resize", cols, rows).
SESSIONS = [
    ("verse-80x25", "verse", 80, 25,
     [F1, ESC, F10, RIGHT, DOWN, ESC, ESC, ALT("u"), ENTER, TAB, DOWN, TAB, DOWN, ESC,
      ALT("i"), ENTER, ENTER, ALT("i"), DOWN, ENTER, ENTER, ("resize", 120, 40), F1,
      ("resize", 40, 12), ESC, ("resize", 80, 25), ALT("c")]),
    ("verse-200x60", "verse", 200, 60, [F1, DOWN, DOWN, ENTER, ESC, ALT("c")]),
    ("verse-mono-80x25", "verse-mono", 80, 25, [F1, ESC, ALT("u"), ENTER, ESC, ALT("c")]),
    ("setup-80x25", "setup", 80, 25,
     [ESC, ALT("h"), ENTER, ENTER, ALT("h"), DOWN, ENTER, ENTER, ALT("i"), TAB, TAB, ESC,
      ALT("i"), ENTER, b"a", ENTER, ENTER, ALT("x")]),
    ("setup-200x60", "setup", 200, 60, [ESC, ALT("i"), ESC, ("resize", 100, 30), ALT("x")]),
]


def prepare(kind, work, dist):
    drive = os.path.join(work, "drive_c")
    os.makedirs(drive)
    if kind.startswith("verse"):
        folder = os.path.join(drive, "SORELT30")
        os.makedirs(folder)
        for f in VERSE_FILES:
            shutil.copy(os.path.join(dist, f), folder)
        shutil.copy(os.path.join(dist, "Sorelt30.ex_"), os.path.join(folder, "Sorelt30.exe"))
        return [os.path.join(folder, "Sorelt30.exe"), "\\SORELT30"], folder, drive
    src = os.path.join(work, "src")
    shutil.copytree(dist, src)
    return [os.path.join(src, "setup")], src, drive


def screen_record(screen):
    lines = []
    for r in range(screen.rows):
        lines.append(CLOCK_TEXT.sub("HH:MM:SS", screen.text(r)))
    for r in range(screen.rows):
        runs, prev, count = [], None, 0
        for a in screen.attrs[r]:
            if a == prev:
                count += 1
                continue
            if prev is not None:
                runs.append(f"{count}x{prev}")
            prev, count = a, 1
        runs.append(f"{count}x{prev}")
        lines.append(f"{r}: " + " ".join(runs))
    return "\n".join(lines) + "\n"


def settle(s, mark):
    """Waits for output to start (up to 2 s) and then to be quiet for 0.3 s."""
    end = bench.now() + 2.0
    while s.mark() == mark and bench.now() < end and s.exit_time is None:
        bench.Session.pump(0.02)
    while True:
        last = s.chunks[-1][0] if s.chunks else s.t0
        if bench.now() - last >= 0.3 or s.fd is None:
            return
        bench.Session.pump(0.05)


def run(name, kind, cols, rows, steps, dist, out):
    work = tempfile.mkdtemp(prefix="sorelt-sessions-")
    try:
        argv, cwd, drive = prepare(kind, work, dist)
        env = bench.base_env()
        env["HOME"] = work
        env["XDG_DATA_HOME"] = os.path.join(work, "xdg")
        env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        env["SORELT_DRIVES"] = f"C={drive}"
        if kind.endswith("mono"):
            env["NO_COLOR"] = "1"
        # Keys go in early in a second, so that no tick falls into a step's frame.
        s = bench.Session(argv, env, cwd, cols, rows)
        rec = []
        settle(s, 0)
        rec.append("== start\n" + screen_record(s.screen))
        first = CLOCK.sub(b"HH:MM:SS", s.output_since(0))
        for i, step in enumerate(steps):
            if s.fd is None or s.exit_time is not None:
                rec.append(f"== {i} the program had ended\n")
                break
            mark = s.mark()
            if isinstance(step, tuple):
                s.resize(step[1], step[2])
                label = f"resize {step[1]}x{step[2]}"
            else:
                s.send(step)
                label = repr(step)
            settle(s, mark)
            rec.append(f"== {i} {label}\n" + screen_record(s.screen))
        s.wait_exit(bench.now(), 5.0)
        s.reap()
        status = os.waitstatus_to_exitcode(s.status) if s.status is not None else None
        rec.append(f"== exit {status}\n")
        files = []
        for root, _, names in os.walk(drive):
            for n in sorted(names):
                p = os.path.join(root, n)
                with open(p, "rb") as f:
                    data = f.read()
                rel = os.path.relpath(p, drive)
                # A program's bytes differ between builds by nature; its name is kept.
                if n.lower().endswith(".exe"):
                    files.append(f"{rel} (program)")
                else:
                    files.append(f"{rel} {len(data)} {hash_bytes(data)}")
        rec.append("== files\n" + "\n".join(sorted(files)) + "\n")
        with open(os.path.join(out, name), "w") as f:
            f.write("".join(rec))
        with open(os.path.join(out, name + ".first-frame"), "wb") as f:
            f.write(first)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def hash_bytes(data):
    return hashlib.sha256(data).hexdigest()[:16]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--dist", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for name, kind, cols, rows, steps in SESSIONS:
        frac = time.time() % 1.0
        if frac > 0.3:
            time.sleep(1.02 - frac)
        run(name, kind, cols, rows, steps, os.path.abspath(a.dist), a.out)
        print("recorded", name)


if __name__ == "__main__":
    main()
