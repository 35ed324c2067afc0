#!/usr/bin/env python3
"""Runs full-screen programs on a pseudo-terminal and measures what a user and the
machine pay: time to the first complete frame, its bytes, reaction to keys, peak
memory, CPU, and the cost of waiting (CPU, wake-ups, bytes of the clock).

Ours and the peers run alternately in the same run, on the same kind of terminal
(TERM=xterm-256color, 80 x 25 and 200 x 60). Standard library only.

    python3 bench/bench.py --build build-bench [--runs 7] [--idle-rounds 3]
"""

import argparse
import datetime
import fcntl
import os
import platform
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vtscreen  # noqa: E402
import counts  # noqa: E402

QUIET = 0.050          # a frame is complete when the output has been quiet this long
FIRST_BYTE_WAIT = 3.0  # longest wait for a reaction to start (an escape delay is 1 s)
STEP_LIMIT = 8.0
TICK_GAP = 0.3         # output bursts further apart than this are separate clock ticks

ESC = b"\x1b"
ALT_C = b"\x1bc"
ALT_X = b"\x1bx"
F1 = b"\x1bOP"
F10 = b"\x1b[21~"
ENTER = b"\r"


def now():
    return time.monotonic()


# --------------------------------------------------------------------------------
# A program on a pseudo-terminal


class Session:
    live = []

    def __init__(self, argv, env, cwd, cols, rows):
        self.cols, self.rows = cols, rows
        self.chunks = []  # (time, bytes)
        self._screen = vtscreen.Screen(cols, rows)
        self._fed = 0
        self.exit_time = None
        self.status = None
        self.rusage = None
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        tty = os.ttyname(slave)
        # posix_spawn (a vfork) rather than fork: the child then carries nothing of
        # this interpreter. Opening the terminal as the leader of a new session makes
        # it the controlling terminal.
        here = os.getcwd()
        os.chdir(cwd)
        try:
            self.t0 = now()
            pid = os.posix_spawn(
                argv[0], argv, env,
                file_actions=[(os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
                              (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)],
                setsid=True,
                setsigdef=(signal.SIGPIPE, signal.SIGXFSZ, signal.SIGINT, signal.SIGTERM,
                           signal.SIGHUP, signal.SIGWINCH, signal.SIGQUIT))
        finally:
            os.chdir(here)
        os.close(slave)
        self.pid = pid
        self.fd = master
        self.pidfd = os.pidfd_open(pid)
        Session.live.append(self)

    # -- reading --------------------------------------------------------------
    @staticmethod
    def pump(timeout):
        """Reads whatever any live program has written, waiting at most timeout."""
        fds = {}
        for s in Session.live:
            if s.fd is not None:
                fds[s.fd] = (s, "out")
            if s.exit_time is None:
                fds[s.pidfd] = (s, "exit")
        if not fds:
            time.sleep(max(0.0, timeout))
            return
        ready, _, _ = select.select(list(fds), [], [], max(0.0, timeout))
        t = now()
        for fd in ready:
            s, what = fds[fd]
            if what == "out":
                s._read(t)
            elif s.exit_time is None:
                s.exit_time = t

    def _read(self, t):
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            data = b""
        if not data:
            os.close(self.fd)
            self.fd = None
            return
        self.chunks.append((t, data))

    @property
    def screen(self):
        """What the terminal shows. Fed on demand, so that modelling the screen never
        delays the reading (and the time stamps) of the output."""
        while self._fed < len(self.chunks):
            self._screen.feed(self.chunks[self._fed][1])
            self._fed += 1
        return self._screen

    def mark(self):
        return len(self.chunks)

    def output_since(self, mark):
        return b"".join(d for _, d in self.chunks[mark:])

    # -- acting ---------------------------------------------------------------
    def send(self, data):
        if self.fd is not None:
            try:
                os.write(self.fd, data)
            except OSError:
                pass
        return now()

    def resize(self, cols, rows):
        self.cols, self.rows = cols, rows
        self.screen.resize(cols, rows)
        t = now()
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        return t

    def wait_frame(self, since, mark, expect=()):
        """Waits for the reaction that began after `since` to end: the first byte,
        then QUIET seconds without output, and the screen showing `expect` (so that a
        pause in the middle of drawing is not taken for the end). Returns (seconds to
        the last byte, bytes, bursts) or None when nothing came."""
        deadline = since + STEP_LIMIT
        while self.mark() == mark:
            if now() > since + FIRST_BYTE_WAIT or self.exit_time is not None:
                return None
            Session.pump(0.01)
        while True:
            last = self.chunks[-1][0]
            quiet = now() - last >= QUIET
            # A screen that still lacks what it should show may be in a pause (a disk
            # write, say); a pause of a second is taken for the end all the same.
            settled = quiet and (now() - last >= 1.0 or not check(self.screen, expect))
            if settled or now() > deadline or self.fd is None:
                break
            Session.pump(QUIET - (now() - last) + 0.001 if not quiet else 0.01)
        times = [t for t, _ in self.chunks[mark:]]
        bursts = 1 + sum(1 for a, b in zip(times, times[1:]) if b - a > 0.015)
        return times[-1] - since, len(self.output_since(mark)), bursts

    def wait_exit(self, since, limit=STEP_LIMIT):
        while self.exit_time is None and now() < since + limit:
            Session.pump(0.05)
        if self.exit_time is None:
            return None
        return self.exit_time - since

    def reap(self):
        if self.exit_time is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        _, self.status, self.rusage = os.wait4(self.pid, 0)
        if self.exit_time is None:
            self.exit_time = now()
        end = now() + 0.2
        while self.fd is not None and now() < end:
            Session.pump(0.02)
        if self.fd is not None:
            os.close(self.fd)
            self.fd = None
        os.close(self.pidfd)
        Session.live.remove(self)

    # -- the kernel's view ----------------------------------------------------
    def cpu_ns(self):
        total = 0
        base = f"/proc/{self.pid}/task"
        for tid in os.listdir(base):
            with open(f"{base}/{tid}/schedstat") as f:
                total += int(f.read().split()[0])
        return total

    def peak_rss_kb(self):
        """The high-water mark of the program's own memory (VmHWM). wait4's ru_maxrss
        would also count the spawning interpreter's, which the kernel carries over
        the exec."""
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def switches(self):
        vol = invol = 0
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    vol = int(line.split()[1])
                elif line.startswith("nonvoluntary_ctxt_switches:"):
                    invol = int(line.split()[1])
        return vol, invol


# --------------------------------------------------------------------------------
# The programs


class Program:
    """One program under test: how to start it, what its frames show, its keys."""

    def __init__(self, name, side, argv, *, quit_key, expect, steps=(), esc_exits=False,
                 prepare=None, clock=False, resize=True, idle=True, main="start",
                 resized_expect=None, idle_steps=(), note="", sized=False):
        self.name, self.side = name, side
        self.argv = argv            # function(workdir) -> argv list
        self.quit_key = quit_key
        self.expect = expect        # texts the first frame must show
        self.steps = list(steps)    # (metric, keys, texts) before quitting, each a frame
        self.esc_exits = esc_exits  # Esc ends the program: measured in its own runs
        self.prepare = prepare      # function(workdir) -> cwd
        self.clock = clock
        self.resize = resize
        self.idle = idle
        self.main = main            # which frame is this program's "first frame"
        self.resized_expect = resized_expect or []
        self.idle_steps = list(idle_steps)  # keys sent before the idle window
        self.note = note
        self.sized = sized          # argv also takes the terminal's size

    def start(self, cols, rows, env):
        work = tempfile.mkdtemp(prefix="sorelt-bench-")
        cwd = self.prepare(work) if self.prepare else work
        e = dict(env)
        e["HOME"] = work
        e["XDG_DATA_HOME"] = os.path.join(work, "xdg")
        os.makedirs(e["XDG_DATA_HOME"], exist_ok=True)
        argv = self.argv(work, cols, rows) if self.sized else self.argv(work)
        s = Session(argv, e, cwd, cols, rows)
        s.work = work
        return s


def base_env():
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("LC_", "NCURSES", "ESCDELAY", "DIALOG", "NEWT", "SORELT"))
           and k not in ("LANG", "LANGUAGE", "COLUMNS", "LINES", "TERMINFO", "TERMCAP")}
    env["TERM"] = "xterm-256color"
    env["LANG"] = "C.UTF-8"
    return env


