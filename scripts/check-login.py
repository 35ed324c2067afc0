#!/usr/bin/env python3
"""Logins as a user sees them, with the Debian package unpacked into a scratch root,
or installed.

    check-login.py ROOT WORK

ROOT is the unpacked package (dpkg -x), or / for the installed package (what the
autopkgtest runs); WORK an empty folder for the homes. With the installed package
/etc/profile runs the system's hook itself, and PATH is the system's.

With an unpacked package nothing of the machine's takes part, whether the package is
installed on it or not: each home's ~/.profile does what /etc/profile does once the
package is installed (the package's PATH, then its hook in etc/profile.d), so the
login shells run the hook from ROOT; PATH is ROOT's usr/bin and a folder of links to
the few tools the logins and the package's programs start by name; bash reads no
profile of the machine's (--noprofile, the home's ~/.profile as its start-up file);
dash and sh, which read /etc/profile at every login, read an empty one of the check's
own, put in its place in a mount namespace of the check's, as is an empty
/etc/bash.bashrc, which bash reads before its start-up file. The namespace is made
as root, otherwise in a user namespace too where the kernel allows one; where
neither can be, the dash and sh cases are skipped, and the check says so.

Shells run on pseudo-terminals (or without one) with a clean environment. The cases:
nothing before setup, setup driven with the README's keys, then one verse per login
session. Exits non-zero on the first failure, naming the case, with the terminal's
last screen and the exit status of each command that case ran there.
"""
import ctypes
import fcntl
import hashlib
import os
import pty
import re
import select
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time
import traceback

from terminal_screen import Screen

