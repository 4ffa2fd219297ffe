#!/usr/bin/python3
"""Measures how fast each program starts and how much memory it takes, beside the floors of the
same run, run by hand:

    /usr/bin/python3 bench/start_and_size.py [--rounds 41] [--before BUILD_DIR]
                                             [--archive tanglo-V-linux-M.tar.gz ...]

Every figure is the median of the rounds; the programs and their floors take turns round by
round, so that the load of the machine weighs on both alike. The caller's line is a
pseudo-terminal that the door opens as a device (TANGLO_COM1=/dev/pts/N), the console is off
(TANGLO_CONSOLE=none), the game exists and the clock is real.

- `./TANGLO _TANGLO.C01` (the launcher, then the game) until the main-menu prompt has come,
  beside `sh -c 'exec cat FILE'` until its first byte has come (a program that starts another);
- `./TANGLO /V` as a whole process, beside `cat FILE` as a whole process;
- TANGLO-M.OVL started on its own until its main-menu prompt, TANGLO-S.OVL from the sysop's "S"
  at the main menu until its prompt (the hand-over), TANGLOSU.OVL (with its console on a
  pseudo-terminal, which it needs) until its first prompt, each beside `cat FILE` until its first
  byte;
- the peak resident memory of each program (VmHWM as it waits at its prompt; TANGLO at its
  notice for a node that is not installed) beside that of cat waiting for input;
- the write calls of one board draw (from /proc/PID/io, the console being off) and, when strace
  is installed, the calls that force a file to the disk on the way to the main-menu prompt, and
  the system calls up to the main-menu prompt's wait (with the openings of the node record and
  the player file and the readings of the game directory) and of the hand-over, beside those of
  sh -c 'exec cat FILE' up to its first byte.

The caller's terminal answers the door's question about its code page at once, as a terminal
does; one row shows the start with a terminal that does not answer (the door waits for it until
its deadline). FILE is the title screen TANGLO.TGR. The build comes from TANGLO_BUILD_DIR (default
/work/main/build); --before adds a column for another build measured in the same rounds. Each
--archive is a release archive, unpacked and measured in the same rounds as figures of its own:
one of another machine runs under qemu-user (through binfmt_misc, as scripts/test sets it up),
so its figures are those of the emulation and are not set against the floors of this machine.
"""

import argparse
import os
import platform
import subprocess
import re
import select
import shutil
import signal
import statistics
import sys
import tempfile
import time
import tty
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from game_steps import BOARD_PROMPT, MENU_PROMPT, shown  # noqa: E402
from tanglo_harness import BUILD_DIR, GameDir, install, make_seed_game  # noqa: E402

FLOOR_FILE = "TANGLO.TGR"
MAINTENANCE_PROMPT = shown("Enter Command: ")
INSTALLER_PROMPT = re.compile(re.escape("Select [I]nstall or [Q]uit: "))
CSI = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")
DEADLINE = 30


class Pty:
    """A raw pseudo-terminal: the bench reads the master, a program gets the slave."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.name = os.ttyname(self.slave)
        os.set_blocking(self.master, False)

    def drain(self) -> None:
        while select.select([self.master], [], [], 0)[0]:
            try:
                if not os.read(self.master, 65536):
                    return
            except OSError:
                return

    def close(self) -> None:
        os.close(self.master)
        os.close(self.slave)


# The door's question to the caller's terminal (two cursor position reports around a UTF-8 "é"),
# and the answers of a terminal that shows code page 437: "é" took two columns.
CURSOR_QUESTION = b"\x1b[6n"
CP437_ANSWERS = (b"\x1b[1;1R", b"\x1b[1;3R")


def read_until(fd: int, test, received: bytearray | None = None, answers: bool = True) -> float:
    """Reads fd until test(everything read) holds; returns the moment it did. With answers, the
    reader answers the door's cursor position questions at once, as a terminal does."""
    received = bytearray() if received is None else received
    poller = select.poll()
    poller.register(fd, select.POLLIN)
    deadline = time.perf_counter() + DEADLINE
    asked = received.count(CURSOR_QUESTION)
    while not test(received):
        if not poller.poll(max(deadline - time.perf_counter(), 0) * 1000):
            raise RuntimeError(f"timed out; received {bytes(received[-300:])!r}")
        try:
            received += os.read(fd, 65536)
        except BlockingIOError:
            continue
        while answers and received.count(CURSOR_QUESTION) > asked:
            os.write(fd, CP437_ANSWERS[min(asked, 1)])
            asked += 1
    return time.perf_counter()


