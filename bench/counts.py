"""Instruction counts (callgrind) and system calls (strace) of the programs under
test: from the start to the first complete frame, and of one tick of the clock while
idle. Counts are repeatable where the times of a busy machine are not. Used by
bench.py; needs valgrind (and strace for the system calls), else it is skipped.
"""

import os
import re
import shutil
import subprocess
import tempfile

import bench

# The help file of the help figures: this many contexts, all on one topic with this
# many cross references.
HELP_CONTEXTS = 65535
HELP_REFS = 1978


def have_valgrind():
    return all(shutil.which(t) for t in ("valgrind", "callgrind_control"))


def _wrapped(prog, prefix):
    """The same program started under `prefix` (a tool's command line)."""
    p = bench.Program(prog.name, prog.side, prog.argv, quit_key=prog.quit_key, expect=prog.expect,
                      prepare=prog.prepare, clock=prog.clock, sized=prog.sized)
    if prog.sized:
        p.argv = lambda w, c, r: prefix + prog.argv(w, c, r)
    else:
        p.argv = lambda w: prefix + prog.argv(w)
    return p


def _first_frame(s, expect, limit=30.0):
    """Waits, longer than a normal run does (valgrind starts slowly), for the first
    complete frame."""
    end = bench.now() + limit
    while s.mark() == 0 and bench.now() < end and s.exit_time is None:
        bench.Session.pump(0.05)
    if s.mark() == 0:
        return False
    return s.wait_frame(bench.now() - 0.001, 0, expect) is not None or s.mark() > 0


def _total(path):
    try:
        with open(path) as f:
            for line in f:
                m = re.match(r"(?:summary|totals):\s+(\d+)", line)
                if m:
                    return int(m.group(1))
    except OSError:
        pass
    return None


def _dump(pid, out, n):
    subprocess.run(["callgrind_control", "-d", str(pid)], capture_output=True, timeout=60)
    return _total(f"{out}.{n}")


def _wait(s, seconds):
    end = bench.now() + seconds
    while bench.now() < end:
        bench.Session.pump(end - bench.now())


def instructions(prog, cols, rows, env, idle_seconds=0.0, keys=(), resize=None):
    """Instructions from the start to the first frame; with idle_seconds, those of one
    tick of the clock (the instructions of the window over the ticks in it); with
    keys, those of each key's reaction (a list); with resize (columns, rows), those
    of the frame after the terminal takes that size. None where it could not be had."""
    work = tempfile.mkdtemp(prefix="sorelt-count-")
    out = os.path.join(work, "callgrind.out")
    p = _wrapped(prog, [shutil.which("valgrind"), "--tool=callgrind", "-q",
                        f"--callgrind-out-file={out}"])
    r = {}
    s = p.start(cols, rows, env)
    try:
        if not _first_frame(s, prog.expect):
            return {"error": "no first frame under valgrind"}
        n = 1
        r["frame"] = _dump(s.pid, out, n)
        if idle_seconds:
            # The window starts just after a tick and ends just after another.
            m = s.mark()
            _wait(s, idle_seconds)
            n += 1
            total = _dump(s.pid, out, n)
            times = [t for t, _ in s.chunks[m:]]
            ticks = (1 + sum(1 for a, b in zip(times, times[1:]) if b - a > bench.TICK_GAP)) if times else 0
            r["tick"] = total / ticks if total is not None and ticks else None
            r["ticks"] = ticks
        r["keys"] = []
        for k in keys:
            _wait(s, 0.3)
            n += 1
            _dump(s.pid, out, n)  # what came before the key
            m = s.mark()
            t = s.send(k)
            s.wait_frame(t, m)
            n += 1
            r["keys"].append(_dump(s.pid, out, n))
        if resize:
            _wait(s, 0.3)
            n += 1
            _dump(s.pid, out, n)
            m = s.mark()
            t = s.resize(*resize)
            s.wait_frame(t, m)
            n += 1
            r["resize"] = _dump(s.pid, out, n)
        s.send(prog.quit_key)
        s.wait_exit(bench.now(), 30.0)
    finally:
        s.reap()
        shutil.rmtree(s.work, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)
    return r