ROOT = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2])
# The package is installed: /etc/profile runs its hook at every login.
INSTALLED = ROOT == "/"
HOOK = os.path.join(ROOT, "etc/profile.d/sorelt30.sh")
BASH = "/bin/bash"
# The tools the logins start by name (tmux where it is there), and those the
# package's sorelt30-setup script starts.
TOOLS = ("sh", "bash", "dash", "tmux", "dirname", "readlink")
# PATH with the unpacked package before ~/.profile adds the package's usr/bin: the
# folder of links to TOOLS.
BASE_PATH = "/usr/bin:/bin" if INSTALLED else os.path.join(WORK, "bin")
# The socket name of the tmux server that the check starts, its own, and whether it
# has started it.
TMUX_SERVER = "sorelt-check-%d" % os.getpid()
TMUX_STARTED = False
PROMPT = b"READY> "
# The size of every pseudo-terminal of the check.
ROWS, COLS = 25, 80
ESCAPES = re.compile(rb"\x1b\[[0-9;?<=>]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


class Failure(Exception):
    """A failed case; `term` is the Pty it ran on, if any, whose screen and statuses
    the report shows."""

    def __init__(self, message, term=None):
        super().__init__(message)
        self.term = term


def link_tools():
    """The folder of BASE_PATH: a link to each of TOOLS found on this machine."""
    os.makedirs(BASE_PATH)
    for name in TOOLS:
        tool = shutil.which(name, path=os.environ.get("PATH", "") + ":/usr/bin:/bin")
        if tool:
            os.symlink(tool, os.path.join(BASE_PATH, name))
        elif name != "tmux":
            raise Failure("no %s on this machine" % name)


CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_BIND = 0x1000
MS_REC = 0x4000
MS_PRIVATE = 0x40000


def private_profile():
    """Puts empty files of the check's own in the place of the shells' start-up files
    in /etc for this process and all it starts, in a mount namespace of their own: as
    root, only that; otherwise in a new user namespace as well, where this user keeps
    their own ids. Returns None when done, else why it could not be done."""
    files = [f for f in ("/etc/profile", "/etc/bash.bashrc") if os.path.exists(f)]
    if not files:
        return None
    empty = os.path.join(WORK, "etc-empty")
    with open(empty, "w") as f:
        f.write("# The login check's: each home's ~/.profile runs the package's hook.\n")
    libc = ctypes.CDLL(None, use_errno=True)
    uid, gid = os.geteuid(), os.getegid()

    def failed(what):
        return "%s: %s" % (what, os.strerror(ctypes.get_errno()))

    if uid == 0:
        if libc.unshare(CLONE_NEWNS) != 0:
            return failed("unshare")
    else:
        if libc.unshare(CLONE_NEWNS | CLONE_NEWUSER) != 0:
            return failed("unshare of a user namespace")
        # This process is in the new user namespace from here on: the maps must
        # be written for it to be this user still.
        for name, line in (("uid_map", "%d %d 1" % (uid, uid)), ("setgroups", "deny"),
                           ("gid_map", "%d %d 1" % (gid, gid))):
            with open("/proc/self/" + name, "w") as f:
                f.write(line)
    # Private first, so that the bind mounts stay in this namespace.
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return failed("mount --make-rprivate /")
    for f in files:
        if libc.mount(os.fsencode(empty), os.fsencode(f), None, MS_BIND, None) != 0:
            return failed("mount --bind over " + f)
    return None


# Why the check could not have an /etc/profile of its own; None when it has one, or
# needs none (the installed package).
NO_PRIVATE_PROFILE = None
skipped = 0


def can_run(shell):
    """Whether `shell` can run here as a login shell: with the unpacked package, a
    shell other than bash reads /etc/profile, so only where that is the check's own."""
    return INSTALLED or shell == BASH or NO_PRIVATE_PROFILE is None


def runs(shell):
    """can_run, counting a case skipped when not."""
    global skipped
    if can_run(shell):
        return True
    skipped += 1
    return False


def login_shells():
    """bash and dash, those of them that can run here."""
    return [shell for shell in (BASH, "/bin/dash") if runs(shell)]


def login_argv(shell, home):
    """An interactive login shell, `shell -l`, as the check starts it."""
    if shell == BASH and not INSTALLED:
        return [BASH, "--noprofile", "--rcfile", os.path.join(home, ".profile"), "-i"]
    return [shell, "-l"]


def bash_lc(home, command):
    """A non-interactive login bash, `bash -lc COMMAND`, as the check starts it, and
    the variables it needs for that."""
    if INSTALLED:
        return [BASH, "-lc", command], {}
    return [BASH, "--noprofile", "-lc", command], {"BASH_ENV": os.path.join(home, ".profile")}


def env_for(home, **extra):
    env = {
        "HOME": home,
        "PATH": BASE_PATH,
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


def readme_profile_line():
    """The line that README.md tells users to add to ~/.profile: the first line naming
    sorelt30-autoexec after the words that introduce it."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")) as f:
        text = f.read()
    after = text[text.index("line at the end of your login profile"):]
    return next(line.strip() for line in after.splitlines() if "sorelt30-autoexec" in line and line.startswith("    "))


def make_home(name, readme_line=False, package_path=True, strict=False):
    home = os.path.join(WORK, name)
    os.makedirs(home)
    if INSTALLED:
        lines = ["# /etc/profile has run the installed hook."]
        if strict:
            # The hook once more, as a first run, under set -eu.
            lines += ["unset SORELT30_SESSION", "set -eu", '. "%s"' % HOOK, "set +eu"]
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
        # The README's profile line, as the README has it.
        lines.append(readme_profile_line())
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


def describe_status(status):
    """A wait status as a report tells it."""
    if os.WIFSIGNALED(status):
        return "killed by signal %d" % os.WTERMSIG(status)
    return "status %d" % os.waitstatus_to_exitcode(status)


class Pty:
    # The terminal started last, for the report of a fault of the check itself.
    last = None

    def __init__(self, argv, env, cwd):
        Pty.last = self
        self.out = b""
        self.screen = Screen(ROWS, COLS)
        self.name = shlex.join(argv)
        # The commands run on this terminal besides its own, with their statuses.
        self.statuses = []
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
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
            self.screen.feed(data)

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
                      % (text, start, self.out[-3000:]), self)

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
        _, self.status = os.waitpid(self.pid, 0)
        raise Failure("did not end; the terminal got:\n%r" % self.out[-3000:], self)

    def report(self):
        """The terminal's last screen, then how its own command and those run on it
        ended."""
        self._reap()
        if self.status is None:
            own = "still running"
        else:
            own = describe_status(self.status)
        lines = [self.screen.report(), "  how the commands on this terminal ended, its own first:",
                 "    %s: %s" % (self.name, own)]
        lines += ["    %s: %s" % (command, status) for command, status in self.statuses]
        return "\n".join(lines)


def visible(data):
    """The characters a terminal shows, without control sequences and blanks."""
    return re.sub(rb"[\s\x00-\x1f]", b"", ESCAPES.sub(b"", data))


def login(home, shell, verses, **extra):
    """An interactive login on a pseudo-terminal: `shell -l`, Alt+C for each verse
    program that comes up, then `exit`. Checks that exactly `verses` came up, that
    the shell printed nothing else of ours, and that it ended with status 0."""
    term = Pty(login_argv(shell, home), env_for(home, **extra), home)
    for n in range(verses):
        term.expect(b"Holy Verse")
        term.pause(0.5)
        term.send(b"\x1bc")
        shown = len(term.out)
        # The prompt must come without a second Alt+C: a second verse program would
        # wait for one.
        term.expect(PROMPT, timeout=20)
        if b"Holy Verse" in term.out[shown:]:
            raise Failure("%s -l showed a second verse:\n%r" % (shell, term.out[-3000:]), term)
    if verses == 0:
        at = term.expect(PROMPT)
        before = visible(term.out[:at])
        if before:
            raise Failure("%s -l printed before its prompt: %r" % (shell, before), term)
    term.send(b"exit\r")
    code = term.wait()
    if code != 0:
        raise Failure("%s -l ended with %d" % (shell, code), term)
    if verses == 0 and b"Holy Verse" in term.out:
        raise Failure("%s -l showed a verse" % shell, term)


# Typed after each command started inside a session, so that its shell says how the
# command ended: a command that ends at once (a tmux that cannot start) is told from
# one whose shell has come up, by its status rather than its parent's prompt.
STATUS_MARK = "sorelt-check-status"
STATUS = re.compile(rb"sorelt-check-status=(\d+)")


def nested_logins(home, shell, nested):
    """A login that shows its verse, then login shells started inside the session
    (`bash -l`, `sh -l`, ...), each given as its argv and each inside the one
    before: each comes to its prompt without a verse, and each ends with status 0 at
    `exit`."""
    term = Pty(login_argv(shell, home), env_for(home), home)
    term.expect(b"Holy Verse")
    term.pause(0.5)
    term.send(b"\x1bc")
    term.expect(PROMPT, timeout=20)
    for argv in nested:
        command = shlex.join(argv)
        shown = len(term.out)
        term.statuses.append([command, "still running"])
        term.send(("%s; echo %s=$?\r" % (command, STATUS_MARK)).encode())
        # The nested shell's own prompt, or the status of a command that ended.
        deadline = time.monotonic() + 30
        while PROMPT not in term.out[shown:] and not STATUS.search(term.out, shown):
            if time.monotonic() > deadline:
                raise Failure("%s inside a session: no prompt; the terminal got:\n%r"
                              % (command, term.out[-3000:]), term)
            term.pause(0.2)
        term.pause(1)
        ended = STATUS.search(term.out, shown)
        if ended:
            term.statuses[-1][1] = "status " + ended.group(1).decode()
            raise Failure("%s inside a session ended with status %s before its shell came up"
                          % (command, ended.group(1).decode()), term)
        if b"Holy Verse" in term.out[shown:]:
            raise Failure("%s inside a session showed a verse:\n%r" % (command, term.out[-3000:]), term)
    for entry in reversed(term.statuses):
        shown = len(term.out)
        term.send(b"exit\r")
        deadline = time.monotonic() + 20
        while not STATUS.search(term.out, shown):
            if time.monotonic() > deadline:
                raise Failure("%s inside a session did not end at exit" % entry[0], term)
            term.pause(0.2)
        status = STATUS.search(term.out, shown).group(1).decode()
        entry[1] = "status " + status
        if status != "0":
            raise Failure("%s inside a session ended with status %s" % (entry[0], status), term)
    term.send(b"exit\r")
    code = term.wait()
    if code != 0:
        raise Failure("%s -l with nested logins ended with %d" % (shell, code), term)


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
        raise Failure("%s on a terminal: status %d, output %r" % (" ".join(argv), code, term.out), term)


def unchanged(home, before, what):
    after = snapshot(home)
    if after != before:
        changed = sorted(set(after.items()) ^ set(before.items()))
        raise Failure("%s changed the home: %r" % (what, changed))


def run_setup(home):
    """The README's keys for the installer with its defaults."""
    term = Pty([os.path.join(ROOT, "usr/bin/sorelt30-setup")],
               env_for(home, PATH="%s:%s" % (os.path.join(ROOT, "usr/bin"), BASE_PATH)), home)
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
        raise Failure("setup ended with %d" % code, term)


def quiet_logins(home):
    """The logins without a terminal or not interactive: `bash -lc true` on a
    terminal and without one, `sh -l` without one. Returns how many ran."""
    argv, extra = bash_lc(home, "true")
    quiet_on_terminal(home, argv, **extra)
    quiet_without_terminal(home, argv, **extra)
    if not runs("/bin/sh"):
        return 2
    quiet_without_terminal(home, ["/bin/sh", "-l"])
    return 3


def main():
    global NO_PRIVATE_PROFILE, TMUX_STARTED
    if not INSTALLED:
        NO_PRIVATE_PROFILE = private_profile()
        if NO_PRIVATE_PROFILE:
            print("check-login: the dash and sh logins are skipped, and bash reads the machine's "
                  "/etc/bash.bashrc: /etc/profile could not be made the check's own (%s); they run as root, "
                  "or where the kernel lets a user make a user namespace" % NO_PRIVATE_PROFILE, file=sys.stderr)
        link_tools()
    drive = ".local/share/sorelt30/drive_c"
    cases = 0

    # A user who never ran setup: nothing, and nothing made in the home.
    fresh = make_home("fresh")
    before = start = snapshot(fresh)
    for shell in login_shells():
        login(fresh, shell, 0)
        cases += 1
    cases += quiet_logins(fresh)
    # Relative XDG folders are ignored, as the programs ignore them: a drives file or
    # a drive C folder under such a name is not the user's, and nothing is made.
    os.makedirs(os.path.join(fresh, "cfg/sorelt30"))
    with open(os.path.join(fresh, "cfg/sorelt30/drives"), "w") as f:
        f.write("C=%s\n" % fresh)
    os.makedirs(os.path.join(fresh, "data/sorelt30/drive_c"))
    before = snapshot(fresh)
    login(fresh, BASH, 0, XDG_CONFIG_HOME="cfg")
    cases += 1
    if runs("/bin/dash"):
        login(fresh, "/bin/dash", 0, XDG_DATA_HOME="data")
        cases += 1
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
    for shell in login_shells():
        login(fresh, shell, 1)
        positions.append(open(ini, "rb").read())
        if positions[-1] == positions[-2]:
            raise Failure("%s -l did not move the rotation on" % shell)
        cases += 1
    # One verse per login session: login shells started inside it show none and
    # leave the rotation where it is.
    nested = [login_argv(BASH, fresh)]
    if can_run("/bin/sh"):
        nested.append(login_argv("/bin/sh", fresh))
    if shutil.which("tmux", path=BASE_PATH):
        # A tmux window: its shell is a login shell in a session of its own. A server
        # of this run's own, so that a run beside this one is never its client.
        nested.append(["tmux", "-L", TMUX_SERVER, "-f", "/dev/null", "new-session",
                       shlex.join(login_argv(BASH, fresh))])
        TMUX_STARTED = True
    nested_logins(fresh, BASH, nested)
    positions.append(open(ini, "rb").read())
    if positions[-1] == positions[-2]:
        raise Failure("the session's own login did not move the rotation on")
    cases += 1
    # The next login is a new session: one verse again (as after a new console,
    # ssh or su -l login), and a relative XDG_DATA_HOME does not hide the drive.
    login(fresh, "/bin/dash" if can_run("/bin/dash") else BASH, 1, XDG_DATA_HOME="data")
    positions.append(open(ini, "rb").read())
    if positions[-1] == positions[-2]:
        raise Failure("a new login session did not move the rotation on")
    cases += 1
    before = snapshot(fresh)
    # Where no full-screen program can show, a login prints nothing and changes
    # nothing; the rotation stays.
    for term in (None, "", "dumb", "no-such-terminal-type"):
        login(fresh, BASH, 0, TERM=term)
        cases += 1
    unchanged(fresh, before, "a login where TERM cannot show a full screen")
    cases += quiet_logins(fresh)
    unchanged(fresh, before, "a login without a terminal or not interactive")

    # A user who also keeps the README's profile line sees one verse, not two.
    both = make_home("both", readme_line=True)
    shutil.copytree(os.path.join(fresh, ".local/share"), os.path.join(both, ".local/share"))
    for shell in login_shells():
        login(both, shell, 1)
        cases += 1

    # The package removed but not purged: the hook, a conffile, stays, and
    # sorelt30-autoexec is gone from PATH. Nothing is shown, printed or changed, even
    # for a user with a drive and under set -eu. (The installed package always has it.)
    if not INSTALLED:
        for name, strict in (("removed", False), ("removed-strict", True)):
            gone = make_home(name, package_path=False, strict=strict)
            shutil.copytree(os.path.join(fresh, ".local/share"), os.path.join(gone, ".local/share"))
            before = snapshot(gone)
            for shell in login_shells():
                login(gone, shell, 0)
                cases += 1
            cases += quiet_logins(gone)
            unchanged(gone, before, "a login with the package removed")

    # A start line whose program is missing: quiet, and nothing made.
    missing = make_home("missing-program")
    os.makedirs(os.path.join(missing, drive))
    with open(os.path.join(missing, drive, "AutoExec.bat"), "wb") as f:
        f.write(b"C:\\SORELT30\\SORELT30.EXE \\SORELT30\r\n")
    before = snapshot(missing)
    for shell in login_shells():
        login(missing, shell, 0)
        cases += 1
    unchanged(missing, before, "a start line whose program is missing")

    # A drive table naming a folder that is not there: quiet, and nothing made.
    absent = os.path.join(WORK, "absent-drive")
    nodrive = make_home("missing-drive")
    before = snapshot(nodrive)
    login(nodrive, BASH, 0, SORELT_DRIVES="C=" + absent)
    cases += 1
    unchanged(nodrive, before, "a missing drive folder")
    if os.path.exists(absent):
        raise Failure("a login made the missing drive folder")

    # Under set -eu, with sorelt30-autoexec failing (drive C not in the table): the
    # login goes on.
    strict = make_home("strict", strict=True)
    before = snapshot(strict)
    for shell in login_shells():
        login(strict, shell, 0, SORELT_DRIVES="D=" + strict)
        cases += 1
    unchanged(strict, before, "a failing sorelt30-autoexec under set -eu")

    if skipped:
        print("check-login: %d login cases passed, %d skipped (dash and sh: %s)"
              % (cases, skipped, NO_PRIVATE_PROFILE))
    else:
        print("check-login: %d login cases passed" % cases)


def stop_tmux():
    """Ends the check's tmux server, which a failed case can leave running. The tmux
    that failed may be one that cannot even do that."""
    tmux = shutil.which("tmux", path=BASE_PATH)
    if tmux and TMUX_STARTED:
        try:
            subprocess.run([tmux, "-L", TMUX_SERVER, "kill-server"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        except (OSError, subprocess.SubprocessError):
            pass


if __name__ == "__main__":
    try:
        main()
    except (Failure, subprocess.TimeoutExpired) as e:
        print("check-login: FAILED: %s" % e, file=sys.stderr)
        if isinstance(e, Failure) and e.term is not None:
            print(e.term.report(), file=sys.stderr)
        stop_tmux()
        sys.exit(1)
    except Exception:
        # A fault of the check itself (a write to a terminal whose shell has gone):
        # its traceback, and the terminal it last started.
        traceback.print_exc()
        if Pty.last is not None:
            print("check-login: the last terminal the check started:", file=sys.stderr)
            print(Pty.last.report(), file=sys.stderr)
        stop_tmux()
        sys.exit(1)