def check(screen, texts):
    """Texts the screen must show: a regular expression anywhere, or (expression,
    row) on one row, or (expression, first row, last row); rows below 0 count from
    the bottom. Returns the ones missing."""
    missing = []
    for t in texts:
        if isinstance(t, str):
            if not re.search(t, screen.all_text()):
                missing.append(repr(t))
            continue
        lo, hi = (t[1], t[1]) if len(t) == 2 else (t[1], t[2])
        lo, hi = (lo % screen.rows, hi % screen.rows)
        if not any(re.search(t[0], screen.text(r)) for r in range(lo, hi + 1)):
            missing.append(f"{t[0]!r} on row {lo}" + (f"-{hi}" if hi != lo else ""))
    return missing


# --------------------------------------------------------------------------------
# One run of one program


def between_ticks(s, prog):
    """Keys go in early in a second, so that the clock's tick does not fall into the
    measured reaction."""
    if not prog.clock:
        return
    frac = time.time() % 1.0
    if frac > 0.55 or frac < 0.05:
        wait = (1.05 - frac) % 1.0
        end = now() + wait
        while now() < end:
            Session.pump(end - now())


def run_main(prog, cols, rows, env):
    """Start, first frame, the program's steps, quit. Returns a dict of figures."""
    r, notes = {}, []
    s = prog.start(cols, rows, env)
    try:
        f = s.wait_frame(s.t0, 0, prog.expect)
        if f is None:
            return {"error": "no first frame"}
        r["start_ms"], r["start_bytes"] = f[0] * 1e3, f[1]
        missing = check(s.screen, prog.expect)
        if missing:
            notes.append("first frame lacks " + ", ".join(missing))
        for metric, keys, texts in prog.steps:
            between_ticks(s, prog)
            m = s.mark()
            t = s.send(keys)
            f = s.wait_frame(t, m, texts)
            if f is None:
                notes.append(f"no reaction to {metric}")
                continue
            r[metric + "_ms"], r[metric + "_bytes"] = f[0] * 1e3, f[1]
            missing = check(s.screen, texts)
            if missing:
                notes.append(f"{metric} frame lacks " + ", ".join(missing))
        between_ticks(s, prog)
        r["rss_kb"] = s.peak_rss_kb()
        t = s.send(prog.quit_key)
        q = s.wait_exit(t)
        if q is None:
            notes.append("did not quit")
        else:
            r["quit_ms"] = q * 1e3
    finally:
        s.reap()
        shutil.rmtree(s.work, ignore_errors=True)
    ru = s.rusage
    r["cpu_ms"] = (ru.ru_utime + ru.ru_stime) * 1e3
    r["exit"] = os.waitstatus_to_exitcode(s.status)
    r["frame_ms"] = r.get(prog.main + "_ms")
    r["frame_bytes"] = r.get(prog.main + "_bytes")
    r["notes"] = notes
    return r


def run_esc(prog, cols, rows, env):
    """For programs that Esc ends: start, first frame, Esc, exit."""
    s = prog.start(cols, rows, env)
    r = {"notes": []}
    try:
        if s.wait_frame(s.t0, 0, prog.expect) is None:
            return {"error": "no first frame"}
        t = s.send(ESC)
        q = s.wait_exit(t)
        if q is None:
            r["notes"].append("Esc did not end it")
        else:
            r["esc_ms"] = q * 1e3
    finally:
        s.reap()
        shutil.rmtree(s.work, ignore_errors=True)
    return r


