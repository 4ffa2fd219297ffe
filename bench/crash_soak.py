#!/usr/bin/python3
"""The long crash test, run by hand: scripted visits of the node's sysop ended at random
moments by SIGKILL, SIGHUP, SIGTERM or a caller who hangs up, on every kind of line in turn:

    /usr/bin/python3 bench/crash_soak.py [--rounds 320] [--jobs 3] [--seed N]

Each round plays a level (a correct guess and the new word, a wrong guess), goes into
maintenance, edits a word, resets the top ten, comes back and quits, and is ended at a moment
drawn from the seed (see tests/e2e/crash_rounds.py); then every file of the game directory is
checked against its format and the next visit must reach the main menu and leave no temporary
file behind. Every round that finds something is printed as it comes; at the end the figures:
rounds, kills, signals and hang-ups that reached a running program, files found bad, visits
that did not end within the limit, locks left by a signal, leftovers after a later start, and
the longest time a visit took to end by itself. The build comes from TANGLO_BUILD_DIR (default
/work/main/build). The same seed gives every round the same line, ending, step and share of
that step's time.
"""

import argparse
import random
import sys
import time
from collections import Counter
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from crash_rounds import END_LIMIT, run_rounds, summary  # noqa: E402
from tanglo_harness import scratch_game_install  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=320, help="rounds (default 320)")
    parser.add_argument("--jobs", type=int, default=3, help="rounds at a time (default 3)")
    parser.add_argument("--seed", type=int, default=None, help="the seed of a run to repeat")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else random.SystemRandom().randrange(2**32)
    print(f"seed {seed} (--seed {seed} repeats this run), {options.rounds} rounds, "
          f"{options.jobs} at a time", flush=True)

    done = Counter()

    def report(result):
        done["rounds"] += 1
        if result.problems or result.failures or result.leftovers or result.not_ended:
            print(result.describe(), flush=True)
        if done["rounds"] % 40 == 0:
            print(f"... {done['rounds']} rounds", flush=True)

    began = time.monotonic()
    with scratch_game_install("tanglo-crash-") as (root, installed, seed_data):
        results = run_rounds(seed, options.rounds, root / "rounds", installed, seed_data,
                             jobs=options.jobs, report=report)
    print()
    for name, value in summary(results).items():
        print(f"{name:38} {value}")
    ends = [r.seconds_to_end for r in results
            if r.landed and r.catchable and r.seconds_to_end is not None]
    if ends:
        print(f"{'longest end by itself':38} {max(ends):.2f} s (limit {END_LIMIT:g} s)")
    by_ending = Counter((r.ending, r.landed) for r in results)
    print("endings that reached a program: " + ", ".join(
        f"{ending} {by_ending[ending, True]}" for ending in sorted({e for e, _ in by_ending})))
    print(f"{'seconds':38} {time.monotonic() - began:.0f}")


if __name__ == "__main__":
    main()
