"""The verse program's start as the system calls tell it: how many come before the
first write to the terminal, from an installation one, three and five folders deep,
and whether that write comes before the settings file's flush and rename. Counts,
not times: repeatable on a busy machine. Needs strace; not a test.

    python3 bench/commit.py BUILD_DIR
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

ALT_C = b"\x1bc"


def run_traced(exe, folder, dos_dir, drive, log):
    """Runs the program on a pseudo-terminal under strace until its verse is shown,
    then ends it with Alt+C."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(drive)
        os.environ.update({"TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "SORELT_DRIVES": "C=" + drive})
        os.execv(shutil.which("strace"), ["strace", "-f", "-o", log, exe, dos_dir])
    out, end, sent = b"", time.monotonic() + 20, False
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], 0.05)
        if r:
            try:
                data = os.read(fd, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        if not sent and b"ontinue" in out:
            time.sleep(0.3)
            os.write(fd, ALT_C)
            sent = True
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def measure(build, depth):
    dist = os.path.join(build, "dist")
    drive = tempfile.mkdtemp(prefix="sorelt-commit-")
    try:
        parts = [f"L{i}" for i in range(depth - 1)] + ["SORELT30"]
        folder = os.path.join(drive, *parts)
        os.makedirs(folder)
        for f in ("Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp"):
            shutil.copy(os.path.join(dist, f), folder)
        exe = os.path.join(folder, "Sorelt30.exe")
        shutil.copy(os.path.join(dist, "Sorelt30.ex_"), exe)
        log = os.path.join(drive, "trace")
        run_traced(exe, folder, "\\" + "\\".join(parts), drive, log)
        with open(log) as f:
            calls = [re.sub(r"^\d+ +", "", line) for line in f]
        calls = [c for c in calls if re.match(r"\w+\(", c)]
        first = next(i for i, c in enumerate(calls) if c.startswith("write(1,"))
        after = lambda pat: next((i for i, c in enumerate(calls) if re.match(pat, c)), None)
        flush, rename = after(r"fsync\("), after(r"rename\w*\(.*Sorelt30\.ini")
        return first, flush, rename
    finally:
        shutil.rmtree(drive, ignore_errors=True)


def main():
    if not shutil.which("strace"):
        sys.exit("bench: no strace")
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    print("| folder depth | system calls before the frame | frame before fsync | frame before rename |")
    print("|---|---|---|---|")
    for depth in (1, 3, 5):
        first, flush, rename = measure(build, depth)
        yes = lambda i: "yes" if i is None or first < i else "no"
        print(f"| {depth} | {first} | {yes(flush)} | {yes(rename)} |")


if __name__ == "__main__":
    main()
