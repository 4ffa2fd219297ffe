"""Rounds of the lock race: ten nodes, each with its node file and its caller's drop file, are
started together and held at a start gate, then let go at one moment. Each caller either
reaches the main menu or is told who plays; a round is sound when exactly one caller is inside,
everybody else was told that one's name and node, the lock names that caller until that caller
quits, and nothing is left behind.

Each round alternates between starts through the launcher (as the nodes' batch files do) and
starts of the game program itself (the lock is taken there, and so the starts lie closest
together), and gives every node another kind of line. The rounds begin in turn with no lock
file, with an empty one (which counts as no lock and is set aside by whoever finds it first),
and with a stale lock of an earlier caller on one of the ten nodes (which only that node may
remove; the others may be told of that caller before it does). Used by
tests/e2e/test_lock_race.py and bench/lock_race.py.
"""

from __future__ import annotations

import re
import shutil
from dataclasses import dataclass, field
from pathlib import Path

import game_files
from game_steps import MENU_PROMPT
from tanglo_harness import LINE_KINDS, VERSION, GameDir, StartGate, Visit

NODES = range(1, 11)
# The notices of a refused caller stand 2 and 3 seconds; a twentieth of that here.
SPEED = 20
IN_USE = re.compile(r"TANGLO is currently in use by (?P<name>.*?) on Node #(?P<node>\d*)\r")
FATAL = re.compile(r"Fatal Error: ?-?\d+")
OUTCOME = re.compile(f"(?P<menu>{MENU_PROMPT.pattern})|{IN_USE.pattern}|(?P<fatal>{FATAL.pattern})")


STARTS = ("no lock", "empty lock", "stale lock")
EARLIER_CALLER = "EARLIER CALLER"


def caller(n: int) -> str:
    return f"CALLER {n}"


def round_kind(number: int) -> tuple[str, str, int]:
    """How the round's programs start, the lock it begins with, and the node of a stale lock."""
    how = "launcher" if number % 2 == 0 else "game program"
    start = STARTS[(number // 2) % len(STARTS)]
    return how, start, 1 + (number * 7) % len(NODES)


@dataclass
class RaceResult:
    number: int
    how: str                                   # "launcher" or "game program"
    start: str                                 # the lock the round begins with
    inside: list[int] = field(default_factory=list)          # nodes that reached the menu
    told: dict[int, tuple[str, str]] = field(default_factory=dict)  # node -> holder shown
    fatal: list[str] = field(default_factory=list)
    foreign_removal: str | None = None         # what the lock held while the one inside played
    failures: list[str] = field(default_factory=list)

    @property
    def double_entry(self) -> bool:
        return len(self.inside) > 1

    @property
    def sound(self) -> bool:
        return (len(self.inside) == 1 and not self.fatal and self.foreign_removal is None and
                not self.failures)

    def describe(self) -> str:
        text = [f"round {self.number} ({self.how}, {self.start}): inside {self.inside}"]
        if self.foreign_removal is not None:
            text.append(f"lock removed by another node: {self.foreign_removal}")
        return "; ".join(text + self.fatal + self.failures)


def prepare_game(root: Path, installed: Path, seed_data: Path) -> GameDir:
    if root.exists():
        shutil.rmtree(root)
    game = GameDir(root, installed)
    game.write_pat()
    game.write_ver()
    game.write_pos("_TANGLO.C01")
    game.copy_files(seed_data)
    for n in NODES:
        game.write_node(n)
        game.write_door_sys(node=str(n), name=caller(n))
    return game


def start_nodes(game: GameDir, number: int, gate: StartGate) -> dict[int, Visit]:
    """The ten visits of a round, held at the gate."""
    visits = {}
    for n in NODES:
        line = LINE_KINDS[(n + number) % len(LINE_KINDS)]
        node_file = GameDir.node_file(n)
        if round_kind(number)[0] == "launcher":
            kwargs = dict(program="TANGLO", args=[node_file])
        else:
            kwargs = dict(program="TANGLO-M.OVL", args=["0", node_file], hand_over=False)
        visits[n] = Visit(game, line=line, console="none", speed=SPEED, gate=gate, **kwargs)
    return visits


def run_race(number: int, game: GameDir) -> RaceResult:
    how, start, stale_node = round_kind(number)
    result = RaceResult(number, how, start)
    stale = None
    if start == "empty lock":
        game.write(game_files.LOCK_FILE, b"")
    elif start == "stale lock":
        stale = (EARLIER_CALLER, str(stale_node))
        game.write_lock(*stale)
    with StartGate() as gate:
        visits = start_nodes(game, number, gate)
        try:
            gate.open()
            watch(game, visits, result, stale)
        finally:
            for visit in visits.values():
                visit.close()
    lock = game.lock()
    if lock is not None:
        result.failures.append(f"lock left after the round: {lock}")
        game.remove(game_files.LOCK_FILE)
    for name in game_files.leftovers(game.path):
        result.failures.append(f"leftover {name}")
        game.remove(name)
    return result


def watch(game: GameDir, visits: dict[int, Visit], result: RaceResult,
          stale: tuple[str, str] | None) -> None:
    """What each caller sees; then the refused callers leave, the lock must still be the one
    inside's, and that caller quits."""
    for n, visit in visits.items():
        try:
            match = visit.expect(OUTCOME, 30)
        except AssertionError as error:
            result.failures.append(f"node {n} showed neither the menu nor the notice: {error}")
            continue
        if match.group("menu"):
            result.inside.append(n)
        elif match.group("fatal"):
            result.fatal.append(f"node {n}: {match.group('fatal')}")
        else:
            result.told[n] = (match.group("name"), match.group("node"))
    holders = {(caller(n), str(n)) for n in result.inside}
    for n, holder in result.told.items():
        if holder not in holders and holder != stale:
            result.failures.append(f"node {n} was told that {holder} plays, who is not inside")
    for n in result.told:
        note_end(visits[n], f"refused node {n}", result)
    # All others are gone: the lock must still name the caller inside.
    lock = game.lock()
    if result.inside and (lock is None or tuple(lock) not in holders):
        result.foreign_removal = f"lock {lock} while node {result.inside} plays"
    for n in result.inside:
        visits[n].send("Q")
        note_end(visits[n], f"node {n} inside", result)
    result.failures += game_files.check_game_dir(game.path)


def note_end(visit: Visit, who: str, result: RaceResult) -> None:
    """Waits for the visit's end: status 0, or 1 after a fatal error."""
    try:
        status = visit.wait(10)
    except AssertionError as error:
        result.failures.append(f"{who} did not end: {error}")
        return
    if status == 1:
        result.fatal.append(f"{who}: exit status 1")
    elif status != 0:
        result.failures.append(f"{who} ended with status {status}")


def run_races(rounds: int, work: Path, installed: Path, seed_data: Path,
              report=None) -> list[RaceResult]:
    game = prepare_game(work, installed, seed_data)
    results = []
    for number in range(rounds):
        result = run_race(number, game)
        results.append(result)
        if report is not None:
            report(result)
    return results


def summary(results: list[RaceResult]) -> dict[str, int]:
    return {
        "rounds": len(results),
        "double entries": sum(1 for r in results if r.double_entry),
        "rounds with nobody inside": sum(1 for r in results if not r.inside),
        "foreign lock removals": sum(1 for r in results if r.foreign_removal is not None),
        "fatal errors": sum(len(r.fatal) for r in results),
        "other failures": sum(len(r.failures) for r in results),
    }
