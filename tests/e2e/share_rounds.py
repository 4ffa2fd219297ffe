"""Rounds of ten nodes started together on two machines that share one game directory: nodes 1
to 5 on machine A's mount, 6 to 10 on B's, each started through the launcher (TANGLO
_TANGLO.C<n>) as a BBS starts a door, its caller on a socket. A round's callers each get the main
menu (inside the game) or the game-in-use notice; the one inside quits once all have answered,
the others' notices run out. Every round is checked for what must hold on any share:

- every start answered, by the menu or the notice, within ANSWER_BOUND seconds, and every
  program ended with status 0 (no run-time error, no blank screen);
- exactly one caller inside, and the lock file on the server naming that caller while inside;
- nothing left behind on the server: no lock, no set-aside lock, no temporary, none of the names
  under which NFS (.nfs*) and FUSE (.fuse_hidden*) keep a file that was replaced while open;
- every visit's start and end line in the visit log, and every line of the log whole.

`run_rounds` runs them on any two mounts (sshfs made here, or NFS and SMB mounted by the
virtual machine's job, scripts/share-vm); `start_times` measures a start to the main menu on
one mount against a local directory."""

from __future__ import annotations

import re
import statistics
import time
from dataclasses import dataclass, field
from pathlib import Path

from share_mounts import OUTCOME, caller_name, make_board
from tanglo_harness import GameDir, Visit

NODES = range(1, 11)
# From a start to its caller's menu or notice, in real seconds. The turn at the lock is bounded
# at 5 s; the rest is the start itself, which on a share in a virtual machine under emulation
# (twenty times slower than the host) takes a few seconds for ten programs at once.
ANSWER_BOUND = 40.0
# What the server may hold after a round besides the board's own files.
LEFT_BEHIND = re.compile(r"^(\.nfs|\.fuse_hidden|\.tanglo-|_TANGLO\.Y|_TANGLO\.XYZ$)", re.I)
# A whole line of the visit log begins with its date and time, and has them once.
LOG_STAMP = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")


def machine_of(n: int) -> str:
    return "A" if n <= 5 else "B"


def start_order(r: int) -> list[int]:
    """The ten nodes taking turns between the machines, A's first in even rounds, B's in odd."""
    a = [n for n in NODES if machine_of(n) == "A"]
    b = [n for n in NODES if machine_of(n) == "B"]
    first, second = (a, b) if r % 2 == 0 else (b, a)
    return [n for pair in zip(first, second) for n in pair]


def launch(game: GameDir, n: int, log: Path | None = None) -> Visit:
    """Node n's start through the launcher, as the BBS runs it, with the caller on a socket;
    its log in the game directory, or the one named."""
    env = {"TANGLO_LOG": str(log)} if log else None
    return Visit(game, program="TANGLO", args=[GameDir.node_file(n)], line="fd", console="none",
                 env=env)


@dataclass
class Board:
    """One game directory as the server holds it and as machines A and B see it, and each
    machine's own log where the machines keep one each (as the guide has it for sshfs)."""
    server: GameDir
    machines: dict[str, GameDir]
    logs: dict[str, Path] = field(default_factory=dict)

    def machine(self, n: int) -> GameDir:
        return self.machines[machine_of(n)]

    def start(self, n: int) -> Visit:
        return launch(self.machine(n), n, self.logs.get(machine_of(n)))


def board_on(server_dir: Path, mounts: dict[str, Path], installed: Path, seed: Path,
             logs: dict[str, Path] | None = None) -> Board:
    """A new board in server_dir (a directory of the export), seen through the mounts, whose
    paths name the same directory on each machine."""
    server = make_board(server_dir, installed, seed)
    return Board(server, {m: GameDir(path) for m, path in mounts.items()}, logs or {})


