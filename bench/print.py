#!/usr/bin/env python3
"""How long `sorelt30 --print` takes, beside fortune(6), the classic program that
prints a text at login, and beside /bin/echo (what a start alone costs), started the
same way: no terminal, standard input from
/dev/null, standard output into a pipe that is read to its end. The goal is to stay
within 2x of fortune. Alternating runs; fortune is measured only where it is
installed (nothing is installed for it). Writes its figures on standard output as a
Markdown section. Not a test.

    python3 bench/print.py --build build [--runs 200]

The verse program is installed, from the build's distribution folder, on a drive C
of a temporary folder, so each run takes the next verse of the delivered file and
moves the rotation, as a user's run does.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True


def run_once(argv, env):
    t = time.perf_counter_ns()
    p = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
    ms = (time.perf_counter_ns() - t) / 1e6
    if p.returncode != 0 or not p.stdout:
        sys.exit("bench: %s failed (%d): %s" % (argv[0], p.returncode, p.stderr.decode(errors="replace")))
    return ms


def find_fortune():
    for path in (shutil.which("fortune"), "/usr/games/fortune"):
        if path and os.access(path, os.X_OK):
            return path
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=200)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    command = os.path.join(build, "tools", "sorelt30")
    dist = os.path.join(build, "dist")
    if not os.access(command, os.X_OK):
        sys.exit("bench: %s is not built" % command)

    with tempfile.TemporaryDirectory(prefix="sorelt30-print-bench-") as base:
        folder = os.path.join(base, "c", "SORELT30")
        os.makedirs(folder)
        shutil.copy(os.path.join(dist, "Sorelt30.ex_"), os.path.join(folder, "Sorelt30.exe"))
        for name in ("Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp"):
            shutil.copy(os.path.join(dist, name), os.path.join(folder, name))
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "HOME": base,
               "SORELT_DRIVES": "C=" + os.path.join(base, "c")}
        progs = [("sorelt30 --print", [command, "--print"])]
        fortune = find_fortune()
        if fortune:
            progs.append(("fortune", [fortune]))
        # The floor: a start that prints a line and does nothing else.
        progs.append(("echo (the start alone)", ["/bin/echo", "x"]))
        times = {name: [] for name, _ in progs}
        for argv in (p[1] for p in progs):
            run_once(argv, env)  # warm the caches once
        for _ in range(args.runs):
            for name, argv in progs:
                times[name].append(run_once(argv, env))

    print("## sorelt30 --print\n")
    print("%d runs each, alternating; no terminal, output into a pipe.\n" % args.runs)
    print("| Program | median ms | p10 ms | p90 ms |")
    print("|---|---|---|---|")
    medians = {}
    for name, values in times.items():
        values.sort()
        medians[name] = statistics.median(values)
        print("| %s | %.2f | %.2f | %.2f |" % (name, medians[name], values[len(values) // 10],
                                               values[len(values) * 9 // 10]))
    print()
    if fortune:
        ratio = medians["sorelt30 --print"] / medians["fortune"]
        print("Goal: within 2x of fortune: %.2fx, %s." % (ratio, "met" if ratio <= 2 else "NOT met"))
    else:
        print("Goal: within 2x of fortune: not measured, fortune is not installed "
              "(Debian package fortune-mod).")


if __name__ == "__main__":
    main()