def run_resize(prog, env):
    """Start at 80 x 25, then the terminal grows to 200 x 60: the new frame's time,
    bytes, bursts and clears of the screen."""
    s = prog.start(80, 25, env)
    r = {"notes": []}
    try:
        if s.wait_frame(s.t0, 0, prog.expect) is None:
            return {"error": "no first frame"}
        between_ticks(s, prog)
        m = s.mark()
        t = s.resize(200, 60)
        f = s.wait_frame(t, m, prog.resized_expect)
        if f is None:
            r["notes"].append("no redraw after resize")
        else:
            out = s.output_since(m)
            r["resize_ms"], r["resize_bytes"], r["resize_bursts"] = f[0] * 1e3, f[1], f[2]
            r["resize_clears"] = vtscreen.clear_sequences(out)
            missing = check(s.screen, prog.resized_expect)
            if missing:
                r["notes"].append("resized frame lacks " + ", ".join(missing))
        s.send(prog.quit_key)
        s.wait_exit(now(), 3.0)
    finally:
        s.reap()
        shutil.rmtree(s.work, ignore_errors=True)
    return r


def idle_round(progs, cols, rows, env, seconds):
    """All programs at once, each in its first frame (after its steps), then a window
    of `seconds` in which nobody touches them."""
    sessions = []
    for p in progs:
        s = p.start(cols, rows, env)
        sessions.append((p, s))
    results = {}
    try:
        for p, s in sessions:
            ok = s.wait_frame(s.t0, 0, p.expect) is not None
            for keys in p.idle_steps:
                m = s.mark()
                t = s.send(keys)
                ok = ok and s.wait_frame(t, m) is not None
            results[p.name] = {"ok": ok}
        Session.pump(0.2)
        start = {}
        for p, s in sessions:
            start[p.name] = (now(), s.cpu_ns(), s.switches(), s.mark())
        end_t = now() + seconds
        while now() < end_t:
            Session.pump(end_t - now())
        for p, s in sessions:
            t0, cpu0, (v0, i0), m = start[p.name]
            t1 = now()
            cpu1 = s.cpu_ns()
            v1, i1 = s.switches()
            span = t1 - t0
            times = [t for t, _ in s.chunks[m:]]
            nbytes = len(s.output_since(m))
            ticks = (1 + sum(1 for a, b in zip(times, times[1:]) if b - a > TICK_GAP)) if times else 0
            sample = b""
            for i, (t, d) in enumerate(s.chunks[m:]):
                if i and t - s.chunks[m + i - 1][0] > TICK_GAP:
                    break
                sample += d
            results[p.name].update({
                "idle_cpu_pct": (cpu1 - cpu0) / (span * 1e9) * 100.0,
                "wakeups_s": (v1 - v0) / span,
                "invol_s": (i1 - i0) / span,
                "idle_bytes": nbytes,
                "ticks": ticks,
                "tick_bytes": nbytes / ticks if ticks else 0.0,
                "sample": sample,
            })
    finally:
        for p, s in sessions:
            if s.exit_time is None and s.fd is not None:
                if any(m == "esc" for m, _, _ in p.steps):
                    s.send(ESC)
                    Session.pump(0.1)
                s.send(p.quit_key)
        for p, s in sessions:
            s.wait_exit(now(), 2.0)
            s.reap()
            shutil.rmtree(s.work, ignore_errors=True)
    return results


# --------------------------------------------------------------------------------
# Figures


def stats(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return statistics.median(values), min(values), max(values), len(values)


def fmt(st, digits=1, unit=""):
    if st is None:
        return "–"
    med, lo, hi, _ = st
    if digits == 0:
        return f"{med:.0f}{unit} ({lo:.0f}–{hi:.0f})"
    return f"{med:.{digits}f}{unit} ({lo:.{digits}f}–{hi:.{digits}f})"


def machine():
    cpu = "?"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{platform.node()}: {cpu}, {os.cpu_count()} CPUs, Linux {platform.release()}"


def loadavg():
    try:
        with open("/proc/loadavg") as f:
            return " ".join(f.read().split()[:3])
    except OSError:
        return "?"


def git_commit(src):
    try:
        out = subprocess.run(["git", "-C", src, "describe", "--always", "--dirty"],
                             capture_output=True, text=True, timeout=10)
        return out.stdout.strip() or "?"
    except (OSError, subprocess.SubprocessError):
        return "?"


def version(cmd):
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", cmd],
                             capture_output=True, text=True, timeout=10)
        return out.stdout.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


# --------------------------------------------------------------------------------


CLOCK = (r"\d\d:\d\d:\d\d", 0)
LINK_VARIANTS = (("-static-libstdc++", "-srt"), ("-static", "-static"))
# The delivered Sorelt30 and setup are -static-pie.
LINK_NOTES = {"-static": " (position-dependent; the delivered program is -static-pie)"}