@dataclass
class Tally:
    rounds: int = 0
    starts: int = 0
    seconds: float = 0.0
    failures: list[str] = field(default_factory=list)     # a start not answered as it must be
    late: list[str] = field(default_factory=list)         # answered after ANSWER_BOUND
    double: int = 0                                        # rounds with two callers inside
    unlocked: int = 0                                      # rounds whose winner had no lock file
    answer_times: list[float] = field(default_factory=list)
    left_behind: dict[str, int] = field(default_factory=dict)
    log_lines: int = 0
    log_lost: int = 0
    log_torn: list[str] = field(default_factory=list)
    log_torn_or_lost_detail: list[str] = field(default_factory=list)

    def clean(self) -> bool:
        return not (self.failures or self.late or self.double or self.unlocked or
                    self.left_behind or self.log_lost or self.log_torn)

    def summary(self) -> str:
        answers = sorted(self.answer_times)
        median = statistics.median(answers) if answers else 0.0
        worst = answers[-1] if answers else 0.0
        return (f"rounds {self.rounds} ({self.starts} starts, {self.seconds:.0f} s), failed starts "
                f"{len(self.failures)}, answered late {len(self.late)}, double entries "
                f"{self.double}, winner without lock {self.unlocked}, answer median "
                f"{median:.2f} s max {worst:.2f} s, log lines {self.log_lines} lost "
                f"{self.log_lost} torn {len(self.log_torn)}, left behind "
                f"{sum(self.left_behind.values())} {sorted(self.left_behind)}")


def answers_of(visits: dict[int, Visit], tally: Tally, r: int) -> dict[int, str]:
    """Each node's answer ("menu", "in use", "fatal", "ended", "none"), each taken the moment it
    shows, up to the bound and a little over, so that a late answer is told from none."""
    answers: dict[int, str] = {}
    deadline = time.monotonic() + ANSWER_BOUND + 20
    while len(answers) < len(visits) and time.monotonic() < deadline:
        for n, visit in visits.items():
            if n in answers:
                continue
            match = OUTCOME.search(visit.caller_text())
            if match:
                answers[n] = ("menu" if match.group("menu") else
                              "fatal" if match.group("fatal") else "in use")
                elapsed = time.monotonic() - visit.started_at
                tally.answer_times.append(elapsed)
                if elapsed > ANSWER_BOUND:
                    tally.late.append(f"round {r} node {n}: {answers[n]} after {elapsed:.1f} s")
            elif not visit.running():
                answers[n] = "ended"
        time.sleep(0.02)
    for n, visit in visits.items():
        if n not in answers:
            answers[n] = "none"
            tally.late.append(f"round {r} node {n}: no answer, waiting in {where(visit)}")
    return answers


def where(visit: Visit) -> str:
    """Where a program waits, as the kernel tells it (its system call and stack, for root)."""
    parts = []
    for name in ("wchan", "syscall", "stack"):
        try:
            parts.append(Path(f"/proc/{visit.pid}/{name}").read_text().strip().replace("\n", " | "))
        except OSError:
            pass
    return "; ".join(parts) or "nothing known"


def race_round(board: Board, tally: Tally, r: int) -> None:
    visits = {n: board.start(n) for n in start_order(r)}
    try:
        answers = answers_of(visits, tally, r)
        inside = [n for n, kind in answers.items() if kind == "menu"]
        if len(inside) > 1:
            tally.double += 1
        for n in inside:
            lock = board.server.lock()
            if lock != [caller_name(n), str(n)]:
                tally.unlocked += 1
                tally.failures.append(f"round {r} node {n} inside, the server's lock: {lock}")
        for n, kind in answers.items():
            visit = visits[n]
            if kind == "menu":
                visit.expect("> ", 30)
                visit.send("Q")
            try:
                status = visit.wait(60)
            except AssertionError:
                status = None
            if kind not in ("menu", "in use") or status != 0:
                output = (bytes(visit.output[-300:]).decode(errors="replace").strip() or
                          visit.caller_text()[-300:])
                tally.failures.append(f"round {r} node {n} on {machine_of(n)}: {kind}, status "
                                      f"{status}: {output!r}")
    finally:
        for visit in visits.values():
            visit.close()
    tally.rounds += 1
    tally.starts += len(visits)


