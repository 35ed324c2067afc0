#!/usr/bin/env python3
"""Logins as a user sees them, with the Debian package unpacked into a scratch root,
or installed.

    check-login.py ROOT WORK

ROOT is the unpacked package (dpkg -x), or / for the installed package (what the
autopkgtest runs); WORK an empty folder for the homes. With an unpacked package each
home's ~/.profile does what /etc/profile does once the package is installed (the
package's PATH, then its hook in etc/profile.d), so the login shells run the hook
from ROOT; with the installed package /etc/profile runs the system's hook itself.
Shells run on pseudo-terminals (or without one) with a clean environment. The cases:
nothing before setup, setup driven with the README's keys, then one verse per login
session. Exits non-zero, naming the case, on the first failure.
"""
import fcntl
import hashlib
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

ROOT = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
# The package is installed: /etc/profile runs its hook at every login.
INSTALLED = ROOT == "/"
HOOK = os.path.join(ROOT, "etc/profile.d/sorelt30.sh")
PROMPT = b"READY> "
ESCAPES = re.compile(rb"\x1b\[[0-9;?<=>]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


class Failure(Exception):
    pass


def env_for(home, **extra):
    env = {
        "HOME": home,
        "PATH": "/usr/bin:/bin",
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "USER": "sorelt",
        "LOGNAME": "sorelt",
        "SHELL": "/bin/sh",
        # Interactive bash keeps its history here, outside the home, which must stay
        # as it was.
        "HISTFILE": os.path.join(WORK, "history"),
    }
    env.update(extra)
    # None removes a variable.
    return {k: v for k, v in env.items() if v is not None}


def make_home(name, readme_line=False, package_path=True, strict=False):
    home = os.path.join(WORK, name)
    os.makedirs(home)
    if INSTALLED:
        lines = ["# /etc/profile has run the installed hook."]
        if strict:
            # The hook once more, as a first run, under set -eu.
            lines += ["unset SORELT30_AUTOEXEC_DONE SORELT30_SESSION", "set -eu", '. "%s"' % HOOK, "set +eu"]
    else:
        lines = ["# What /etc/profile does with the package installed: its PATH, then its hooks."]
        if package_path:
            lines.append('PATH="%s/usr/bin:$PATH"' % ROOT)
        if strict:
            lines.append("set -eu")
        lines.append('. "%s"' % HOOK)
        if strict:
            lines.append("set +eu")
    if readme_line:
        # The README's line for an installation into ~/.local.
        os.makedirs(os.path.join(home, ".local/bin"))
        shutil.copy2(os.path.join(ROOT, "usr/bin/autoexec"), os.path.join(home, ".local/bin/autoexec"))
        lines.append('"$HOME/.local/bin/autoexec"')
    lines.append("PS1='%s'" % PROMPT.decode())
    with open(os.path.join(home, ".profile"), "w") as f:
        f.write("\n".join(lines) + "\n")
    return home


def snapshot(home):
    """Every path under the home with a digest of each file's contents."""
    seen = {}
    for base, dirs, files in os.walk(home):
        for d in dirs:
            seen[os.path.relpath(os.path.join(base, d), home) + "/"] = ""
        for f in files:
            p = os.path.join(base, f)
            with open(p, "rb") as fh:
                seen[os.path.relpath(p, home)] = hashlib.sha256(fh.read()).hexdigest()
    return seen


class Pty:
    def __init__(self, argv, env, cwd):
        self.out = b""
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.status = None

    def _read(self, until):
        while time.monotonic() < until:
            r, _, _ = select.select([self.fd], [], [], 0.1)
            if not r:
                return
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                data = b""
            if not data:
                return
            self.out += data

    def expect(self, text, timeout=30):
        until = time.monotonic() + timeout
        start = len(self.out)
        while time.monotonic() < until:
            if text in self.out:
                return self.out.index(text)
            self._read(min(until, time.monotonic() + 0.5))
            self._reap()
            if self.status is not None and text not in self.out:
                self._read(time.monotonic() + 0.2)
                if text not in self.out:
                    break
        raise Failure("waited for %r; the terminal got (from byte %d):\n%r"
                      % (text, start, self.out[-3000:]))

    def pause(self, seconds):
        self._read(time.monotonic() + seconds)

    def send(self, data):
        os.write(self.fd, data)

    def _reap(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status

    def wait(self, timeout=20):
        until = time.monotonic() + timeout
        while time.monotonic() < until:
            self._read(min(until, time.monotonic() + 0.2))
            self._reap()
            if self.status is not None:
                self._read(time.monotonic() + 0.2)
                os.close(self.fd)
                return os.waitstatus_to_exitcode(self.status)
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        raise Failure("did not end; the terminal got:\n%r" % self.out[-3000:])


def visible(data):
    """The characters a terminal shows, without control sequences and blanks."""
    return re.sub(rb"[\s\x00-\x1f]", b"", ESCAPES.sub(b"", data))


def login(home, shell, verses, **extra):
    """An interactive login on a pseudo-terminal: `shell -l`, Alt+C for each verse
    program that comes up, then `exit`. Checks that exactly `verses` came up, that
    the shell printed nothing else of ours, and that it ended with status 0."""
    term = Pty([shell, "-l"], env_for(home, **extra), home)
    for n in range(verses):
        term.expect(b"Holy Verse")
        term.pause(0.5)
        term.send(b"\x1bc")
        shown = len(term.out)
        # The prompt must come without a second Alt+C: a second verse program would
        # wait for one.
        term.expect(PROMPT, timeout=20)
        if b"Holy Verse" in term.out[shown:]:
            raise Failure("%s -l showed a second verse:\n%r" % (shell, term.out[-3000:]))
    if verses == 0:
        at = term.expect(PROMPT)
        before = visible(term.out[:at])
        if before:
            raise Failure("%s -l printed before its prompt: %r" % (shell, before))
    term.send(b"exit\r")
    code = term.wait()
    if code != 0:
        raise Failure("%s -l ended with %d" % (shell, code))
    if verses == 0 and b"Holy Verse" in term.out:
        raise Failure("%s -l showed a verse" % shell)


def nested_logins(home, shell, nested):
    """A login that shows its verse, then login shells started inside the session
    (`bash -l`, `sh -l`, ...): each comes to its prompt without a verse."""
    term = Pty([shell, "-l"], env_for(home), home)
    term.expect(b"Holy Verse")
    term.pause(0.5)
    term.send(b"\x1bc")
    term.expect(PROMPT, timeout=20)
    for argv in nested:
        shown = len(term.out)
        term.send(argv.encode() + b"\r")
        # The nested shell's own prompt.
        deadline = time.monotonic() + 30
        while PROMPT not in term.out[shown:]:
            if time.monotonic() > deadline:
                raise Failure("%s inside a session: no prompt; the terminal got:\n%r" % (argv, term.out[-3000:]))
            term.pause(0.2)
        term.pause(1)
        if b"Holy Verse" in term.out[shown:]:
            raise Failure("%s inside a session showed a verse:\n%r" % (argv, term.out[-3000:]))
    for _ in nested:
        term.send(b"exit\r")
        term.pause(0.3)
    term.send(b"exit\r")
    code = term.wait()
    if code != 0:
        raise Failure("%s -l with nested logins ended with %d" % (shell, code))


def quiet_without_terminal(home, argv, **extra):
    """A login without a terminal: prints nothing, ends with 0."""
    r = subprocess.run(argv, env=env_for(home, **extra), cwd=home, stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=30)
    if r.returncode != 0 or r.stdout:
        raise Failure("%s: status %d, output %r" % (" ".join(argv), r.returncode, r.stdout))


def quiet_on_terminal(home, argv, **extra):
    """A non-interactive login shell on a terminal (`bash -lc true`)."""
    term = Pty(argv, env_for(home, **extra), home)
    code = term.wait(timeout=30)
    if code != 0 or visible(term.out):
        raise Failure("%s on a terminal: status %d, output %r" % (" ".join(argv), code, term.out))


def unchanged(home, before, what):
    after = snapshot(home)
    if after != before:
        changed = sorted(set(after.items()) ^ set(before.items()))
        raise Failure("%s changed the home: %r" % (what, changed))


def run_setup(home):
    """The README's keys for the installer with its defaults."""
    term = Pty([os.path.join(ROOT, "usr/bin/sorelt30-setup")], env_for(home, PATH="%s/usr/bin:/usr/bin:/bin" % ROOT), home)
    term.expect(b"Always Serving The Lord")
    term.pause(0.5)
    term.send(b"\r")
    term.pause(0.5)
    term.send(b"\x1bi")
    term.expect(b"Installation Menu")
    term.pause(0.3)
    term.send(b"\r")
    term.expect(b"Setup is about to add")
    term.pause(0.3)
    term.send(b"\x1ba")
    term.expect(b"Doesn't Exist")
    term.pause(0.3)
    term.send(b"\r")
    term.expect(b"Installation Complete.")
    term.pause(7)  # the box stands for 5.5 seconds
    term.send(b"\x1bx")
    code = term.wait()
    if code != 0:
        raise Failure("setup ended with %d" % code)


def main():
    if not INSTALLED and os.path.exists("/etc/profile.d/sorelt30.sh"):
        raise Failure("this machine has the package installed; its own hook would run too")
    drive = ".local/share/sorelt30/drive_c"
    cases = 0

    # A user who never ran setup: nothing, and nothing made in the home.
    fresh = make_home("fresh")
    before = start = snapshot(fresh)
    for shell in ("/bin/bash", "/bin/dash"):
        login(fresh, shell, 0)
        cases += 1
    quiet_on_terminal(fresh, ["/bin/bash", "-lc", "true"])
    quiet_without_terminal(fresh, ["/bin/bash", "-lc", "true"])
    quiet_without_terminal(fresh, ["/bin/sh", "-l"])
    cases += 3
    # Relative XDG folders are ignored, as the programs ignore them: a drives file or
    # a drive C folder under such a name is not the user's, and nothing is made.
    os.makedirs(os.path.join(fresh, "cfg/sorelt30"))
    with open(os.path.join(fresh, "cfg/sorelt30/drives"), "w") as f:
        f.write("C=%s\n" % fresh)
    os.makedirs(os.path.join(fresh, "data/sorelt30/drive_c"))
    before = snapshot(fresh)
    login(fresh, "/bin/bash", 0, XDG_CONFIG_HOME="cfg")
    login(fresh, "/bin/dash", 0, XDG_DATA_HOME="data")
    cases += 2
    unchanged(fresh, before, "a login with relative XDG folders")
    shutil.rmtree(os.path.join(fresh, "cfg"))
    shutil.rmtree(os.path.join(fresh, "data"))
    unchanged(fresh, start, "a login before setup")

    # The same user after the installer, driven with the README's keys.
    run_setup(fresh)
    with open(os.path.join(fresh, drive, "AutoExec.bat"), "rb") as f:
        if f.read() != b"C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n":
            raise Failure("setup wrote an unexpected AutoExec.bat")
    ini = os.path.join(fresh, drive, "SORELT30/Sorelt30.ini")
    positions = [open(ini, "rb").read()]
    for shell in ("/bin/bash", "/bin/dash"):
        login(fresh, shell, 1)
        positions.append(open(ini, "rb").read())
        if positions[-1] == positions[-2]:
            raise Failure("%s -l did not move the rotation on" % shell)
        cases += 1
    # One verse per login session: login shells started inside it show none and
    # leave the rotation where it is.
    nested = ["/bin/bash -l", "/bin/sh -l"]
    if shutil.which("tmux"):
        # A tmux window: its shell is a login shell in a session of its own.
        nested.append("tmux -L sorelt-check -f /dev/null new-session '/bin/bash -l'")
    nested_logins(fresh, "/bin/bash", nested)
    positions.append(open(ini, "rb").read())
    if positions[-1] == positions[-2]:
        raise Failure("the session's own login did not move the rotation on")
    cases += 1
    # The next login is a new session: one verse again (as after a new console,
    # ssh or su -l login), and a relative XDG_DATA_HOME does not hide the drive.
    login(fresh, "/bin/dash", 1, XDG_DATA_HOME="data")
    positions.append(open(ini, "rb").read())
    if positions[-1] == positions[-2]:
        raise Failure("a new login session did not move the rotation on")
    cases += 1
    before = snapshot(fresh)
    # Where no full-screen program can show, a login prints nothing and changes
    # nothing; the rotation stays.
    for term in (None, "", "dumb", "no-such-terminal-type"):
        login(fresh, "/bin/bash", 0, TERM=term)
        cases += 1
    unchanged(fresh, before, "a login where TERM cannot show a full screen")
    quiet_on_terminal(fresh, ["/bin/bash", "-lc", "true"])
    quiet_without_terminal(fresh, ["/bin/bash", "-lc", "true"])
    quiet_without_terminal(fresh, ["/bin/sh", "-l"])
    cases += 3
    unchanged(fresh, before, "a login without a terminal or not interactive")

    # A user who also keeps the README's profile line sees one verse, not two.
    both = make_home("both", readme_line=True)
    shutil.copytree(os.path.join(fresh, ".local/share"), os.path.join(both, ".local/share"))
    for shell in ("/bin/bash", "/bin/dash"):
        login(both, shell, 1)
        cases += 1

    # autoexec not on PATH: nothing, even with a drive in place. (The installed
    # package always has it on PATH.)
    if not INSTALLED:
        gone = make_home("no-autoexec", package_path=False)
        shutil.copytree(os.path.join(fresh, ".local/share"), os.path.join(gone, ".local/share"))
        before = snapshot(gone)
        login(gone, "/bin/bash", 0)
        unchanged(gone, before, "a login without autoexec")
        cases += 1

    # A start line whose program is missing: quiet, and nothing made.
    missing = make_home("missing-program")
    os.makedirs(os.path.join(missing, drive))
    with open(os.path.join(missing, drive, "AutoExec.bat"), "wb") as f:
        f.write(b"C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n")
    before = snapshot(missing)
    for shell in ("/bin/bash", "/bin/dash"):
        login(missing, shell, 0)
        cases += 1
    unchanged(missing, before, "a start line whose program is missing")

    # A drive table naming a folder that is not there: quiet, and nothing made.
    absent = os.path.join(WORK, "absent-drive")
    nodrive = make_home("missing-drive")
    before = snapshot(nodrive)
    login(nodrive, "/bin/bash", 0, SORELT_DRIVES="C=" + absent)
    cases += 1
    unchanged(nodrive, before, "a missing drive folder")
    if os.path.exists(absent):
        raise Failure("a login made the missing drive folder")

    # Under set -eu, with autoexec failing (drive C not in the table): the login goes on.
    strict = make_home("strict", strict=True)
    before = snapshot(strict)
    for shell in ("/bin/bash", "/bin/dash"):
        login(strict, shell, 0, SORELT_DRIVES="D=" + strict)
        cases += 1
    unchanged(strict, before, "a failing autoexec under set -eu")

    print("check-login: %d login cases passed" % cases)


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired) as e:
        print("check-login: FAILED: %s" % e, file=sys.stderr)
        sys.exit(1)