def programs(build, dist):
    progs = []
    floor = os.path.join(build, "bench", "bench_floor")
    if os.path.exists(floor):
        progs.append(Program("floor", "peer", lambda w: [floor], quit_key=b"q",
                             expect=["Floor", "Press any key", ("\u2588", -1)], esc_exits=True,
                             resized_expect=[("Floor", 20, 40), ("\u2588", -1)],
                             note="bare ncursesw (bench/floor.cpp): banner rows, colour strip, "
                                  "a box; waits for a key; Esc after 25 ms"))
        progs.append(Program("floor+clock", "peer", lambda w: [floor, "--clock"], quit_key=b"q",
                             expect=["Floor", CLOCK], clock=True, resize=False,
                             note="the same with a clock that wakes on the second"))
    verse = os.path.join(build, "bench", "bench_floor")
    if os.path.exists(verse):
        progs.append(Program("floor, same screen", "peer", lambda w: [verse, "--verse"], quit_key=b"q",
                             expect=["Floor Verse", CLOCK, ("Floor", -1)], clock=True,
                             resized_expect=["Floor Verse", ("Floor", -1), (r"\d\d:\d\d:\d\d *$", 0)],
                             note="bare ncursesw (bench/floor.cpp --verse): the verse program's kind of "
                                  "screen, a menu row with a clock, banner rows, a framed window of the "
                                  "verse window's place with two lines of text, a status row"))
    msg = "Sorelt 3.0\n\nAlways Serving The Lord"
    for tool in ("dialog", "whiptail"):
        path = shutil.which(tool)
        if path:
            # A box of the verse window's size: the full width, from the fifth row to
            # the eleventh from the bottom.
            progs.append(Program(f"{tool} --msgbox", "peer",
                                 lambda w, c, r, path=path: [path, "--msgbox", msg, str(r - 14), str(c)],
                                 quit_key=ENTER, expect=["Always Serving"], esc_exits=True, sized=True,
                                 resized_expect=[("Always Serving", 4, 50)],
                                 note=f"Debian {tool} {version(tool)}, a box of the verse window's size "
                                      "(80 x 11, 200 x 46)"))

    def verse_folder(exe):
        def prepare(work):
            folder = os.path.join(work, "SORELT30")
            os.makedirs(folder)
            for f in ("Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp"):
                shutil.copy(os.path.join(dist, f), folder)
            shutil.copy(exe, os.path.join(folder, "Sorelt30.exe"))
            return folder
        return prepare

    verse_argv = lambda w: [os.path.join(w, "SORELT30", "Sorelt30.exe"), os.path.join(w, "SORELT30")]
    verse_files = all(os.path.exists(os.path.join(dist, f)) for f in
                      ("Sorelt30.ex_", "Sorelt30.dat", "Sorelt30.ini", "Color.Pal", "Help.hlp"))
    if verse_files:
        exe = os.path.join(dist, "Sorelt30.ex_")
        progs.append(Program("Sorelt30", "ours", verse_argv, quit_key=ALT_C, prepare=verse_folder(exe),
                             expect=["Holy Verse", CLOCK, ("Continue", -1)], clock=True,
                             resized_expect=["Holy Verse", ("Continue", -1), (r"\d\d:\d\d:\d\d *$", 0)],
                             note="the delivered files in a fresh folder; first frame = desktop with the verse"))
        progs.append(Program("Sorelt30 + help (F1)", "ours", verse_argv, quit_key=ALT_C,
                             prepare=verse_folder(exe), main="help",
                             expect=["Holy Verse", CLOCK], clock=True, resize=False, idle_steps=[F1],
                             steps=[("help", F1, ["Help"]), ("esc", ESC, ["Holy Verse"])],
                             note="first frame = F1 to the help window; Esc closes it"))
        for label, suffix in LINK_VARIANTS:
            v = os.path.join(build, "bench", "Sorelt30" + suffix)
            if os.path.exists(v):
                progs.append(Program(f"Sorelt30 {label}", "ours", verse_argv, quit_key=ALT_C,
                                     prepare=verse_folder(v), expect=["Holy Verse"], clock=True,
                                     resize=False, idle=False, note=f"link variant: {label}{LINK_NOTES.get(label, '')}"))
        v = os.path.join(build, "bench", "Sorelt30-noflush")
        if os.path.exists(v):
            progs.append(Program("Sorelt30 without the flush", "ours", verse_argv, quit_key=ALT_C,
                                 prepare=verse_folder(v), expect=["Holy Verse"], clock=True,
                                 resize=False, idle=False,
                                 note="for measurement only, not shipped: Sorelt30 whose settings file "
                                      "is renamed into place unflushed (bench/no_flush.c), unsafe on a "
                                      "power loss; shows what the flush costs the start"))
    setup = os.path.join(dist, "setup")
    if os.path.exists(setup):
        progs.append(Program("setup", "ours", lambda w: [setup], quit_key=ALT_X,
                             prepare=lambda w: dist, expect=["About", "Sorelt 3.0"],
                             steps=[("esc", ESC, [("Exit Setup", -1)])],
                             resized_expect=["About", ("Exit Setup", -1)],
                             note="first frame = the About box; Esc closes it"))
        for label, suffix in LINK_VARIANTS:
            v = os.path.join(build, "bench", "setup" + suffix)
            if os.path.exists(v):
                progs.append(Program(f"setup {label}", "ours", lambda w, v=v: [v], quit_key=ALT_X,
                                     prepare=lambda w: dist, expect=["About"], resize=False, idle=False,
                                     steps=[("esc", ESC, [("Exit Setup", -1)])],
                                     note=f"link variant: {label}"))
    tvdemo = os.path.join(build, "tools", "tvdemo")
    variants = [("tvdemo", tvdemo, "library demo (tools/tvdemo); F10 opens its menu, Esc closes it")]
    variants += [(f"tvdemo {label}", os.path.join(build, "bench", "tvdemo" + suffix), f"link variant: {label}")
                 for label, suffix in LINK_VARIANTS]
    for label, exe, note in variants:
        if os.path.exists(exe):
            base = label == "tvdemo"
            progs.append(Program(label, "ours", lambda w, exe=exe: [exe], quit_key=ALT_X,
                                 expect=["Demo", CLOCK, ("Exit", -1)], clock=True,
                                 steps=[("menu", F10, ["New"]), ("esc", ESC, ["Demo"])],
                                 resize=base, idle=base,
                                 resized_expect=[("Alt-X", -1), (r"\d\d:\d\d:\d\d *$", 0)], note=note))
    return progs


LIMIT_SOURCE = """/* The physical limit of a first frame: one write of the frame that the verse
   program sent at this size, then a wait for a key. Made by bench/bench.py. */
#include <sys/ioctl.h>
#include <unistd.h>
%(frames)s
int main(void) {
  struct winsize ws;
  const unsigned char *frame = frame0;
  unsigned long size = sizeof frame0;
  if (ioctl(1, TIOCGWINSZ, &ws) == 0) {
%(choice)s  }
  if (write(1, frame, size) < 0) return 1;
  char key;
  return read(0, &key, 1) < 0;
}
"""


def capture_frames(prog, sizes, env):
    """The bytes of the program's first frame at each size, as it sends them."""
    frames = {}
    for c, r in sizes:
        s = prog.start(c, r, env)
        try:
            f = s.wait_frame(s.t0, 0, prog.expect)
            if f is None or check(s.screen, prog.expect):
                return None
            frames[(c, r)] = s.output_since(0)
            s.send(prog.quit_key)
            s.wait_exit(now(), 3.0)
        finally:
            s.reap()
            shutil.rmtree(s.work, ignore_errors=True)
    return frames


