#!/usr/bin/python3
"""Races the game lock over a network share, run by hand (as root, with sshfs and sshd):

    /usr/bin/python3 bench/share_race.py [--rounds 100] [--modes defaults,guide]
                                         [--gaps 0,0.1,0.5,1,2,5,10,20,25]

One game directory is served by a private sshd on the loopback and mounted twice with sshfs, as
machines A and B of a board mount it, each with its own client caches; nodes 1 to 5 run on A,
6 to 10 on B, drive G: mapped to the machine's mount. A round starts the ten nodes at once;
each one's caller reaches the main menu (inside the game), gets the game-in-use notice, or a
run-time error. The one inside then quits, and after the round's gap a caller on the other
machine starts: the next caller, who should enter. The gaps are taken in turn, round by round.

For each mount mode (sshfs "defaults", the sysop guide's options "guide", or "dir-cache-no"
for sshfs's dir_cache=no alone) the script prints the rounds, double entries (more than one
caller inside at once), fatal errors, game-in-use refusals in the race, and for every gap how
often the next caller entered, was refused or met an error, with the time from the next
caller's start until its main menu; and how often a file that machine A replaced with a longer
one (by a rename, as the game replaces its data files) reads cut short on B, which had looked
at it a moment before. The build comes from TANGLO_BUILD_DIR (default /work/main/build); the
programs run in real time, so that the lock check's pauses are real.
"""

import argparse
import statistics
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from share_mounts import (DEFAULT_OPTIONS, GUIDE_OPTIONS, NetworkShare,  # noqa: E402
                          make_board, missing_tools, outcome, start_node)
from tanglo_harness import GameDir, Visit, scratch_game_install  # noqa: E402

MODES = {"defaults": DEFAULT_OPTIONS, "guide": GUIDE_OPTIONS, "dir-cache-no": ("dir_cache=no",)}
NODES = range(1, 11)
SHORT_READ_TRIES = 100


def machine_of(n: int) -> str:
    return "A" if n <= 5 else "B"


def quit_visit(visit: Visit) -> float:
    """The caller inside quits at the main menu; returns when the program ended."""
    visit.expect("> ", 10)
    visit.send("Q")
    if visit.wait(30) != 0:
        raise RuntimeError("the visit inside did not end normally\n" + visit.describe())
    return visit.exited_at


class Tally:
    def __init__(self, gaps):
        self.rounds = 0
        self.double = 0
        self.fatal: list[str] = []
        self.refused = 0
        self.empty_rounds = 0
        self.short_reads = 0
        self.next = {gap: {"in": 0, "refused": 0, "fatal": 0, "delays": []} for gap in gaps}


def start_order(r: int) -> list[int]:
    """The ten nodes taking turns between the machines, A's first in even rounds, B's in odd."""
    a, b = [n for n in NODES if machine_of(n) == "A"], [n for n in NODES if machine_of(n) == "B"]
    first, second = (a, b) if r % 2 == 0 else (b, a)
    return [n for pair in zip(first, second) for n in pair]


def race_round(machines: dict[str, GameDir], tally: Tally, r: int, gap: float) -> None:
    visits = {n: start_node(machines[machine_of(n)], n) for n in start_order(r)}
    inside = []
    try:
        for n, visit in visits.items():
            kind, detail = outcome(visit)
            if kind == "menu":
                inside.append(n)
            elif kind == "in use":
                tally.refused += 1
                visit.close()  # the notice's waits change nothing on disk
            else:
                tally.fatal.append(f"node {n}: {kind} {detail}")
        tally.rounds += 1
        if len(inside) > 1:
            tally.double += 1
        if not inside:
            tally.empty_rounds += 1
            return
        ended = max(quit_visit(visits[n]) for n in inside)
    finally:
        for visit in visits.values():
            visit.close()

    # The next caller, on the other machine.
    other = 6 if machine_of(inside[0]) == "A" else 1
    time.sleep(max(0.0, ended + gap - time.monotonic()))
    with start_node(machines[machine_of(other)], other) as visit:
        kind, detail = outcome(visit)
        entry = tally.next[gap]
        if kind == "menu":
            entry["in"] += 1
            entry["delays"].append(time.monotonic() - visit.started_at)
            quit_visit(visit)
        elif kind == "in use":
            entry["refused"] += 1
        else:
            entry["fatal"] += 1
            tally.fatal.append(f"next caller on node {other} at gap {gap:g} s: {kind} {detail}")


