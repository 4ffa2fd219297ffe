"""Nodes on two machines that share one game directory over a network file system, imitated on
this machine: one directory served by a private sshd and mounted twice with sshfs, each mount
with its own client caches as two machines have; nodes 1 to 5 run on machine A and 6 to 10 on
B, drive G: mapped to the machine's mount. Whatever the mount options, one caller at a time is
inside and no visit ends in an error (sshfs's default caching may still refuse a caller for a
while after a visit on the other machine ended: the game-in-use notice). With the options of
the sysop's guide the next caller enters at once, and what one machine writes the other reads.

The programs run in real time, so that the pauses of the lock check are real."""

import re
import subprocess
import time

import pytest

from game_steps import guess_word, leave, set_new_word, shown, wait_menu
from share_mounts import (DEFAULT_OPTIONS, GUIDE_OPTIONS, NetworkShare, caller_name,
                          make_board, missing_tools, outcome, start_node)
from tanglo_harness import GameDir

MISSING = missing_tools()
pytestmark = pytest.mark.skipif(MISSING is not None,
                                reason=f"no network share can be mounted here: {MISSING}")

MODES = {"defaults": DEFAULT_OPTIONS, "guide": GUIDE_OPTIONS}
ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")


class Board:
    """One game directory as the server holds it (`server`) and as machines A and B see it."""

    def __init__(self, share: NetworkShare, server: GameDir, a: GameDir, b: GameDir):
        self.share = share
        self.server = server
        self.machines = {"A": a, "B": b}

    def machine(self, n: int) -> GameDir:
        return self.machines["A" if n <= 5 else "B"]

    def start(self, n: int, **kwargs):
        return start_node(self.machine(n), n, **kwargs)


@pytest.fixture(scope="module")
def boards(tmp_path_factory, installed, seeded_game_data):
    """A board for each kind of mount, each on its own two mounts."""
    scratch = tmp_path_factory.mktemp("share")
    with NetworkShare(scratch / "server", scratch) as share:
        made = {}
        for mode, options in MODES.items():
            server = make_board(scratch / f"board-{mode}", installed, seeded_game_data)
            try:
                a, b = (GameDir(share.mount(scratch / f"{mode}-{name}", options, server.path))
                        for name in "AB")
            except RuntimeError as error:
                pytest.skip(f"no network share can be mounted here: {error}")
            made[mode] = Board(share, server, a, b)
        yield made


def quit_at_menu(visit) -> float:
    """The caller inside quits; returns the moment the program ended."""
    visit.expect("> ", 10)
    visit.send("Q")
    assert visit.wait(20) == 0, visit.describe()
    return visit.exited_at


@pytest.mark.parametrize("mode", MODES)
def test_ten_nodes_on_two_machines_let_one_caller_in(boards, mode):
    board = boards[mode]
    # The nodes start taking turns between the machines, A's first and then B's first.
    for order in ([1, 6, 2, 7, 3, 8, 4, 9, 5, 10], [6, 1, 7, 2, 8, 3, 9, 4, 10, 5]):
        assert board.server.lock() is None
        visits = {n: board.start(n) for n in order}
        try:
            answers = {n: outcome(visit) for n, visit in visits.items()}
            inside = [n for n, (kind, _) in answers.items() if kind == "menu"]
            assert len(inside) == 1, answers
            winner = inside[0]
            for n, (kind, holder) in answers.items():
                if n != winner:
                    assert (kind, holder) == ("in use", f"{caller_name(winner)}/{winner}")
            assert board.server.lock() == [caller_name(winner), str(winner)]
            quit_at_menu(visits[winner])
        finally:
            for visit in visits.values():
                visit.close()
        assert board.server.lock() is None


@pytest.mark.parametrize("mode", MODES)
def test_next_caller_on_the_other_machine(boards, mode):
    """At once after a visit on one machine ended, a caller on the other: with the guide's
    options inside within a second of that end; with sshfs's defaults inside or refused, never
    an error."""
    board = boards[mode]
    for first, then in ((1, 6), (7, 2)):
        with board.start(first) as visit:
            assert outcome(visit) == ("menu", "")
            ended = quit_at_menu(visit)
        with board.start(then) as visit:
            kind, holder = outcome(visit)
            entered = time.monotonic()
            if mode == "guide":
                assert kind == "menu", (kind, holder)
                assert entered - ended < 1.0
            else:
                assert kind in ("menu", "in use"), (kind, holder)
            if kind == "menu":
                quit_at_menu(visit)
        assert board.server.lock() is None


def test_word_solved_on_one_machine_is_seen_on_the_other(boards):
    board = boards["guide"]
    answer = board.server.read_lines("_TANGLO.LV1")[2]
    with board.start(1, console=True) as visit:
        wait_menu(visit)
        visit.send("1")
        visit.expect(">> ", 10)
        assert guess_word(visit, 1, answer), visit.describe()
        visit.send("\r")
        set_new_word(visit, "ZEBRA")
        leave(visit)
    scrambled = board.server.read_lines("_TANGLO.LV1")[3]
    assert sorted(scrambled) == sorted("ZEBRA")

    with board.start(6, console=True) as visit:
        wait_menu(visit)
        visit.send("1")
        visit.expect(shown("=Quit>> "), 10)
        board_text = ANSI.sub("", visit.caller_text())
        assert re.search(rf"\n    1\. {scrambled} +{caller_name(1)} +{answer} ", board_text), \
            board_text
        leave(visit)


def test_remount_on_the_holders_machine_lets_nobody_in_beside_the_visit(boards, tmp_path):
    """Machine A's mount is cut away (umount -l) and made anew while node 1's visit is inside:
    its hold stays with the old mount, which the new one cannot see, yet the next start of node
    1 on the new mount finds the lock's program still running on this machine: the game is in
    use, not a lock to take away."""
    board = boards["guide"]
    mount = board.machines["A"].path
    with board.start(1) as visit:
        assert outcome(visit) == ("menu", "")
        subprocess.run(["fusermount3", "-u", "-z", str(mount)], check=True)
        board.share.mount(mount, GUIDE_OPTIONS, board.server.path)
        with board.start(1) as again:
            assert outcome(again) == ("in use", f"{caller_name(1)}/1")
            assert again.wait(20) == 0
        assert board.server.lock() == [caller_name(1), "1"]
        quit_at_menu(visit)
    assert board.server.lock() is None
