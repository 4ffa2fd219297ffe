#!/usr/bin/python3
"""Measures the start of a visit to the main menu on a line that delays every byte, beside its
floor in the same round, run by hand:

    /usr/bin/python3 bench/round_trips.py [--rtt 0.1] [--rounds 11] [--before BUILD_DIR]

The caller's line is a pseudo-terminal that the door opens as a device (TANGLO_COM1=/dev/pts/N);
this script holds its other end and stands between it and the caller's terminal, passing every
byte on half the round-trip time late in each direction, as a network or a slow modem link
does. The terminal behaves as terminals do with the door's question about its code page (two
cursor position requests around a UTF-8 character): it answers as soon as the question reaches
it ("answers"), it answers three seconds after that ("answers late", past the door's two-second
deadline), or it never answers ("silent"); its answers are those of a code page 437 terminal.

Each round times `./TANGLO _TANGLO.C01` (the launcher, then the game; the console off, the game
existing, the real clock) from its start until the main-menu prompt has reached the terminal:

- "new": a caller the game directory has not seen (its memory of the callers' terminals,
  _TANGLO.CHR, removed before the visit);
- "returning": the same caller at a later visit (the memory left as the visit before left it);

for each kind of terminal, beside the floor of the same round: `sh -c 'exec cat FILE'` until its
first byte has reached the terminal over the same line (FILE is the title screen TANGLO.TGR).
Each row gives the medians over the rounds of the time and of the round trips beyond the floor,
(time - floor) / rtt. The build comes from TANGLO_BUILD_DIR (default /work/main/build); --before
adds the figures of another build measured in the same rounds.
"""

import argparse
import heapq
import os
import select
import signal
import statistics
import sys
import tempfile
import time
import tty
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from game_steps import MENU_PROMPT  # noqa: E402
import start_and_size  # noqa: E402
from start_and_size import environment, spawn  # noqa: E402
from tanglo_harness import BUILD_DIR, GameDir, install, make_seed_game  # noqa: E402

FLOOR_FILE = "TANGLO.TGR"
DEADLINE = 30
QUESTION = b"\x1b[6n"
# A code page 437 terminal's answers to the two requests: "é" took two columns.
CP437_ANSWERS = (b"\x1b[1;1R", b"\x1b[1;3R")
# How long after the question reached it each kind of terminal answers; None: never.
TERMINALS = {"answers": 0.0, "answers late": 3.0, "silent": None}


class DelayedLine:
    """The pseudo-terminal of the caller's line, with this script on its master side: what the
    program writes reaches the terminal rtt/2 later, and what the terminal sends reaches the
    program rtt/2 later."""

    def __init__(self, rtt: float, answer_after: float | None):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.name = os.ttyname(self.slave)
        os.set_blocking(self.master, False)
        self.half = rtt / 2
        self.answer_after = answer_after
        self.events: list[tuple[float, int, str, bytes]] = []  # (when, order, direction, bytes)
        self.order = 0
        self.shown = bytearray()   # what has reached the terminal
        self.asked = 0

    def _later(self, when: float, direction: str, data: bytes) -> None:
        heapq.heappush(self.events, (when, self.order, direction, data))
        self.order += 1

    def _arrive(self, direction: str, data: bytes, now: float) -> None:
        if direction == "to program":
            os.write(self.master, data)
            return
        self.shown += data
        # The terminal answers each request that reached it, as it took them.
        while self.shown.count(QUESTION) > self.asked:
            answer = CP437_ANSWERS[min(self.asked, 1)]
            self.asked += 1
            if self.answer_after is not None:
                self._later(now + self.answer_after + self.half, "to program", answer)

    def run_until(self, test, pid: int | None = None) -> float:
        """Passes bytes on until test(what reached the terminal) holds; the moment it did."""
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        deadline = time.perf_counter() + DEADLINE
        while True:
            now = time.perf_counter()
            while self.events and self.events[0][0] <= now:
                _, _, direction, data = heapq.heappop(self.events)
                self._arrive(direction, data, now)
                if direction == "to terminal" and test(self.shown):
                    return time.perf_counter()
            if now > deadline:
                raise RuntimeError(f"timed out; reached {bytes(self.shown[-300:])!r}")
            wait = min(self.events[0][0] - now if self.events else DEADLINE, deadline - now)
            if poller.poll(max(wait, 0) * 1000):
                try:
                    data = os.read(self.master, 65536)
                except (BlockingIOError, OSError):
                    data = b""
                if data:
                    self._later(time.perf_counter() + self.half, "to terminal", data)
                elif pid is not None and not os.path.exists(f"/proc/{pid}"):
                    raise RuntimeError("the program ended")

    def close(self) -> None:
        os.close(self.master)
        os.close(self.slave)