def build_limit(frames, build):
    """Compiles the write-only limit from captured frames; returns its path and how
    it was linked, or None."""
    cc = shutil.which("cc") or shutil.which("gcc")
    if not cc or not frames:
        return None
    decls, choice = [], []
    for i, ((c, r), data) in enumerate(sorted(frames.items())):
        body = ",".join(str(b) for b in data)
        decls.append(f"static const unsigned char frame{i}[] = {{{body}}};")
        choice.append(f"    if (ws.ws_col == {c} && ws.ws_row == {r}) {{ frame = frame{i}; size = sizeof frame{i}; }}\n")
    src = os.path.join(build, "bench", "write_limit.c")
    exe = os.path.join(build, "bench", "write_limit")
    with open(src, "w") as f:
        f.write(LIMIT_SOURCE % {"frames": "\n".join(decls), "choice": "".join(choice)})
    for link in (["-static"], []):
        if subprocess.run([cc, "-O2", *link, "-o", exe, src], capture_output=True).returncode == 0:
            return exe, "static" if link else "dynamic"
    return None


def add_limit(progs, sizes, env, build, log):
    """The write-only limit, made from the verse program's own first frames, so that
    it always writes the same bytes as the verse program does."""
    ours = next((p for p in progs if p.name == "Sorelt30"), None)
    if ours is None:
        return
    frames = capture_frames(ours, sizes, env)
    built = build_limit(frames, build)
    if built is None:
        log("bench: no write-only limit (no frames captured or no C compiler)")
        return
    exe, link = built
    sizes_text = ", ".join(f"{len(d)} B at {c} x {r}" for (c, r), d in sorted(frames.items()))
    progs.append(Program("write-only limit", "peer", lambda w: [exe], quit_key=ENTER,
                         expect=["Holy Verse"], resize=False, idle=False,
                         note=f"a {link} C program that writes Sorelt30's own captured first frame "
                              f"({sizes_text}) in one write and waits for a key"))


def replace_cost(rounds=5, per_round=20):
    """What replacing a settings file of 25 bytes costs on the disk the programs run
    from (a new file beside it, written, flushed, renamed over it): with fsync, with
    fdatasync, and unflushed (which a power loss could leave empty). Alternating."""
    work = tempfile.mkdtemp(prefix="sorelt-bench-")
    target = os.path.join(work, "Sorelt30.ini")
    with open(target, "wb") as f:
        f.write(b"verse line = 0000000000\r\n")
    ways = (("fsync", os.fsync), ("fdatasync", os.fdatasync), ("no flush", None))
    times = {name: [] for name, _ in ways}
    try:
        for _ in range(rounds):
            for name, flush in ways:
                for _ in range(per_round):
                    t = now()
                    fd, temp = tempfile.mkstemp(dir=work, prefix=".sorelt30-")
                    os.write(fd, b"verse line = 0000000042\r\n")
                    if flush:
                        flush(fd)
                    os.fchmod(fd, 0o644)
                    os.close(fd)
                    os.rename(temp, target)
                    times[name].append((now() - t) * 1e3)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return {name: stats(v) for name, v in times.items()}


