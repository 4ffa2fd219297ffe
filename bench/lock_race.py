#!/usr/bin/python3
"""The long lock race, run by hand: ten nodes held at a start gate and let go at one moment,
round after round:

    /usr/bin/python3 bench/lock_race.py [--rounds 250]

Rounds alternate between starts through the launcher and starts of the game program itself,
and give every node another kind of line (see tests/e2e/race_rounds.py). Every round that is
not sound is printed as it comes; at the end the figures: rounds, rounds with two or more
callers inside, rounds with nobody inside, locks removed by another node while a caller played,
fatal errors, and other failures (a node that showed nothing, a lock or file left behind). The
build comes from TANGLO_BUILD_DIR (default /work/main/build).

With --crowd it measures instead how fast a crowd of nodes is served, beside its floor in the
same round, run by hand on a static release build:

    /usr/bin/python3 bench/lock_race.py --crowd 10,50,100 [--rounds 11] [--before BUILD_DIR]

N nodes (each its node file, drop file and caller's pseudo-terminal, the console off) are held
at a start gate and let go at one moment through the launcher (`./TANGLO _TANGLO.Cnn`); the
figure is the time from the gate's opening until every caller has been served: the main-menu
prompt or the in-use notice. The callers' terminals answer the door's question at once, as a
terminal does. The floor is N `sh -c 'exec cat FILE'` let go the same way, until every one has
sent its first byte. Rounds take turns between the build(s) and the floor; each line gives the
medians of the rounds and of the per-round ratios, and the voluntary context switches of a
refused node until it was served (its wake-ups: the start, the turn and the notice).
"""

import argparse
import os
import re
import select
import signal
import statistics
import sys
import tempfile
import time
import tty
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from game_steps import MENU_PROMPT  # noqa: E402
from race_rounds import IN_USE, run_races, summary  # noqa: E402
from tanglo_harness import (BUILD_DIR, GameDir, StartGate, install,  # noqa: E402
                            make_seed_game, scratch_game_install)

SERVED = re.compile(f"{MENU_PROMPT.pattern}|{IN_USE.pattern}")
FLOOR_FILE = "TANGLO.TGR"
CROWD_DEADLINE = 60
# The door's question to the caller's terminal, and a code page 437 terminal's answers.
CURSOR_QUESTION = b"\x1b[6n"
CP437_ANSWERS = (b"\x1b[1;1R", b"\x1b[1;3R")


class Crowd:
    """N nodes of one game directory: node files, drop files and a pseudo-terminal each."""

    def __init__(self, root: Path, installed: Path, seed: Path, size: int):
        self.game = GameDir(root, installed)
        self.game.write_pat()
        self.game.write_ver()
        self.game.copy_files(seed)
        self.size = size
        for n in range(1, size + 1):
            self.game.write_node(n)
            self.game.write_door_sys(node=str(n), name=f"CALLER {n}")

    def run(self, argv_of, served) -> tuple[float, list[int]]:
        """Lets the crowd go at the gate; the seconds until every pseudo-terminal showed what
        served it (served(bytes received)), and the voluntary context switches of each node that was refused until
        then. Every program is hung up on afterwards."""
        ptys = [os.openpty() for _ in range(self.size)]
        for master, slave in ptys:
            tty.setraw(slave)
            os.set_blocking(master, False)
        pids = []
        served_at = {}
        switches = []
        try:
            with StartGate() as gate:
                for n, (master, slave) in enumerate(ptys, start=1):
                    pids.append(spawn_held(self.game, gate, argv_of(n), slave))
                for _, slave in ptys:
                    os.close(slave)
                start = time.perf_counter()
                gate.open()
                received = {master: bytearray() for master, _ in ptys}
                asked = {master: 0 for master, _ in ptys}
                poller = select.poll()
                for master, _ in ptys:
                    poller.register(master, select.POLLIN)
                deadline = start + CROWD_DEADLINE
                while len(served_at) < self.size:
                    left = deadline - time.perf_counter()
                    if left <= 0:
                        raise RuntimeError(f"{self.size - len(served_at)} nodes not served")
                    for fd, _ in poller.poll(left * 1000):
                        try:
                            data = os.read(fd, 65536)
                        except (BlockingIOError, OSError):
                            data = b""
                        if not data:
                            poller.unregister(fd)
                            continue
                        received[fd] += data
                        while received[fd].count(CURSOR_QUESTION) > asked[fd]:
                            os.write(fd, CP437_ANSWERS[min(asked[fd], 1)])
                            asked[fd] += 1
                        if fd not in served_at and served(received[fd]):
                            served_at[fd] = time.perf_counter()
                            index = [m for m, _ in ptys].index(fd)
                            if IN_USE.search(bytes(received[fd]).decode("cp437")):
                                switches.append(voluntary_switches(pids[index]))
            return max(served_at.values()) - start, switches
        finally:
            for pid in pids:
                try:
                    os.kill(pid, signal.SIGHUP)
                except ProcessLookupError:
                    pass
            for pid in pids:
                os.waitpid(pid, 0)
            for master, _ in ptys:
                os.close(master)
            self.game.remove("_TANGLO.XYZ")


