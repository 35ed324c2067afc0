#!/usr/bin/env python3
"""Counts the instructions of one start of Sorelt30 up to its first frame, with
callgrind (valgrind), on a pseudo-terminal: counts are repeatable where times on a
busy machine are not. Prints the functions that cost the most, inclusive, and the
system calls made before the first frame (strace, when installed).

    python3 bench/profile.py --build build-bench [--size 80x25] [--exe PATH] [--top 30]

The callgrind file is kept (its name is printed) for callgrind_annotate.
"""

import argparse
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402


def run(prefix, cols, rows, exe, dist, on_frame):
    """Starts the verse program in a fresh folder under `prefix` (a tool's command
    line), calls on_frame(pid) once the first frame is out, then quits it."""
    work = tempfile.mkdtemp(prefix="sorelt-profile-")
    folder = os.path.join(work, "SORELT30")
    os.makedirs(folder)
    for f in ("Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp"):
        shutil.copy(os.path.join(dist, f), folder)
    shutil.copy(exe, os.path.join(folder, "Sorelt30.exe"))
    env = bench.base_env()
    env["HOME"] = work
    env["XDG_DATA_HOME"] = os.path.join(work, "xdg")
    prog = bench.Program("Sorelt30", "ours",
                         lambda w: prefix + [os.path.join(folder, "Sorelt30.exe"), folder],
                         quit_key=bench.ALT_C, prepare=lambda w: folder, expect=["Holy Verse"])
    s = prog.start(cols, rows, env)
    try:
        if s.wait_frame(s.t0, 0, prog.expect) is None:
            sys.exit("profile: no first frame")
        on_frame(s.pid)
        s.send(prog.quit_key)
        s.wait_exit(bench.now(), 30.0)
    finally:
        s.reap()
        shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--size", default="80x25")
    ap.add_argument("--exe", default=None, help="the program (default: the delivered Sorelt30.ex_)")
    ap.add_argument("--top", type=int, default=30)
    args = ap.parse_args()
    cols, rows = (int(v) for v in args.size.split("x"))
    build = os.path.abspath(args.build)
    dist = os.path.join(build, "dist")
    exe = os.path.abspath(args.exe or os.path.join(dist, "Sorelt30.ex_"))
    for tool in ("valgrind", "callgrind_control", "callgrind_annotate"):
        if not shutil.which(tool):
            sys.exit(f"profile: {tool} is missing (Debian package valgrind)")

    out = os.path.join(tempfile.gettempdir(), f"sorelt30-{cols}x{rows}.callgrind")
    for old in (out, out + ".1"):
        if os.path.exists(old):
            os.unlink(old)
    # A dump at the first frame holds the counts from the start up to it.
    dump = lambda pid: subprocess.run(["callgrind_control", "-d", "first-frame", str(pid)],
                                      capture_output=True, timeout=30)
    run([shutil.which("valgrind"), "--tool=callgrind", f"--callgrind-out-file={out}"], cols, rows, exe, dist, dump)
    first = out + ".1"
    if not os.path.exists(first):
        sys.exit("profile: callgrind wrote no dump at the first frame")
    report = subprocess.run(["callgrind_annotate", "--inclusive=yes", first],
                            capture_output=True, text=True).stdout
    total = re.search(r"([\d,]+) \(100\.0%\)\s+PROGRAM TOTALS", report)
    print(f"Sorelt30 at {cols} x {rows}: {total.group(1) if total else '?'} instructions up to the first frame")
    print(f"(callgrind file: {first})\n")
    lines = [l for l in report.splitlines() if re.match(r"\s*[\d,]+ \(\s*[\d.]+%\)\s+\S", l)]
    for l in lines[:args.top]:
        l = re.sub(r" \[[^\]]*\]$", "", l)
        print(re.sub(r"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
                     "std::string", l)[:160])

    strace = shutil.which("strace")
    if strace:
        log = out + ".strace"
        run([strace, "-T", "-o", log], cols, rows, exe, dist, lambda pid: None)
        calls, before = {}, True
        slow = []
        with open(log) as f:
            for line in f:
                m = re.match(r"(\w+)\((.*)<([\d.]+)>$", line.strip())
                if not m or not before:
                    continue
                name, rest, secs = m.group(1), m.group(2), float(m.group(3))
                calls[name] = calls.get(name, 0) + 1
                if secs >= 0.0001:
                    slow.append(f"{secs * 1e3:.3f} ms  {name}({rest[:70]}")
                written = re.search(r"= (\d+) $", rest)
                if name == "write" and rest.startswith("1,") and written and int(written.group(1)) >= 500:
                    before = False  # the frame: the first big write to the terminal
        os.unlink(log)
        print("\nSystem calls up to the frame's write:",
              ", ".join(f"{n} {c}" for n, c in sorted(calls.items(), key=lambda kv: -kv[1])))
        print("Those of 0.1 ms or more (under strace):")
        for s in slow:
            print("  " + s)


if __name__ == "__main__":
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    main()