def syscalls(prog, cols, rows, env, idle_seconds=2.6):
    """System calls before the first write to the terminal, the writes to it before
    the program first waits for input with a timeout (the first frame's writes), and
    the system calls of one idle tick."""
    strace = shutil.which("strace")
    if not strace:
        return None
    work = tempfile.mkdtemp(prefix="sorelt-strace-")
    log = os.path.join(work, "strace.log")
    p = _wrapped(prog, [strace, "-o", log])
    s = p.start(cols, rows, env)
    try:
        if not _first_frame(s, prog.expect):
            return None
        if idle_seconds:
            _wait(s, idle_seconds)
        s.send(prog.quit_key)
        s.wait_exit(bench.now(), 10.0)
    finally:
        s.reap()
        shutil.rmtree(s.work, ignore_errors=True)
    with open(log) as f:
        calls = [line.strip() for line in f if re.match(r"\w+\(", line)]
    shutil.rmtree(work, ignore_errors=True)
    first = next((i for i, c in enumerate(calls) if c.startswith("write(1,")), None)
    if first is None:
        return None
    # The program waits for input: a poll or select with a timeout other than 0, or
    # a read of the terminal that blocks.
    waiting = re.compile(r"^(poll\(.*\], \d+, (?!0\))-?\d+\)|ppoll\(.*\], \d+, \{|pselect6\(|select\(|read\(0,)")
    wait = next((i for i in range(first, len(calls)) if waiting.match(calls[i])), len(calls))
    r = {"before": first, "writes": sum(1 for c in calls[first:wait] if c.startswith("write(1,"))}
    # Idle: from the first wait on, the calls up to each tick's write (quit excluded).
    ticks = [i for i in range(wait, len(calls)) if calls[i].startswith("write(1,")]
    if len(ticks) >= 3:
        # Between two ticks' writes: one whole tick.
        r["tick"] = (ticks[-2] - ticks[0]) / (len(ticks) - 2)
    return r


def help_file(path):
    """A help file of HELP_CONTEXTS contexts, all of them on one topic of HELP_REFS
    cross references (to context 0), written for the help figures."""
    def u(v, n):
        return int(v).to_bytes(n, "little")
    words, refs = [], []
    at = 0
    for i in range(HELP_REFS):
        w = f"ref{i:04d}"
        refs.append((at + 1, len(w)))
        words.append(w)
        at += len(w) + 1
    text = " ".join(words).encode()
    topic = u(10000, 2) + u(1, 2) + u(len(text), 2) + u(1, 1) + text + u(len(refs), 2)
    topic += b"".join(u(0, 2) + u(o, 2) + u(n, 1) for o, n in refs)
    head = 12
    index_at = head + len(topic)
    index = u(10001, 2) + u(HELP_CONTEXTS, 2) + u(head, 4) * HELP_CONTEXTS
    body = topic + index
    data = u(0x46484246, 4) + u(len(body) + 4, 4) + u(index_at, 4) + body
    with open(path, "wb") as f:
        f.write(data)


def help_program(prog, dist):
    """Sorelt30 with the help file of the help figures in place of the delivered one."""
    def prepare(work):
        folder = prog.prepare(work)
        help_file(os.path.join(folder, "Help.hlp"))
        return folder
    return bench.Program(prog.name + ", large help file", "ours", prog.argv, quit_key=prog.quit_key,
                         expect=prog.expect, prepare=prepare, clock=prog.clock)