def count_left_behind(server: GameDir, tally: Tally) -> None:
    for entry in server.path.iterdir():
        if LEFT_BEHIND.match(entry.name):
            kind = LEFT_BEHIND.match(entry.name).group(1).upper()
            tally.left_behind[kind] = tally.left_behind.get(kind, 0) + 1
            try:
                start = entry.read_bytes()[:40]
            except OSError:
                start = b"?"
            tally.failures.append(f"left behind: {entry.name} {start!r}")


def check_log(board: Board, tally: Tally, starts: dict[int, int]) -> None:
    """Every visit's start and end line, whole, in the logs of the game directory (however many
    it keeps: one, or one per machine or node) or the machines' own."""
    lines: list[str] = []
    logs = [log for log in board.logs.values() if log.is_file()]
    for entry in sorted(board.server.path.iterdir()) + logs:
        if entry.suffix.upper() in (".LOG", ".OLD") and entry.is_file():
            lines += entry.read_bytes().decode("utf-8", errors="replace").split("\n")[:-1]
    tally.log_lines += len(lines)
    tally.failures += [f"log: {line}" for line in lines if "fatal error" in line or "stop:" in line]
    for line in lines:
        if "\0" in line or not LOG_STAMP.match(line) or len(LOG_STAMP.findall(line)) != 1:
            tally.log_torn.append(line[:120])
    for n, count in starts.items():
        started = sum(1 for line in lines if f" start {caller_name(n)}," in line)
        ended = sum(1 for line in lines if f" end {caller_name(n)}:" in line)
        tally.log_lost += max(0, count - started) + max(0, count - ended)
        if started < count or ended < count:
            tally.log_torn_or_lost_detail.append(
                f"node {n} on {machine_of(n)}: {count} visits, {started} start lines, {ended} "
                f"end lines")


def run_rounds(board: Board, rounds: int, progress=None) -> Tally:
    tally = Tally()
    started = time.monotonic()
    for r in range(rounds):
        known = len(tally.failures) + len(tally.late)
        race_round(board, tally, r)
        if progress:
            for line in (tally.failures + tally.late)[known:]:
                progress(f"  {line}")
        if progress and (r + 1) % 10 == 0:
            progress(f"  {r + 1} rounds: {tally.summary()}")
    tally.seconds = time.monotonic() - started
    count_left_behind(board.server, tally)
    check_log(board, tally, {n: rounds for n in NODES})
    return tally


def short_reads(board: Board, tries: int) -> int:
    """How often B reads a file cut short that A has just replaced (by a rename, as the game
    replaces its data files) with a longer one, when B looked at the file a moment before."""
    a, b = board.machines["A"], board.machines["B"]
    short = 0
    for i in range(tries):
        name = f"PROBE{i % 10}.TXT"
        a.write(name + ".NEW", b"A")
        (a.path / (name + ".NEW")).rename(a.path / name)
        (b.path / name).stat()
        longer = b"ANN SMITH\r\n12\r\n" * (1 + i % 3)
        a.write(name + ".NEW", longer)
        (a.path / (name + ".NEW")).rename(a.path / name)
        if b.read(name) != longer:
            short += 1
    for i in range(min(tries, 10)):
        a.remove(f"PROBE{i}.TXT")
    return short


def start_times(game: GameDir, starts: int) -> list[float]:
    """Seconds from node 1's start through the launcher to its main menu, one start at a time
    (the caller quits at once)."""
    times = []
    for _ in range(starts):
        with launch(game, 1) as visit:
            visit.expect("MAIN MENU", 60)
            times.append(time.monotonic() - visit.started_at)
            visit.expect("> ", 30)
            visit.send("Q")
            visit.wait(60)
    return times