def exec_cost(build, dist, runs=300):
    """What a start costs up to the first thing the program does, for the delivered
    (-static-pie) and the -static verse program: each run with a folder that is not
    there, so the program ends at once with its run-time error. Alternating."""
    exes = (("-static-pie (delivered)", os.path.join(dist, "Sorelt30.ex_")),
            ("-static", os.path.join(build, "bench", "Sorelt30-static")))
    exes = [(name, exe) for name, exe in exes if os.path.exists(exe)]
    times = {name: [] for name, _ in exes}
    for _ in range(runs):
        for name, exe in exes:
            t = now()
            subprocess.run([exe, "/nonexistent-sorelt-folder"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[name].append((now() - t) * 1e3)
    return {name: stats(v) for name, v in times.items()}


def interleave(progs):
    ours = [p for p in progs if p.side == "ours"]
    peers = [p for p in progs if p.side == "peer"]
    out = []
    while ours or peers:
        if peers:
            out.append(peers.pop(0))
        if ours:
            out.append(ours.pop(0))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--idle-rounds", type=int, default=3)
    ap.add_argument("--idle-seconds", type=float, default=10.0)
    ap.add_argument("--out", default=None)
    ap.add_argument("--note", action="append", default=[])
    args = ap.parse_args()

    # Other work on the machine should not stand in the programs' way.
    try:
        os.nice(-10)
    except OSError:
        pass
    load_before = loadavg()
    build = os.path.abspath(args.build)
    dist = os.path.join(build, "dist")
    env = base_env()
    sizes = [(80, 25), (200, 60)]
    log = lambda *a: print(*a, file=sys.stderr, flush=True)
    found = programs(build, dist)
    add_limit(found, sizes, env, build, log)
    progs = interleave(found)
    if not progs:
        sys.exit("nothing to measure")
    started = datetime.datetime.now().astimezone()

    main_runs = {(p.name, c, r): [] for p in progs for c, r in sizes}
    esc_runs = {p.name: [] for p in progs if p.esc_exits}
    resize_runs = {p.name: [] for p in progs if p.resize}
    idle_runs = {(p.name, c, r): [] for p in progs if p.idle for c, r in sizes}

    for i in range(args.runs + 1):
        warm = i == 0
        log(f"round {i}/{args.runs}" + (" (warm-up)" if warm else ""))
        for p in progs:
            for c, r in sizes:
                res = run_main(p, c, r, env)
                if not warm:
                    main_runs[(p.name, c, r)].append(res)
            if p.esc_exits:
                res = run_esc(p, 80, 25, env)
                if not warm:
                    esc_runs[p.name].append(res)
            if p.resize:
                res = run_resize(p, env)
                if not warm:
                    resize_runs[p.name].append(res)
    idle_progs = [p for p in progs if p.idle]
    for i in range(args.idle_rounds):
        for c, r in sizes:
            log(f"idle round {i + 1}/{args.idle_rounds} at {c} x {r} ({args.idle_seconds:.0f} s)")
            res = idle_round(idle_progs, c, r, env, args.idle_seconds)
            for name, v in res.items():
                idle_runs[(name, c, r)].append(v)

    args.counts = counts.measure(progs, sizes, env, dist, args.runs, log)
    args.replace = replace_cost()
    args.exec_cost = exec_cost(build, os.path.join(build, "dist"))
    args.load = f"{load_before} at the start, {loadavg()} at the end; nice {os.nice(0)}"
    report = write_report(args, progs, sizes, main_runs, esc_runs, resize_runs, idle_runs, started, build)
    out = args.out or os.path.join(args.source, "bench", "RESULTS.md")
    with open(out, "w") as f:
        f.write(report)
    print(report)
    log(f"written to {out}")


def collect(runs, key):
    return [r.get(key) for r in runs if "error" not in r]


def write_report(args, progs, sizes, main_runs, esc_runs, resize_runs, idle_runs, started, build):
    L = []
    L.append("# Benchmark results\n")
    L.append("Written by `bash bench/run.sh` (bench/bench.py); rerun it to refresh this file.\n")
    L.append(f"- Date: {started:%Y-%m-%d %H:%M %Z}")
    L.append(f"- Machine: {machine()}")
    L.append(f"- Commit: {git_commit(args.source)} (build: {os.path.relpath(build, args.source)}, "
             f"{build_type(build)})")
    L.append(f"- Load average: {args.load}")
    L.append(f"- Terminal: pseudo-terminal, TERM=xterm-256color, LANG=C.UTF-8; 80 x 25 and 200 x 60")
    L.append(f"- Runs: {args.runs} per figure after one warm-up round, programs alternating; "
             f"idle: {args.idle_rounds} windows of {args.idle_seconds:.0f} s per size, all programs "
             f"side by side in each window")
    for n in args.note:
        L.append(f"- {n}")
    L.append("")
    L.append("Figures are median (min–max). A frame is complete when the output has been quiet "
             f"for {QUIET * 1e3:.0f} ms; its time is that of its last byte. CPU and memory are "
             "the program's own: CPU from wait4 (utime+stime, whole run), peak RSS is VmHWM just before the quit key. Idle CPU is read from "
             "/proc/PID/task/*/schedstat (ns), wake-ups are voluntary context switches per "
             "second (/proc/PID/status), a tick is a burst of output more than "
             f"{TICK_GAP * 1e3:.0f} ms from the next.\n")

    L.append("## Programs\n")
    for p in progs:
        L.append(f"- **{p.name}** ({p.side}): {p.note}")
    L.append("")

    med = {}

    def m(key, name, size, value_st):
        med[(key, name, size)] = value_st[0] if value_st else None

    for c, r in sizes:
        L.append(f"## Start, keys, memory at {c} x {r}\n")
        L.append("| Program | first frame ms | frame bytes | Esc to closed ms | quit to exit ms "
                 "| peak RSS KiB | CPU ms | notes |")
        L.append("|---|---|---|---|---|---|---|---|")
        for p in progs:
            runs = main_runs[(p.name, c, r)]
            st = {k: stats(collect(runs, k)) for k in ("frame_ms", "frame_bytes", "esc_ms", "quit_ms",
                                                     "rss_kb", "cpu_ms", "start_ms", "start_bytes")}
            if p.esc_exits and c == 80:
                st["esc_ms"] = stats(collect(esc_runs[p.name], "esc_ms"))
            for k, v in st.items():
                m(k, p.name, (c, r), v)
            notes = sorted({n for run in runs for n in run.get("notes", [])} |
                           {run["error"] for run in runs if "error" in run})
            if p.main != "start":
                notes.insert(0, f"start to desktop {fmt(st['start_ms'])} ms, {fmt(st['start_bytes'], 0)} B")
            extra = {"menu": "F10 menu"}
            for metric, _, _ in p.steps:
                if metric in extra:
                    s2 = stats(collect(runs, metric + "_ms"))
                    notes.append(f"{extra[metric]} {fmt(s2)} ms")
            esc = fmt(st["esc_ms"]) if (p.esc_exits and c == 80) or any(s[0] == "esc" for s in p.steps) else "–"
            L.append(f"| {p.name} | {fmt(st['frame_ms'])} | {fmt(st['frame_bytes'], 0)} | {esc} | "
                     f"{fmt(st['quit_ms'])} | {fmt(st['rss_kb'], 0)} | {fmt(st['cpu_ms'])} | "
                     f"{'; '.join(notes)} |")
        L.append("")

    L.append("## Resize from 80 x 25 to 200 x 60\n")
    L.append("| Program | redraw ms | bytes | bursts | clears of the screen | notes |")
    L.append("|---|---|---|---|---|---|")
    for p in progs:
        if not p.resize:
            continue
        runs = resize_runs[p.name]
        st = {k: stats(collect(runs, k)) for k in ("resize_ms", "resize_bytes", "resize_bursts", "resize_clears")}
        for k, v in st.items():
            m(k, p.name, (80, 25), v)
        notes = sorted({n for run in runs for n in run.get("notes", [])} |
                       {run["error"] for run in runs if "error" in run})
        L.append(f"| {p.name} | {fmt(st['resize_ms'])} | {fmt(st['resize_bytes'], 0)} | "
                 f"{fmt(st['resize_bursts'], 0)} | {fmt(st['resize_clears'], 0)} | {'; '.join(notes)} |")
    L.append("")

    for c, r in sizes:
        L.append(f"## Idle, {args.idle_seconds:.0f} s after the first frame, at {c} x {r}\n")
        L.append("| Program | CPU % | wake-ups/s | involuntary/s | bytes | ticks | bytes/tick | a tick, as written |")
        L.append("|---|---|---|---|---|---|---|---|")
        for p in progs:
            if not p.idle:
                continue
            runs = idle_runs[(p.name, c, r)]
            st = {k: stats([x.get(k) for x in runs]) for k in
                  ("idle_cpu_pct", "wakeups_s", "invol_s", "idle_bytes", "ticks", "tick_bytes")}
            for k, v in st.items():
                m(k, p.name, (c, r), v)
            L.append(f"| {p.name} | {fmt(st['idle_cpu_pct'], 4)} | {fmt(st['wakeups_s'], 2)} | "
                     f"{fmt(st['invol_s'], 2)} | {fmt(st['idle_bytes'], 0)} | {fmt(st['ticks'], 0)} | "
                     f"{fmt(st['tick_bytes'], 1)} | {tick_text(runs)} |")
        L.append("")

    # Ratios, ours against each peer, from the medians.
    ours = [p for p in progs if p.side == "ours"]
    peers = [p for p in progs if p.side == "peer"]
    keys = [("frame_ms", "first frame"), ("frame_bytes", "frame bytes"), ("rss_kb", "peak RSS"),
            ("cpu_ms", "CPU"), ("quit_ms", "quit")]
    for c, r in sizes:
        L.append(f"## Ratios at {c} x {r} (ours / peer, medians)\n")
        L.append("| Ours | Peer | " + " | ".join(k[1] for k in keys) + " |")
        L.append("|---|---|" + "---|" * len(keys))
        for o in ours:
            for p in peers:
                cells = []
                for k, _ in keys:
                    a, b = med.get((k, o.name, (c, r))), med.get((k, p.name, (c, r)))
                    cells.append(f"{a / b:.2f}" if a is not None and b else "–")
                L.append(f"| {o.name} | {p.name} | " + " | ".join(cells) + " |")
        L.append("")

    write_counts(L, args.counts, sizes)

    L.append("## Replacing the settings file\n")
    L.append("Each start of Sorelt30 replaces \"Sorelt30.ini\" (25 bytes) by a new file that is "
             "flushed and then renamed over it. Measured here from Python on the disk of the "
             "benchmark's folders, 100 replacements each way, alternating:\n")
    L.append("| Flush before the rename | ms per replacement |")
    L.append("|---|---|")
    for name, st in args.replace.items():
        L.append(f"| {name} | {fmt(st, 3)} |")
    L.append("")
    for c, r in sizes:
        a = med.get(("frame_ms", "Sorelt30", (c, r)))
        b = med.get(("frame_ms", "Sorelt30 without the flush", (c, r)))
        if a is not None and b is not None:
            L.append(f"- In the start at {c} x {r}: first frame {a:.2f} ms, {b:.2f} ms without the flush "
                     f"(medians of the same run): the flush takes {a - b:.2f} ms of it.")
    L.append("")

    L.append("## Static position-independent programs\n")
    L.append("Sorelt30 and setup are delivered as static position-independent executables "
             "(-static-pie), so that their load address is random; the -static variants are the same "
             "programs linked position-dependent. What that costs the start (medians of the same run):\n")
    for prog in ("Sorelt30", "setup"):
        for c, r in sizes:
            a = med.get(("frame_ms", prog, (c, r)))
            b = med.get(("frame_ms", f"{prog} -static", (c, r)))
            ra = med.get(("rss_kb", prog, (c, r)))
            rb = med.get(("rss_kb", f"{prog} -static", (c, r)))
            if a is not None and b is not None:
                rss = f"; peak RSS {ra:.0f} KiB against {rb:.0f} KiB" if ra is not None and rb is not None else ""
                L.append(f"- {prog} at {c} x {r}: first frame {a:.2f} ms as delivered, {b:.2f} ms with "
                         f"-static: {a - b:+.2f} ms{rss}.")
    L.append("")
    if args.exec_cost:
        L.append("Start to exit of the verse program given a folder that is not there (it ends at once "
                 "with its run-time error), 300 runs each, alternating:\n")
        L.append("| Link | ms from exec to exit |")
        L.append("|---|---|")
        for name, st in args.exec_cost.items():
            L.append(f"| {name} | {fmt(st, 3)} |")
        L.append("")
    L.append("Times on a loaded machine vary by more than this; `python3 bench/profile.py --build BUILD` "
             "and the same with `--exe BUILD/bench/Sorelt30-static` count the instructions to the first "
             "frame of each, which do not. The difference is the start's own relocation of the "
             "position-independent program and its code's indirect addressing.")
    L.append("")

    L.append("## Goals\n")
    L.append("| Goal | Figure | Verdict |")
    L.append("|---|---|---|")
    size = (80, 25)

    def goal(text, value, ok):
        verdict = "–" if ok is None else ("met" if ok else "**missed**")
        L.append(f"| {text} | {value} | {verdict} |")

    def ratio(k, a, b, s=size):
        x, y = med.get((k, a, s)), med.get((k, b, s))
        return x / y if x is not None and y else None

    for s in sizes:
        f = ratio("frame_ms", "Sorelt30", "floor", s)
        d = ratio("frame_ms", "Sorelt30", "dialog --msgbox", s)
        goal(f"Sorelt30 first frame ≤ 1.2 × floor ({s[0]} x {s[1]})", f"{f:.2f}" if f else "–",
             None if f is None else f <= 1.2)
        goal(f"Sorelt30 first frame < dialog --msgbox ({s[0]} x {s[1]})", f"{d:.2f}" if d else "–",
             None if d is None else d < 1.0)
    bounds = (("dialog --msgbox", 0.7), ("whiptail --msgbox", 0.7), ("floor, same screen", 0.85),
              ("write-only limit", 2.0))
    for s in sizes:
        for peer, bound in bounds:
            q = ratio("frame_ms", "Sorelt30", peer, s)
            goal(f"Sorelt30 first frame ≤ {bound:g} × {peer} ({s[0]} x {s[1]})", f"{q:.2f}" if q else "–",
                 None if q is None else q <= bound)
    for name in ("Sorelt30", "tvdemo"):
        for s in sizes:
            cpu = med.get(("idle_cpu_pct", name, s))
            wk = med.get(("wakeups_s", name, s))
            tb = med.get(("tick_bytes", name, s))
            if cpu is None:
                continue
            goal(f"{name} idle CPU < 0.05 % ({s[0]} x {s[1]})", f"{cpu:.4f} %", cpu < 0.05)
            goal(f"{name} ≤ 2 wake-ups/s ({s[0]} x {s[1]})", f"{wk:.2f}", wk <= 2)
            goal(f"{name} clock tick ≤ 24 bytes ({s[0]} x {s[1]})", f"{tb:.1f}", tb <= 24)
    for name in [p.name for p in ours if p.main == "start" and "without the flush" not in p.name]:
        rr = ratio("rss_kb", name, "dialog --msgbox")
        if rr is not None:
            goal(f"{name} peak RSS ≤ 0.9 × dialog --msgbox (80 x 25)", f"{rr:.2f}", rr <= 0.9)
    fb = ratio("frame_bytes", "Sorelt30", "floor")
    goal("Sorelt30 first frame bytes ≤ 1.3 × floor (80 x 25)", f"{fb:.2f}" if fb else "–",
         None if fb is None else fb <= 1.3)
    cnt = args.counts or {}
    instr, sysc, hlp = cnt.get("instr", {}), cnt.get("sys", {}), cnt.get("help", {})
    for (c, r), bound in (((80, 25), 0.3e6), ((200, 60), 0.65e6)):
        v = (instr.get(("Sorelt30", c, r)) or {}).get("frame")
        goal(f"Sorelt30 first frame ≤ {bound / 1e6:.2f} M instructions ({c} x {r})",
             f"{v / 1e6:.3f} M" if v else "–", None if v is None else v <= bound)
    for c, r in list(sizes) + [(1000, 300)]:
        v = (instr.get(("Sorelt30", c, r)) or {}).get("tick")
        goal(f"Sorelt30 idle tick ≤ 20 k instructions ({c} x {r})", f"{v / 1e3:.1f} k" if v else "–",
             None if v is None else v <= 20e3)
    for c, r in sizes:
        v = sysc.get(("Sorelt30", c, r)) or {}
        if v:
            goal(f"Sorelt30 ≤ 80 system calls before the first frame ({c} x {r})", f"{v['before']}",
                 v["before"] <= 80)
            goal(f"Sorelt30 first frame in one write ({c} x {r})", f"{v['writes']}", v["writes"] == 1)
            if v.get("tick") is not None:
                goal(f"Sorelt30 idle tick ≤ 2 system calls ({c} x {r})", f"{v['tick']:.1f}", v["tick"] <= 2)
    f1 = (hlp.get("f1_ms") or [None])[0]
    if hlp:
        goal(f"F1 on a help file of {counts.HELP_CONTEXTS} contexts ≤ 5 ms", f"{f1:.1f} ms" if f1 else "–",
             None if f1 is None else f1 <= 5)
        v = hlp.get("scroll_instr")
        goal(f"A scroll of the help view at {counts.HELP_REFS} references ≤ 100 k instructions",
             f"{v / 1e3:.1f} k" if v else "–", None if v is None else v <= 100e3)
    for name in ("setup", "Sorelt30 + help (F1)", "tvdemo"):
        e = med.get(("esc_ms", name, size))
        if e is not None:
            goal(f"{name}: lone Esc closes the box ≤ 60 ms", f"{e:.1f} ms", e <= 60)
    for name in ("Sorelt30", "setup", "tvdemo"):
        b = med.get(("resize_bursts", name, size))
        cl = med.get(("resize_clears", name, size))
        if b is not None:
            goal(f"{name}: resize to 200 x 60 in one frame, no clear", f"{b:.0f} burst(s), {cl:.0f} clear(s)",
                 b <= 1 and cl == 0)
    L.append("")
    return "\n".join(L) + "\n"


def write_counts(L, cnt, sizes):
    """The instruction counts and system calls (bench/counts.py)."""
    if not cnt:
        L.append("## Instructions\n")
        L.append("Not measured: valgrind is missing (Debian package valgrind).\n")
        return
    instr = cnt.get("instr", {})
    L.append("## Instructions (callgrind)\n")
    L.append("Counted by valgrind's callgrind from the start to the first complete frame (clock "
             "included), and of one clock tick while idle (the instructions of a window of 3.2 s "
             "over the ticks in it). Whole process, the C library and ncurses included.\n")
    head = " | ".join(f"first frame {c} x {r}" for c, r in sizes) + " | " + \
        " | ".join(f"idle tick {c} x {r}" for c, r in sizes)
    L.append(f"| Program | {head} |")
    L.append("|---|" + "---|" * (2 * len(sizes)))
    k = lambda v: f"{v / 1e3:,.0f} k" if isinstance(v, (int, float)) else "–"
    for name in ("Sorelt30", "write-only limit", "floor, same screen", "dialog --msgbox", "whiptail --msgbox"):
        rows = [instr.get((name, c, r)) or {} for c, r in sizes]
        if not any(rows):
            continue
        L.append(f"| {name} | " + " | ".join(k(x.get("frame")) for x in rows) + " | " +
                 " | ".join(k(x.get("tick")) for x in rows) + " |")
    L.append("")
    scale = [(c, r, instr.get(("Sorelt30", c, r)) or {}) for c, r in list(sizes) + [(1000, 300)]]
    L.append("Sorelt30 from 80 x 25 to 1000 x 300:\n")
    L.append("| Size | cells | first frame | idle tick |")
    L.append("|---|---|---|---|")
    for c, r, x in scale:
        L.append(f"| {c} x {r} | {c * r:,} | {k(x.get('frame'))} | {k(x.get('tick'))} |")
    L.append("")
    sysc = cnt.get("sys", {})
    if sysc:
        L.append("System calls (strace): before the first write to the terminal; the writes of the "
                 "first frame (up to the first wait for input); of one idle tick.\n")
        L.append("| Program | size | before the frame | frame writes | a tick |")
        L.append("|---|---|---|---|---|")
        for (name, c, r), v in sorted(sysc.items()):
            if v:
                t = f"{v['tick']:.1f}" if v.get("tick") is not None else "–"
                L.append(f"| {name} | {c} x {r} | {v['before']} | {v['writes']} | {t} |")
        L.append("")
    hlp = cnt.get("help", {})
    if hlp:
        L.append(f"Help on a file of {counts.HELP_CONTEXTS} contexts, all on one topic of "
                 f"{counts.HELP_REFS} cross references, at 80 x 25: F1 to the complete help window "
                 f"{fmt(hlp.get('f1_ms'))} ms (wall clock), {k(hlp.get('f1_instr'))} instructions; "
                 f"a scroll of one line (Down) {k(hlp.get('scroll_instr'))} instructions.\n")


def tick_text(runs):
    for r in runs:
        if r.get("sample"):
            text = repr(r["sample"])[2:-1].replace("\\x1b", "\\e").replace("|", "\\|")
            return f"`{text[:90]}`" + ("…" if len(text) > 90 else "")
    return ""


def build_type(build):
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            for line in f:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    return line.split("=", 1)[1].strip() or "RelWithDebInfo (default)"
    except OSError:
        pass
    return "?"


if __name__ == "__main__":
    main()