def caller_shows(pattern: re.Pattern):
    return lambda data: pattern.search(bytes(data).decode("cp437")) is not None


def console_shows(pattern: re.Pattern):
    return lambda data: pattern.search(CSI.sub(b"", bytes(data)).decode("utf-8", "replace"))


def spawn(game: GameDir, argv: list[str], env: dict[str, str], stdout: int | str,
          stdin: int | None = None) -> int:
    """Starts the program in the game directory with stdout on the descriptor (or a path),
    stdin on /dev/null unless given, stderr on /dev/null."""
    devnull = os.open(os.devnull, os.O_RDWR | os.O_CLOEXEC)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull if stdin is None else stdin, 0),
                   (os.POSIX_SPAWN_DUP2, devnull, 2)]
        if isinstance(stdout, str):
            actions.append((os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY, 0))
        else:
            actions.append((os.POSIX_SPAWN_DUP2, stdout, 1))
        old = os.getcwd()
        os.chdir(game.path)
        try:
            program = argv[0] if argv[0].startswith("/") else str(game.path / argv[0])
            return os.posix_spawn(program, argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(old)
    finally:
        os.close(devnull)


def environment(game: GameDir, line: Pty | None, console: str = "none") -> dict[str, str]:
    env = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/root"), "LANG": "C.UTF-8",
           "TERM": "xterm", "TANGLO_CONSOLE": console}
    env.update(game.env)
    if line is not None:
        env["TANGLO_COM1"] = line.name
    return env


def peak_rss_kb(pid: int) -> int:
    for text in Path(f"/proc/{pid}/status").read_text().splitlines():
        if text.startswith("VmHWM:"):
            return int(text.split()[1])
    raise RuntimeError("no VmHWM")


def write_calls(pid: int) -> int:
    for text in Path(f"/proc/{pid}/io").read_text().splitlines():
        if text.startswith("syscw:"):
            return int(text.split()[1])
    raise RuntimeError("no syscw")


def wait_exit(pid: int, line: Pty | None = None) -> float:
    """Waits for the exit, reading what the program sends meanwhile; returns the moment."""
    pidfd = os.pidfd_open(pid)
    try:
        poller = select.poll()
        poller.register(pidfd, select.POLLIN)
        if line is not None:
            poller.register(line.master, select.POLLIN)
        while True:
            ready = {fd for fd, _ in poller.poll(DEADLINE * 1000)}
            if not ready:
                raise RuntimeError("the program does not end")
            if pidfd in ready:
                at = time.perf_counter()
                os.waitpid(pid, 0)
                return at
            if line is not None:
                line.drain()
    finally:
        os.close(pidfd)


def wait_blocked(pid: int) -> None:
    """Waits until the process sleeps in a call that waits (poll, read), seen twice a
    millisecond apart."""
    deadline = time.monotonic() + DEADLINE
    asleep = 0
    while asleep < 2:
        if time.monotonic() > deadline:
            raise RuntimeError("the program never waits")
        state = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()[0]
        asleep = asleep + 1 if state == "S" else 0
        time.sleep(0.001)


def waiting_rss(game: GameDir, argv: list[str], reads_line: bool = False) -> int:
    """The peak resident memory of a program, in kB, once it waits (for input or a notice's
    time); its output goes to a pseudo-terminal, which is its input too with reads_line."""
    line = Pty()
    try:
        pid = spawn(game, argv, environment(game, None), line.slave,
                    stdin=line.slave if reads_line else None)
        wait_blocked(pid)
        rss = peak_rss_kb(pid)
        end(pid)
        return rss
    finally:
        line.close()


def end(pid: int, line: Pty | None = None) -> None:
    """Ends a door program as a hang-up does, or kills a program that has no line."""
    os.kill(pid, signal.SIGHUP if line is not None else signal.SIGKILL)
    wait_exit(pid, line)


