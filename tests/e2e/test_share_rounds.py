"""Ten nodes on two machines started together, round after round (tests/e2e/share_rounds.py says
what each round checks): no start fails, every caller gets the menu or the game-in-use notice
within the bound, never two callers inside, the lock on the server while one is, nothing left
behind, every log line there and whole.

Here it runs over sshfs (two mounts of one directory served by a private sshd), a few rounds.
Over NFS 4.2 and SMB 3.1.1 it runs in the virtual machine of scripts/share-vm (this machine's
kernel has no NFS or SMB client), which mounts the share twice and names the mounts:

    TANGLO_SHARE_SERVER=/srv/tanglo TANGLO_SHARE_MOUNTS=/mnt/A,/mnt/B TANGLO_SHARE_ROUNDS=100

(scripts/share-vm/rounds-test does it all; the README's developers' section says how)."""

import os
import time
from pathlib import Path

import pytest

from share_mounts import GUIDE_OPTIONS, NetworkShare, missing_tools
from share_rounds import board_on, run_rounds

SERVER = os.environ.get("TANGLO_SHARE_SERVER")
MOUNTS = os.environ.get("TANGLO_SHARE_MOUNTS")
ROUNDS = int(os.environ.get("TANGLO_SHARE_ROUNDS", "3"))


# What sshfs itself leaves: FUSE keeps a file that one program of a mount reads while another
# of the same mount renames a file over it under a hidden name, and now and then never removes
# it (two readers and one writer of a plain file leave some in 300 renames, without Tanglo).
# Only the memory of the callers' terminals (_TANGLO.CHR) is still read by one start while
# another replaces it; every other file a start reads is one it never replaces.
SSHFS_OWN = ".FUSE_HIDDEN"


def check(tally, allowed_left_behind=()) -> None:
    print(tally.summary())
    left_behind = {kind: n for kind, n in tally.left_behind.items()
                   if kind not in allowed_left_behind}
    failures = [f for f in tally.failures
                if not any(f.upper().startswith(f"LEFT BEHIND: {kind}")
                           for kind in allowed_left_behind)]
    assert not failures, failures[:10]
    assert not tally.late, tally.late[:10]
    assert tally.double == 0 and tally.unlocked == 0
    assert not left_behind, left_behind
    assert tally.log_lost == 0 and not tally.log_torn, (tally.log_lost, tally.log_torn[:10])


@pytest.mark.skipif(missing_tools() is not None,
                    reason=f"no network share can be mounted here: {missing_tools()}")
def test_ten_nodes_on_two_sshfs_mounts_round_after_round(tmp_path, installed, seeded_game_data):
    with NetworkShare(tmp_path / "sshd", tmp_path) as share:
        server = tmp_path / "board"
        server.mkdir()
        mounts = {m: share.mount(tmp_path / f"mount-{m}", GUIDE_OPTIONS, server) for m in "AB"}
        # sshfs keeps locks on each machine: each machine logs to a file of its own on a local
        # disk, as the sysop's guide says for sshfs.
        logs = {m: tmp_path / f"machine-{m}" / "TANGLO.LOG" for m in "AB"}
        for log in logs.values():
            log.parent.mkdir()
        board = board_on(server, mounts, installed, seeded_game_data, logs)
        check(run_rounds(board, ROUNDS), allowed_left_behind=(SSHFS_OWN,))


@pytest.mark.skipif(not (SERVER and MOUNTS),
                    reason="no NFS or SMB mounts named (TANGLO_SHARE_SERVER, TANGLO_SHARE_MOUNTS: "
                           "scripts/share-vm/rounds-test)")
def test_ten_nodes_on_two_mounts_of_the_virtual_machine(installed, seeded_game_data):
    tag = f"board-{int(time.time() * 1000)}"
    a, b = MOUNTS.split(",")
    board = board_on(Path(SERVER) / tag, {"A": Path(a) / tag, "B": Path(b) / tag}, installed,
                     seeded_game_data)
    check(run_rounds(board, ROUNDS))
