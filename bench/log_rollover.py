#!/usr/bin/python3
"""The visit log's roll-over while several nodes write at once, run by hand:

    /usr/bin/python3 bench/log_rollover.py [--rounds 20] [--nodes 5] [--trips 100]

The nodes play at the same moment, each in a game directory of its own (so that every node's
sysop is inside the game at once), all with TANGLO_LOG naming one log file. In each round every
node's sysop goes into maintenance and back `trips` times on keys typed ahead on the local
keyboard and quits, while the log stands a little under its size (filler lines written first),
so that it rolls over in the middle of the round. Then the old log and the log are read: every
line must be whole and well-formed, every filler line must be in the old log once, and each
node's lines must be the lines its visit wrote, in order (start, a hand-over and a continue for
each change of program, end), none lost and none twice. At the end the figures: rounds,
roll-overs, lines of the programs, lines lost, lines written twice, bad lines. The build comes
from TANGLO_BUILD_DIR (default /work/main/build).
"""

import argparse
import re
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from tanglo_harness import GameDir, Visit, scratch_game_install  # noqa: E402

LARGEST = 1024 * 1024
LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pid \d+ node (\d+|-) (\S+) (.*)$")
FILLER = re.compile(r"^filler (\d+) ")
SYSOP = "JANE SYSOP"


def expected_texts(trips: int) -> list[tuple[str, str]]:
    """What one node's visit logs, as (program, text)."""
    texts = [("TANGLO-M.OVL", "start")]
    for _ in range(trips):
        texts += [("TANGLO-M.OVL", "hand-over to TANGLO-S.OVL"), ("TANGLO-S.OVL", "continue"),
                  ("TANGLO-S.OVL", "hand-over to TANGLO-M.OVL"), ("TANGLO-M.OVL", "continue")]
    return texts + [("TANGLO-M.OVL", "end")]


def prepare_games(root: Path, installed: Path, seed_data: Path, nodes: int) -> list[GameDir]:
    games = []
    for node in range(1, nodes + 1):
        game = GameDir(root / f"game{node}", installed)
        game.write_pat()
        game.write_node(node)
        game.copy_files(seed_data)
        game.write_door_sys(node=str(node), name=SYSOP)
        games.append(game)
    return games


def fill_log(log: Path, room: int) -> int:
    """Writes filler lines until the log is `room` bytes short of its size; their count."""
    lines = []
    size = 0
    while size < LARGEST - room:
        line = f"filler {len(lines)} " + "." * 60 + "\n"
        lines.append(line)
        size += len(line)
    log.write_text("".join(lines))
    return len(lines)


def check_round(log: Path, fillers: int, nodes: int, trips: int, figures: dict) -> list[str]:
    """The round's findings, and its figures added."""
    old = log.with_suffix(".OLD")
    problems = []
    seen_fillers = []
    by_node: dict[int, list[tuple[str, str]]] = {n: [] for n in range(1, nodes + 1)}
    rolled = old.exists()
    figures["roll-overs"] += rolled
    for path in ([old] if rolled else []) + [log]:
        data = path.read_bytes() if path.exists() else b""
        if data and not data.endswith(b"\n"):
            problems.append(f"{path.name} ends inside a line")
        for raw in data.split(b"\n")[:-1] if data else []:
            text = raw.decode("utf-8", "replace")
            filler = FILLER.match(text)
            if filler:
                if path != old:
                    problems.append(f"a filler line in {path.name}")
                seen_fillers.append(int(filler.group(1)))
                continue
            match = LINE.match(text)
            if not match or match.group(1) == "-":
                figures["bad"] += 1
                problems.append(f"bad line in {path.name}: {text[:100]!r}")
                continue
            by_node.setdefault(int(match.group(1)), []).append((match.group(2), match.group(3)))
    if sorted(seen_fillers) != list(range(fillers)):
        problems.append(f"{len(seen_fillers)} filler lines of {fillers} (or out of order)")
    wanted = expected_texts(trips)
    for node, got in by_node.items():
        figures["lines"] += len(got)
        # The caller's name and minutes left differ from line to line; the event does not.
        shown = [(program, text.split(" ", 1)[0]
                  if text.startswith(("start ", "end ", "continue ")) else text)
                 for program, text in got]
        if shown != wanted:
            lost = max(0, len(wanted) - len(shown))
            figures["lost"] += lost
            figures["double"] += max(0, len(shown) - len(wanted))
            problems.append(f"node {node}: {len(shown)} lines where {len(wanted)} were written")
    return problems


def run_round(games: list[GameDir], log: Path, trips: int, room: int) -> list[str]:
    fillers = fill_log(log, room)
    visits = [Visit(game, game.node_file(n), line="telnet", env={"TANGLO_LOG": str(log)})
              for n, game in enumerate(games, 1)]
    problems = []
    try:
        for visit in visits:
            visit.expect("> ", 60)
        keys = b"SQ" * trips + b"Q"
        for visit in visits:
            visit.press_local(keys)
        for n, visit in enumerate(visits, 1):
            status = visit.wait(60 + trips)
            if status != 0:
                problems.append(f"node {n}: exit status {status}")
    finally:
        for visit in visits:
            visit.close()
    return problems, fillers


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=20, help="rounds (default 20)")
    parser.add_argument("--nodes", type=int, default=5, help="nodes at once (default 5)")
    parser.add_argument("--trips", type=int, default=100,
                        help="trips into maintenance and back per node and round (default 100)")
    options = parser.parse_args()
    lines_per_round = options.nodes * len(expected_texts(options.trips))
    # The roll-over comes when about half of the round's lines are written.
    room = lines_per_round * 110 // 2
    figures = {"rounds": 0, "roll-overs": 0, "lines": 0, "lost": 0, "double": 0, "bad": 0}
    findings = 0
    began = time.monotonic()
    with scratch_game_install("tanglo-log-") as (root, installed, seed_data):
        games = prepare_games(root, installed, seed_data, options.nodes)
        log = root / "shared" / "TANGLO.LOG"
        log.parent.mkdir()
        for number in range(1, options.rounds + 1):
            for path in (log, log.with_suffix(".OLD")):
                path.unlink(missing_ok=True)
            problems, fillers = run_round(games, log, options.trips, room)
            problems += check_round(log, fillers, options.nodes, options.trips, figures)
            figures["rounds"] += 1
            for problem in problems:
                findings += 1
                print(f"round {number}: {problem}", flush=True)
    print()
    for name, value in figures.items():
        print(f"{name:38} {value}")
    print(f"{'findings':38} {findings}")
    print(f"{'seconds':38} {time.monotonic() - began:.0f}")
    sys.exit(1 if findings else 0)


if __name__ == "__main__":
    main()