class Subject:
    """One build installed into a game directory of its own (a node with an existing game)."""

    def __init__(self, root: Path, installed: Path, seed: Path):
        self.game = GameDir(root, installed)
        self.game.write_pat()
        self.game.write_node(1)
        self.game.copy_files(seed)
        (root / "NODE1").mkdir(exist_ok=True)

    def fresh_visit(self, name: str) -> None:
        for leftover in ("_TANGLO.XYZ", "_TANGLO.POS", "_TANGLO.TMP"):
            self.game.remove(leftover)
        self.game.write_door_sys(name=name)

    def launcher_to_menu(self, answers: bool = True) -> float:
        """The launcher's start to the game's main-menu prompt; the caller's terminal answers
        the door's question about its code page, or (answers False) does not, and the door
        waits for the answer until its deadline."""
        self.fresh_visit("JOHN DOE")
        line = Pty()
        try:
            start = time.perf_counter()
            pid = spawn(self.game, ["TANGLO", "_TANGLO.C01"], environment(self.game, line),
                        line.slave)
            at = read_until(line.master, caller_shows(MENU_PROMPT), answers=answers)
            end(pid, line)
            return at - start
        finally:
            line.close()

    def version_run(self) -> float:
        start = time.perf_counter()
        pid = spawn(self.game, ["TANGLO", "/V"], environment(self.game, None), os.devnull)
        return wait_exit(pid) - start

    def launcher_rss(self) -> int:
        """The launcher's peak resident memory as it waits at its notice for a node that is not
        installed (a process started from this script shares its memory until the exec, so the
        kernel's figure at the exit would be this script's)."""
        self.game.remove("_TANGLO.C07")
        # The notice waits only on a console: without one the launcher reports and ends.
        console = Pty()
        try:
            pid = spawn(self.game, ["TANGLO", "_TANGLO.C07"],
                        environment(self.game, None, console.name), console.slave)
            wait_blocked(pid)
            rss = peak_rss_kb(pid)
            end(pid)
            return rss
        finally:
            console.close()

    def game_visit(self) -> dict[str, float]:
        """TANGLO-M.OVL on its own as the node's sysop: its start, a board draw, the hand-over
        to TANGLO-S.OVL."""
        self.fresh_visit("JANE SYSOP")
        self.game.write_ver()
        self.game.write_pos("_TANGLO.C01")
        line = Pty()
        try:
            received = bytearray()
            start = time.perf_counter()
            pid = spawn(self.game, ["TANGLO-M.OVL", "0", "_TANGLO.C01"],
                        environment(self.game, line), line.slave)
            at_menu = read_until(line.master, caller_shows(MENU_PROMPT), received)
            figures = {"game": at_menu - start, "game rss": peak_rss_kb(pid)}
            before = write_calls(pid)
            received.clear()
            os.write(line.master, b"1")
            read_until(line.master, caller_shows(BOARD_PROMPT), received)
            figures["board writes"] = write_calls(pid) - before
            os.write(line.master, b"Q\r")
            received.clear()
            read_until(line.master, caller_shows(MENU_PROMPT), received)
            received.clear()
            start = time.perf_counter()
            os.write(line.master, b"S")
            at_prompt = read_until(line.master, caller_shows(MAINTENANCE_PROMPT), received)
            figures["maintenance"] = at_prompt - start
            figures["maintenance rss"] = peak_rss_kb(pid)
            end(pid, line)
            return figures
        finally:
            line.close()

    def installer_to_prompt(self) -> tuple[float, int]:
        console = Pty()
        try:
            start = time.perf_counter()
            pid = spawn(self.game, ["TANGLOSU.OVL"],
                        environment(self.game, None, console.name), console.slave)
            at = read_until(console.master, console_shows(INSTALLER_PROMPT))
            rss = peak_rss_kb(pid)
            end(pid)
            return at - start, rss
        finally:
            console.close()

    def disk_forcing_calls(self) -> int | None:
        """fsync and fdatasync calls of the launcher and the game up to the main-menu prompt."""
        strace = shutil.which("strace")
        if strace is None:
            return None
        self.fresh_visit("JOHN DOE")
        log = self.game.path / "strace.log"
        line = Pty()
        try:
            pid = spawn(self.game, [strace, "-f", "-qq", "-o", str(log), "-e",
                                    "trace=fsync,fdatasync,syncfs,sync_file_range",
                                    "./TANGLO", "_TANGLO.C01"],
                        environment(self.game, line), line.slave)
            read_until(line.master, caller_shows(MENU_PROMPT))
            # strace passes no SIGHUP on; the caller hangs up instead.
            os.close(line.master)
            line.master = os.open(os.devnull, os.O_RDONLY)
            wait_exit(pid)
        finally:
            line.close()
        calls = [text for text in log.read_text().splitlines() if "sync" in text]
        log.unlink()
        return len(calls)


    def traced(self, argv: list[str], log: Path, steps) -> list[str]:
        """The calls of the programs (strace -f -y, every call) while steps(line) drives them;
        the caller then hangs up (strace passes no SIGHUP on)."""
        line = Pty()
        try:
            pid = spawn(self.game, [shutil.which("strace"), "-f", "-qq", "-y", "-o", str(log)] +
                        argv, environment(self.game, line), line.slave)
            steps(line)
            os.close(line.master)
            line.master = os.open(os.devnull, os.O_RDONLY)
            wait_exit(pid)
        finally:
            line.close()
        calls = log.read_text().splitlines()
        log.unlink()
        return calls

    def call_counts(self) -> dict[str, int] | None:
        """System calls of the launcher and the game up to the main-menu prompt's wait, the
        openings of the node record and the player file among them and the readings of the game
        directory; and those of the hand-over, from the sysop's "S" to the maintenance
        program's wait for its command."""
        if shutil.which("strace") is None:
            return None
        log = self.game.path / "calls.log"
        self.fresh_visit("JOHN DOE")
        start = until_key_wait(self.traced(
            ["./TANGLO", "_TANGLO.C01"], log,
            lambda line: read_until(line.master, caller_shows(MENU_PROMPT))))
        counts = {"start": len(start),
                  "start C01": sum(1 for c in start if OPEN_CALL.search(c) and "_TANGLO.C01" in c),
                  "start PLA": sum(1 for c in start if OPEN_CALL.search(c) and "_TANGLO.PLA" in c),
                  "start listings": sum(1 for c in start if LISTING_CALL.search(c))}
        self.fresh_visit("JANE SYSOP")
        self.game.write_ver()
        self.game.write_pos("_TANGLO.C01")

        def to_maintenance(line):
            read_until(line.master, caller_shows(MENU_PROMPT))
            time.sleep(0.2)  # the menu's wait begins
            os.write(line.master, b"S")
            read_until(line.master, caller_shows(MAINTENANCE_PROMPT))

        calls = self.traced(["./TANGLO-M.OVL", "0", "_TANGLO.C01"], log, to_maintenance)
        key = next(n for n, c in enumerate(calls) if KEY_READ.search(c))
        counts["hand-over"] = len(until_key_wait(calls[key:]))
        return counts