def finish(pid: int, line: DelayedLine, hang_up: bool) -> None:
    """Ends the program (as a hang-up does, for the door) and reaps it, draining its line."""
    if hang_up:
        os.kill(pid, signal.SIGHUP)
    pidfd = os.pidfd_open(pid)
    try:
        while not select.select([pidfd], [], [], 0.01)[0]:
            try:
                os.read(line.master, 65536)
            except (BlockingIOError, OSError):
                pass
        os.waitpid(pid, 0)
    finally:
        os.close(pidfd)


class Subject(start_and_size.Subject):
    """One build installed into a game directory of its own (node 1, an existing game)."""

    def to_menu(self, rtt: float, terminal: str, new: bool) -> float:
        for leftover in ("_TANGLO.XYZ", "_TANGLO.POS", "_TANGLO.TMP"):
            self.game.remove(leftover)
        if new:
            self.game.remove("_TANGLO.CHR")
        self.game.write_door_sys(name="JOHN DOE")
        line = DelayedLine(rtt, TERMINALS[terminal])
        try:
            start = time.perf_counter()
            pid = spawn(self.game, ["TANGLO", "_TANGLO.C01"], environment(self.game, line),
                        line.slave)
            at = line.run_until(
                lambda data: MENU_PROMPT.search(bytes(data).decode("cp437")) is not None, pid)
            finish(pid, line, hang_up=True)
            return at - start
        finally:
            line.close()


def floor_first_byte(game: GameDir, rtt: float) -> float:
    line = DelayedLine(rtt, None)
    try:
        start = time.perf_counter()
        pid = spawn(game, ["/bin/sh", "-c", f"exec cat {game.path / FLOOR_FILE}"],
                    environment(game, None), line.slave)
        at = line.run_until(lambda data: len(data) > 0)
        finish(pid, line, hang_up=False)
        return at - start
    finally:
        line.close()


CASES = [(terminal, new) for terminal in TERMINALS for new in (True, False)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rtt", type=float, default=0.1, help="round-trip time, s (0.1)")
    parser.add_argument("--rounds", type=int, default=11, help="rounds (default 11)")
    parser.add_argument("--before", type=Path, help="another build to measure beside it")
    options = parser.parse_args()
    rtt = options.rtt

    builds = [("Tanglo", BUILD_DIR)] + ([("before", options.before)] if options.before else [])
    with tempfile.TemporaryDirectory(prefix="tanglo-rtt-") as scratch:
        root = Path(scratch)
        subjects = {}
        for label, build in builds:
            installed = install(root / f"install-{label}", build)
            seed = make_seed_game(root / f"seed-{label}", installed)
            subjects[label] = Subject(root / f"game-{label}", installed, seed)
        floor_game = subjects["Tanglo"].game
        times = {(label, case): [] for label in subjects for case in CASES}
        trips = {(label, case): [] for label in subjects for case in CASES}
        floors = []
        print(f"{options.rounds} rounds at a round-trip time of {rtt * 1e3:.0f} ms...",
              flush=True)
        for _ in range(options.rounds):
            floor = floor_first_byte(floor_game, rtt)
            floors.append(floor)
            for label, subject in subjects.items():
                for terminal, new in CASES:
                    if not new:
                        # The visit before, of the same caller with the same terminal.
                        subject.to_menu(rtt, terminal, True)
                    took = subject.to_menu(rtt, terminal, new)
                    times[label, (terminal, new)].append(took)
                    trips[label, (terminal, new)].append((took - floor) / rtt)

    print()
    floor = statistics.median(floors)
    header = f"{'to the main-menu prompt':40} {'Tanglo':>10} {'trips':>6}"
    if "before" in subjects:
        header += f" {'before':>10} {'trips':>6}"
    print(header + f"   floor {floor * 1e3:.1f} ms (sh -c 'exec cat FILE', 1st byte)")
    for terminal, new in CASES:
        title = f"{'new' if new else 'returning'} caller, terminal {terminal}"
        text = f"{title:40}"
        for label in subjects:
            text += (f" {statistics.median(times[label, (terminal, new)]) * 1e3:8.1f} ms"
                     f" {statistics.median(trips[label, (terminal, new)]):6.2f}")
        print(text)


if __name__ == "__main__":
    main()
