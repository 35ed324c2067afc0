"""The start to the first complete frame and the quit to the exit at 80 x 25, of the
verse program beside dialog, whiptail, the bare ncursesw floors and the write-only
limit: on a quiet disk, and under I/O load, while a writer beside them flushes a
file of its own in a loop, as another program on a busy machine does. Not a test.

    python3 bench/io_load.py --build BUILD [--runs N]

Uses the programs and the runs of bench/bench.py (build bench_floor first).
"""

import argparse
import os
import sys
import tempfile
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bench  # noqa: E402

NAMES = ("Sorelt30", "floor", "floor, same screen", "dialog --msgbox", "whiptail --msgbox", "write-only limit")


class Writer:
    """Writes and flushes a file in a loop until stopped."""

    def __init__(self):
        self.stop = threading.Event()
        self.dir = tempfile.mkdtemp(prefix="sorelt-ioload-")
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        path = os.path.join(self.dir, "load")
        block = os.urandom(64 * 1024)
        with open(path, "wb") as f:
            while not self.stop.is_set():
                f.write(block)
                f.flush()
                os.fsync(f.fileno())
                if f.tell() > 16 * 1024 * 1024:
                    f.seek(0)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stop.set()
        self.thread.join()
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)


def measure(progs, env, runs):
    res = {p.name: {"frame": [], "quit": []} for p in progs}
    for i in range(runs + 1):
        for p in progs:
            r = bench.run_main(p, 80, 25, env)
            if i == 0 or r.get("frame_ms") is None:
                continue
            res[p.name]["frame"].append(r["frame_ms"])
            if r.get("quit_ms") is not None:
                res[p.name]["quit"].append(r["quit_ms"])
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", type=int, default=9)
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    env = bench.base_env()
    found = bench.programs(build, os.path.join(build, "dist"))
    bench.add_limit(found, [(80, 25)], env, build, lambda *a: print(*a, file=sys.stderr))
    progs = [p for p in found if p.name in NAMES]
    quiet = measure(progs, env, args.runs)
    with Writer():
        loaded = measure(progs, env, args.runs)
    print(f"Build {bench.build_type(build)}, {args.runs} runs, load average {bench.loadavg()}")
    print("| Program | first frame ms | quit to exit ms | first frame ms under I/O load |")
    print("|---|---|---|---|")
    for p in progs:
        q, lo = quiet[p.name], loaded[p.name]
        print(f"| {p.name} | {bench.fmt(bench.stats(q['frame']), 2)} | {bench.fmt(bench.stats(q['quit']), 2)} | "
              f"{bench.fmt(bench.stats(lo['frame']), 2)} |")


if __name__ == "__main__":
    main()