# What strace -y writes for the calls that the counts pick out.
OPEN_CALL = re.compile(r"\bopenat\(")
LISTING_CALL = re.compile(r"\bgetdents64\(\d+<[^>]*>, [^)]*\) = [1-9]")
KEY_READ = re.compile(r'\bread\(\d+</dev/pts/\d+>, "S"')
KEY_WAIT = re.compile(r"\bpoll\(\[.*\], \d+, (\d+)\)")


def until_key_wait(calls: list[str]) -> list[str]:
    """The calls before the first wait for a key (a poll of the inactivity minutes)."""
    for n, call in enumerate(calls):
        waited = KEY_WAIT.search(call)
        if waited and int(waited.group(1)) >= 60000:
            return calls[:n]
    return calls


class Floor:
    """cat on the same kind of pseudo-terminal."""

    def __init__(self, game: GameDir):
        self.game = game
        self.file = str(game.path / FLOOR_FILE)

    def first_byte(self, argv: list[str]) -> float:
        line = Pty()
        try:
            start = time.perf_counter()
            pid = spawn(self.game, argv, environment(self.game, None), line.slave)
            at = read_until(line.master, lambda data: len(data) > 0)
            wait_exit(pid, line)
            return at - start
        finally:
            line.close()

    def chain(self) -> float:
        return self.first_byte(["/bin/sh", "-c", f"exec cat {self.file}"])

    def cat(self) -> float:
        return self.first_byte(["/bin/cat", self.file])

    def whole(self) -> float:
        line = Pty()
        try:
            start = time.perf_counter()
            pid = spawn(self.game, ["/bin/cat", self.file], environment(self.game, None),
                        line.slave)
            return wait_exit(pid, line) - start
        finally:
            line.close()

    def chain_calls(self) -> int | None:
        """System calls of sh -c 'exec cat FILE' up to its first byte."""
        if shutil.which("strace") is None:
            return None
        log = self.game.path / "calls.log"
        line = Pty()
        try:
            pid = spawn(self.game, [shutil.which("strace"), "-f", "-qq", "-y", "-o", str(log),
                                    "/bin/sh", "-c", f"exec cat {self.file}"],
                        environment(self.game, None), line.slave)
            wait_exit(pid, line)
        finally:
            line.close()
        calls = log.read_text().splitlines()
        log.unlink()
        first = next(n for n, c in enumerate(calls) if re.search(r"\bwrite\(1<", c))
        return first + 1

    def rss(self) -> int:
        """cat's peak resident memory as it waits for input after the file."""
        return waiting_rss(self.game, ["/bin/cat", self.file, "-"], reads_line=True)