def voluntary_switches(pid: int) -> int:
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            return int(line.split()[1])
    return 0


def spawn_held(game: GameDir, gate: StartGate, argv: list[str], line: int) -> int:
    """Starts the program held at the gate in the game directory, its output on the line."""
    env = {"PATH": "/usr/bin:/bin", "HOME": os.environ.get("HOME", "/root"),
           "LANG": "C.UTF-8", "TERM": "xterm", "TANGLO_CONSOLE": "none",
           "TANGLO_COM1": os.ttyname(line)} | game.env
    devnull = os.open(os.devnull, os.O_RDWR | os.O_CLOEXEC)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, devnull, 0), (os.POSIX_SPAWN_DUP2, line, 1),
                   (os.POSIX_SPAWN_DUP2, devnull, 2)]
        actions += [(os.POSIX_SPAWN_DUP2, ours, theirs)
                    for theirs, ours in gate.descriptors().items()]
        old = os.getcwd()
        os.chdir(game.path)
        try:
            return os.posix_spawn("/bin/sh", ["sh", "-c", StartGate.SCRIPT] + argv, env,
                                  file_actions=actions, setsid=True)
        finally:
            os.chdir(old)
    finally:
        os.close(devnull)


def door_served(data) -> bool:
    return SERVED.search(bytes(data).decode("cp437")) is not None


def floor_served(data) -> bool:
    return len(data) > 0


def measure_crowds(sizes: list[int], rounds: int, builds: list[tuple[str, Path]]) -> None:
    with tempfile.TemporaryDirectory(prefix="tanglo-crowd-") as scratch:
        root = Path(scratch)
        crowds = {}
        for label, build in builds:
            installed = install(root / f"install-{label}", build)
            seed = make_seed_game(root / f"seed-{label}", installed)
            for size in sizes:
                crowds[label, size] = Crowd(root / f"game-{label}-{size}", installed, seed,
                                            size)
        floor_file = str(crowds[builds[0][0], sizes[0]].game.path / FLOOR_FILE)
        figures = {}
        print(f"{rounds} rounds...", flush=True)
        for _ in range(rounds):
            for size in sizes:
                floor_time, _ = crowds[builds[0][0], size].run(
                    lambda n: ["/bin/sh", "-c", f"exec cat {floor_file}"], floor_served)
                figures.setdefault(("floor", size), []).append(floor_time)
                for label, _ in builds:
                    took, switches = crowds[label, size].run(
                        lambda n: ["./TANGLO", GameDir.node_file(n)], door_served)
                    figures.setdefault((label, size), []).append(took)
                    figures.setdefault((label, size, "ratio"), []).append(took / floor_time)
                    figures.setdefault((label, size, "wakes"), []).extend(switches)
    print()
    print(f"{'nodes at once, all served':28} {'floor':>10}" +
          "".join(f" {label:>10} {'ratio':>6} {'wakes':>6}" for label, _ in builds))
    for size in sizes:
        text = f"{size:<28} {statistics.median(figures['floor', size]) * 1e3:8.1f}ms"
        for label, _ in builds:
            wakes = figures[label, size, "wakes"]
            text += (f" {statistics.median(figures[label, size]) * 1e3:8.1f}ms"
                     f" {statistics.median(figures[label, size, 'ratio']):6.2f}"
                     f" {statistics.median(wakes) if wakes else 0:6.0f}")
        print(text)
    print("floor: N sh -c 'exec cat FILE' let go at one gate, until every first byte; ratio: "
          "the median of the per-round ratios; wakes: median voluntary context switches of a "
          "refused node until served")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=250, help="rounds (default 250)")
    parser.add_argument("--crowd", help="crowd sizes to measure instead, as 10,50,100")
    parser.add_argument("--before", type=Path, help="with --crowd: another build beside it")
    options = parser.parse_args()
    if options.crowd:
        builds = [("Tanglo", BUILD_DIR)] + ([("before", options.before)] if options.before
                                            else [])
        measure_crowds([int(n) for n in options.crowd.split(",")], options.rounds, builds)
        return
    done = Counter()

    def report(result):
        done["rounds"] += 1
        if not result.sound:
            print(result.describe(), flush=True)
        if done["rounds"] % 50 == 0:
            print(f"... {done['rounds']} rounds", flush=True)

    began = time.monotonic()
    with scratch_game_install("tanglo-race-") as (root, installed, seed_data):
        results = run_races(options.rounds, root / "game", installed, seed_data, report=report)
    print()
    for name, value in summary(results).items():
        print(f"{name:28} {value}")
    winners = Counter(r.inside[0] for r in results if len(r.inside) == 1)
    print("rounds won per node: " + ", ".join(f"{n}: {winners[n]}" for n in sorted(winners)))
    print(f"{'seconds':28} {time.monotonic() - began:.0f}")


if __name__ == "__main__":
    main()
