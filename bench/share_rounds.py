#!/usr/bin/python3
"""Rounds of ten nodes on two machines' mounts of one game directory, and the start time there
against a local directory; run by hand, or in the virtual machine of scripts/share-vm:

    /usr/bin/python3 bench/share_rounds.py sshfs [--options dir_cache=no,...] [--rounds 100]
    /usr/bin/python3 bench/share_rounds.py mounted --server /srv/tanglo --mounts /mnt/A,/mnt/B

"sshfs" serves a scratch directory with a private sshd and mounts it twice here (as root, with
sshfs and sshd); "mounted" uses two mounts made beforehand of the server's directory (NFS or SMB
in the virtual machine). Each round starts nodes 1-5 on machine A's mount and 6-10 on B's
through the launcher at once (tests/e2e/share_rounds.py says what each round checks). Then node
1 starts alone, one start at a time, on A's mount and on a local directory: the seconds to its
main menu, median of --starts. Prints one line of figures per part; exits 1 when a round broke
a rule. The build comes from TANGLO_BUILD_DIR (default ./build), or the programs from
TANGLO_INSTALLED, a directory they are installed in (cmake --install)."""

import argparse
import contextlib
import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from share_mounts import NetworkShare, make_board, missing_tools  # noqa: E402
from share_rounds import board_on, run_rounds, short_reads, start_times  # noqa: E402
from tanglo_harness import make_seed_game, scratch_game_install  # noqa: E402


@contextlib.contextmanager
def game_install():
    """(scratch directory, installed programs, seed game's files)."""
    installed = os.environ.get("TANGLO_INSTALLED")
    if not installed:
        with scratch_game_install("tanglo-rounds-") as made:
            yield made
        return
    with tempfile.TemporaryDirectory(prefix="tanglo-rounds-") as scratch:
        root = Path(scratch)
        yield root, Path(installed), make_seed_game(root / "seed", Path(installed))


def figures(label: str, times: list[float]) -> float:
    median = statistics.median(times)
    print(f"start to menu {label}: median {median:.3f} s, min {min(times):.3f} s, max "
          f"{max(times):.3f} s ({len(times)} starts)", flush=True)
    return median


def run(server_dir: Path, mounts: dict[str, Path], installed: Path, seed: Path, root: Path,
        options) -> bool:
    board = board_on(server_dir, mounts, installed, seed)
    short = short_reads(board, 100)
    print(f"{options.label}: a file replaced on A with a longer one read cut short on B: {short} "
          f"of 100", flush=True)
    tally = run_rounds(board, options.rounds, lambda text: print(text, flush=True))
    print(f"{options.label}: {tally.summary()}", flush=True)
    for line in (tally.failures + tally.late + tally.log_torn + tally.log_torn_or_lost_detail)[:30]:
        print("  " + line, flush=True)
    if options.starts:
        local = make_board(root / "local-board", installed, seed)
        here = figures("local directory", start_times(local, options.starts))
        there = figures(f"on the share ({options.label})", start_times(board.machines["A"],
                                                                        options.starts))
        print(f"{options.label}: start on the share {there / here:.1f}x the local directory",
              flush=True)
    return tally.clean() and short == 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("kind", choices=("sshfs", "mounted"))
    parser.add_argument("--options", default="", help="sshfs's mount options, comma-separated")
    parser.add_argument("--server", help="mounted: the server's directory that is mounted")
    parser.add_argument("--mounts", help="mounted: machine A's and B's mounts, comma-separated")
    parser.add_argument("--label", default="", help="what the figures are named by")
    parser.add_argument("--rounds", type=int, default=100)
    parser.add_argument("--starts", type=int, default=20, help="single starts to time (0: none)")
    options = parser.parse_args()
    options.label = options.label or f"{options.kind} {options.options or 'defaults'}"
    with game_install() as (root, installed, seed):
        tag = f"board-{int(time.time() * 1000)}"
        if options.kind == "mounted":
            a, b = options.mounts.split(",")
            clean = run(Path(options.server) / tag, {"A": Path(a) / tag, "B": Path(b) / tag},
                        installed, seed, root, options)
        else:
            reason = missing_tools()
            if reason:
                sys.exit(f"cannot mount a share here: {reason}")
            with NetworkShare(root / "sshd", root) as share:
                sshfs_options = [o for o in options.options.split(",") if o]
                server = root / tag
                server.mkdir()
                mounts = {m: share.mount(root / f"mount-{m}", sshfs_options, server)
                          for m in "AB"}
                clean = run(server, mounts, installed, seed, root, options)
    sys.exit(0 if clean else 1)


if __name__ == "__main__":
    main()