def measure_round(subject: Subject, floor: Floor, into: dict[str, list[float]]) -> None:
    def put(name, value):
        into.setdefault(name, []).append(value)

    put("chain floor", floor.chain())
    put("launcher", subject.launcher_to_menu())
    put("launcher silent", subject.launcher_to_menu(answers=False))
    put("cat whole", floor.whole())
    put("version", subject.version_run())
    put("cat first", floor.cat())
    for name, value in subject.game_visit().items():
        put(name, value)
    installer = subject.installer_to_prompt()
    put("installer", installer[0])
    put("installer rss", installer[1])

ROWS = [
    # figure, key, floor key, floor text, unit, target
    ("./TANGLO _TANGLO.C01 to main-menu prompt", "launcher", "chain floor",
     "sh -c 'exec cat FILE', 1st byte", "ms", "<= 1.5"),
    ("the same, the terminal not answering", "launcher silent", "chain floor",
     "sh -c 'exec cat FILE', 1st byte", "ms", ""),
    ("./TANGLO /V, whole process", "version", "cat whole", "cat FILE, whole process", "ms",
     "<= 1.3"),
    ("TANGLO-M.OVL start to main-menu prompt", "game", "cat first", "cat FILE, 1st byte", "ms",
     ""),
    ("\"S\" to TANGLO-S.OVL's prompt (hand-over)", "maintenance", "cat first",
     "cat FILE, 1st byte", "ms", ""),
    ("TANGLOSU.OVL start to first prompt", "installer", "cat first", "cat FILE, 1st byte", "ms",
     ""),
    ("peak RSS of TANGLO at a notice", "launcher rss", "cat rss", "cat", "MB", "<= 1.5 MB"),
    ("peak RSS of TANGLO-M.OVL at the menu", "game rss", "cat rss", "cat", "MB", "<= 1.5 MB"),
    ("peak RSS of TANGLO-S.OVL at its prompt", "maintenance rss", "cat rss", "cat", "MB",
     "<= 1.5 MB"),
    ("peak RSS of TANGLOSU.OVL at its prompt", "installer rss", "cat rss", "cat", "MB",
     "<= 1.5 MB"),
    ("write calls of a board draw", "board writes", None, "", "", "1"),
]


