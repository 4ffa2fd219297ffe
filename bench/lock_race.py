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
"""

import argparse
import sys
import time
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from race_rounds import run_races, summary  # noqa: E402
from tanglo_harness import scratch_game_install  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=250, help="rounds (default 250)")
    options = parser.parse_args()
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