def help_times(prog, env, runs):
    """Milliseconds from F1 to the help window's complete frame, each run."""
    times = []
    for _ in range(runs):
        s = prog.start(80, 25, env)
        try:
            if s.wait_frame(s.t0, 0, prog.expect) is None:
                continue
            bench.between_ticks(s, prog)
            m = s.mark()
            t = s.send(bench.F1)
            f = s.wait_frame(t, m, ["ref0000"])
            if f is not None:
                times.append(f[0] * 1e3)
            s.send(bench.ESC)
            bench.Session.pump(0.1)
            s.send(prog.quit_key)
            s.wait_exit(bench.now(), 5.0)
        finally:
            s.reap()
            shutil.rmtree(s.work, ignore_errors=True)
    return times


def measure(progs, sizes, env, dist, runs, log):
    """All the counts the report shows; {} without valgrind."""
    if not have_valgrind():
        log("bench: no valgrind, so no instruction counts")
        return {}
    res = {"instr": {}, "sys": {}, "help": {}}
    names = ("Sorelt30", "write-only limit", "floor, same screen", "dialog --msgbox", "whiptail --msgbox")
    for p in progs:
        if p.name not in names:
            continue
        for c, r in list(sizes) + ([(1000, 300)] if p.name == "Sorelt30" else []):
            log(f"instructions of {p.name} at {c} x {r}")
            res["instr"][(p.name, c, r)] = instructions(p, c, r, env, idle_seconds=3.2 if p.clock else 0.0)
        if p.name in ("Sorelt30", "write-only limit"):
            for c, r in sizes:
                res["sys"][(p.name, c, r)] = syscalls(p, c, r, env, idle_seconds=3.2 if p.clock else 0.0)
    ours = next((p for p in progs if p.name == "Sorelt30"), None)
    if ours is not None:
        big = help_program(ours, dist)
        log("help figures")
        keys = instructions(big, 80, 25, env, keys=[bench.F1, b"\x1b[B"]).get("keys") or [None, None]
        res["help"] = {"f1_instr": keys[0], "scroll_instr": keys[1] if len(keys) > 1 else None,
                       "f1_ms": bench.stats(help_times(big, env, runs))}
    return res


def main():
    """The counts of the verse program alone, for a quick look at one build."""
    import argparse
    ap = argparse.ArgumentParser(description="Instructions of Sorelt30 (callgrind): first frames, "
                                             "the idle tick, resizes and a help scroll.")
    ap.add_argument("--build", required=True)
    ap.add_argument("--exe", default=None, help="the program (default: the delivered Sorelt30.ex_)")
    args = ap.parse_args()
    if not have_valgrind():
        raise SystemExit("counts: valgrind is missing")
    dist = os.path.join(os.path.abspath(args.build), "dist")
    prog = next(p for p in bench.programs(os.path.abspath(args.build), dist) if p.name == "Sorelt30")
    if args.exe:
        exe = os.path.abspath(args.exe)

        def prepare(work):
            folder = prog_prepare(work)
            shutil.copy(exe, os.path.join(folder, "Sorelt30.exe"))
            return folder
        prog_prepare = prog.prepare
        prog.prepare = prepare
    env = bench.base_env()
    k = lambda v: "-" if v is None else f"{v / 1e3:,.1f} k"  # noqa: E731
    for c, r in ((80, 25), (200, 60)):
        v = instructions(prog, c, r, env)
        print(f"first frame {c} x {r}: {k(v.get('frame'))}")
    v = instructions(prog, 1000, 300, env, idle_seconds=3.2)
    print(f"first frame 1000 x 300: {k(v.get('frame'))}; idle tick {k(v.get('tick'))}")
    for to in ((200, 60), (1000, 300)):
        v = instructions(prog, 80, 25, env, resize=to)
        print(f"resize 80 x 25 to {to[0]} x {to[1]}: {k(v.get('resize'))}")
    keys = instructions(help_program(prog, dist), 80, 25, env, keys=[bench.F1, b"\x1b[B"]).get("keys") or []
    print(f"help F1 {k(keys[0] if keys else None)}; scroll of one line {k(keys[1] if len(keys) > 1 else None)}")


if __name__ == "__main__":
    import sys
    sys.dont_write_bytecode = True
    main()