def shown_value(value: float, unit: str) -> str:
    if unit == "ms":
        return f"{value * 1e3:.2f} ms"
    if unit == "MB":
        return f"{value / 1024:.2f} MB"
    return f"{value:g}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=41, help="rounds (default 41)")
    parser.add_argument("--before", type=Path, help="another build to measure beside it")
    parser.add_argument("--archive", type=Path, action="append", default=[],
                        help="a release archive to measure as well (may be given again)")
    options = parser.parse_args()

    builds = [("Tanglo", BUILD_DIR)] + ([("before", options.before)] if options.before else [])
    with tempfile.TemporaryDirectory(prefix="tanglo-bench-") as scratch:
        root = Path(scratch)
        subjects = {}
        installs = [(label, install(root / f"install-{label}", build)) for label, build in builds]
        archives = {}
        for n, archive in enumerate(options.archive):
            machine = archive.name.rsplit("-linux-", 1)[-1].removesuffix(".tar.gz")
            label = f"{machine} archive" + ("" if machine == platform.machine() else " (qemu)")
            unpacked = root / f"archive-{n}"
            unpacked.mkdir()
            subprocess.run(["tar", "-xzf", str(archive), "-C", str(unpacked)], check=True)
            installs.append((label, next(unpacked.iterdir())))
            archives[label] = machine == platform.machine()
        for label, installed in installs:
            seed = make_seed_game(root / f"seed-{label}", installed)
            subjects[label] = Subject(root / f"game-{label}", installed, seed)
        floor = Floor(subjects["Tanglo"].game)
        figures = {label: {} for label in subjects}
        print(f"{options.rounds} rounds...", flush=True)
        for _ in range(options.rounds):
            for label, subject in subjects.items():
                measure_round(subject, floor, figures[label])
        # Memory figures do not change from round to round: taken once.
        for label, subject in subjects.items():
            figures[label]["launcher rss"] = [subject.launcher_rss()]
            figures[label]["cat rss"] = [floor.rss()]
        # strace would follow qemu's calls, not the program's, for another machine's archive.
        counts = {label: subject.call_counts() for label, subject in subjects.items()
                  if archives.get(label, True)}
        chain_calls = floor.chain_calls()
        syncs = {label: subject.disk_forcing_calls() for label, subject in subjects.items()
                 if archives.get(label, True)}

    median = {label: {k: statistics.median(v) for k, v in f.items()}
              for label, f in figures.items()}
    print()
    header = f"{'figure':44} {'Tanglo':>10} {'floor':>10} {'ratio':>6} {'target':>9}"
    if "before" in median:
        header += f" {'before':>10} {'ratio':>6}"
    print(header + "  floor")
    for title, key, floor_key, floor_text, unit, target in ROWS:
        mine = median["Tanglo"][key]
        floor_value = median["Tanglo"][floor_key] if floor_key else 1
        text = (f"{title:44} {shown_value(mine, unit):>10} "
                f"{shown_value(floor_value, unit) if floor_key else '':>10} "
                f"{mine / floor_value:6.2f} {target:>9}")
        if "before" in median:
            theirs = median["before"][key]
            theirs_floor = median["before"][floor_key] if floor_key else 1
            text += f" {shown_value(theirs, unit):>10} {theirs / theirs_floor:6.2f}"
        print(text + ("  " + floor_text if floor_text else ""))
    for label, native in archives.items():
        print(f"\n{label}" + ("" if native else ": under qemu-user, figures of their own"))
        for title, key, floor_key, floor_text, unit, target in ROWS:
            mine = median[label][key]
            text = f"{title:44} {shown_value(mine, unit):>10}"
            if native and floor_key:
                floor_value = median[label][floor_key]
                text += f" {shown_value(floor_value, unit):>10} {mine / floor_value:6.2f}"
            print(text)
    for label, count in counts.items():
        if count is not None:
            print(f"{label}: {count['start']} system calls to the main-menu prompt's wait "
                  f"(floor: {chain_calls} to sh -c 'exec cat FILE''s first byte); opened: "
                  f"_TANGLO.C01 {count['start C01']}x, _TANGLO.PLA {count['start PLA']}x; "
                  f"directory readings {count['start listings']}; {count['hand-over']} system "
                  f"calls from \"S\" to TANGLO-S.OVL's wait (strace)")
    for label, count in syncs.items():
        if count is not None:
            print(f"{label}: {count} calls forcing a file to the disk up to the main-menu prompt "
                  f"(strace)")


if __name__ == "__main__":
    main()