def short_reads(machines: dict[str, GameDir], tries: int) -> int:
    """How often B reads a file cut short that A has just replaced (by a rename, as the game
    replaces its data files) with a longer one, when B looked at the file a moment before."""
    short = 0
    for i in range(tries):
        name = f"PROBE{i % 10}.TXT"
        machines["A"].write(name + ".NEW", b"A")
        (machines["A"].path / (name + ".NEW")).rename(machines["A"].path / name)
        (machines["B"].path / name).stat()
        longer = b"ANN SMITH\r\n12\r\n" * (1 + i % 3)
        machines["A"].write(name + ".NEW", longer)
        (machines["A"].path / (name + ".NEW")).rename(machines["A"].path / name)
        if machines["B"].read(name) != longer:
            short += 1
    for i in range(10):
        machines["A"].remove(f"PROBE{i}.TXT")
    return short


def run_mode(scratch: Path, installed: Path, seed: Path, mode: str, rounds: int,
             gaps: list[float]) -> Tally:
    export = scratch / f"export-{mode}"
    make_board(export, installed, seed)
    tally = Tally(gaps)
    with NetworkShare(scratch / f"server-{mode}", export) as share:
        machines = {name: GameDir(share.mount(scratch / f"{mode}-{name}", MODES[mode]))
                    for name in ("A", "B")}
        tally.short_reads = short_reads(machines, SHORT_READ_TRIES)
        for r in range(rounds):
            race_round(machines, tally, r, gaps[r % len(gaps)])
            if (r + 1) % 10 == 0:
                print(f"  {mode}: {r + 1} rounds, {tally.double} double entries, "
                      f"{len(tally.fatal)} fatal errors", flush=True)
    return tally


def report(mode: str, tally: Tally) -> None:
    print(f"\n== {mode} ({','.join(MODES[mode]) or 'sshfs defaults'})")
    print(f"rounds {tally.rounds}, double entries {tally.double}, fatal errors "
          f"{len(tally.fatal)}, game-in-use refusals in the race {tally.refused} "
          f"(9 a round when one caller is inside), rounds nobody entered {tally.empty_rounds}")
    for line in tally.fatal[:10]:
        print("  " + line)
    print(f"a file replaced on A with a longer one read cut short on B: {tally.short_reads} of "
          f"{SHORT_READ_TRIES}")
    print(f"{'next-caller gap s':>17} {'entered':>8} {'refused':>8} {'fatal':>6} "
          f"{'menu after s':>12} {'max s':>9}")
    for gap, entry in tally.next.items():
        delays = entry["delays"]
        median = f"{statistics.median(delays):12.2f}" if delays else f"{'-':>12}"
        most = f"{max(delays):9.2f}" if delays else f"{'-':>9}"
        print(f"{gap:17g} {entry['in']:8d} {entry['refused']:8d} {entry['fatal']:6d} "
              f"{median} {most}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=100, help="rounds per mode (default 100)")
    parser.add_argument("--modes", default="defaults,guide",
                        help="mount modes, from " + ",".join(MODES))
    parser.add_argument("--gaps", default="0,0.1,0.5,1,2,5,10,20,25",
                        help="seconds from the end of a visit to the next caller, in turn")
    options = parser.parse_args()
    reason = missing_tools()
    if reason:
        sys.exit(f"cannot mount a share here: {reason}")
    modes = [m for m in options.modes.split(",") if m]
    gaps = [float(g) for g in options.gaps.split(",") if g]
    with scratch_game_install("tanglo-share-") as (root, installed, seed):
        tallies = {}
        for mode in modes:
            print(f"{mode}: {options.rounds} rounds of ten nodes over two mounts...", flush=True)
            started = time.monotonic()
            tallies[mode] = run_mode(root, installed, seed, mode, options.rounds, gaps)
            print(f"  {mode}: {time.monotonic() - started:.0f} s", flush=True)
    for mode, tally in tallies.items():
        report(mode, tally)


if __name__ == "__main__":
    main()
