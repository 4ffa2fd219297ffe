"""Nodes on two machines that share one game directory over a network file system, imitated on
this machine: one directory served by a private sshd and mounted twice with sshfs, each mount
with its own client caches as two machines have; nodes 1 to 5 run on machine A and 6 to 10 on
B, drive G: mapped to the machine's mount. Whatever the mount options, one caller at a time is
inside and no visit ends in an error (sshfs's default caching may still refuse a caller for a
while after a visit on the other machine ended: the game-in-use notice). With the options of
the sysop's guide the next caller enters at once, and what one machine writes the other reads.

The programs run in real time, so that the pauses of the lock check are real."""

import os
import re
import subprocess
import threading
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

    def __init__(self, server: GameDir, a: GameDir, b: GameDir):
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
            made[mode] = Board(server, a, b)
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


LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pid (\d+) node (\d+|-) \S+ \S.*$")
# A log some 200 lines short of its size, so that it rolls over while both machines write.
EARLIER_LINE = "2027-01-03 02:03:40 +0100 pid {pid} node 1 TANGLO-M.OVL end CALLER {n:05}: quit\n"
EARLIER = "".join(EARLIER_LINE.format(pid=1_000_000 + n, n=n)
                  for n in range((1024 * 1024 - 20_000) // len(EARLIER_LINE.format(pid=0, n=0))))


def log_lines_of(server: GameDir) -> list[str]:
    """The lines of the old and the current log as the server holds them."""
    text = b"".join(server.read(name) for name in ("TANGLO.OLD", "TANGLO.LOG")
                    if server.exists(name)).decode("utf-8", "replace")
    assert text.endswith("\n"), text[-300:]
    return text.splitlines()


@pytest.mark.parametrize("mode", MODES)
def test_log_lines_of_two_machines_writing_at_once_stay_whole(boards, mode):
    """Five sysop's lock resets on each machine at once, one after another, each writing one
    line to the log, which rolls over on the way: every line is whole, the earlier lines all
    kept in the old log, nothing left beside the two logs; with the guide's options none lost.
    (With sshfs's defaults, which keep their own view of names and lengths for up to 20 s, a
    program may still miss the log past its 2 s bound around the roll-over: about once in
    1,000 lines here.)"""
    board = boards[mode]
    board.server.write("TANGLO.LOG", EARLIER.encode())
    if board.server.exists("TANGLO.OLD"):
        board.server.path.joinpath("TANGLO.OLD").unlink()
    runs_each = 100
    pids: list[int] = []
    failures: list[str] = []

    def resets(machine: GameDir) -> None:
        for _ in range(runs_each):
            run = subprocess.Popen(["./TANGLO", "/R"], cwd=machine.path,
                                   env=os.environ | machine.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pids.append(run.pid)
            if run.wait(60) not in (0, 2):
                failures.append(f"{machine.path}: status {run.returncode}")

    threads = [threading.Thread(target=resets, args=(machine,))
               for machine in board.machines.values() for _ in range(5)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    lines = log_lines_of(board.server)
    torn = [line for line in lines if not LOG_LINE.match(line)]
    assert not torn, torn[:5]
    by_pid: dict[int, int] = {}
    for line in lines:
        pid = int(LOG_LINE.match(line).group(1))
        by_pid[pid] = by_pid.get(pid, 0) + 1
    lost = [pid for pid in pids if by_pid.get(pid) != 1]
    assert len(lost) <= (0 if mode == "guide" else 3), \
        f"{len(lost)} of {len(pids)} runs have no single line"
    old = board.server.read("TANGLO.OLD").decode()
    assert old.startswith(EARLIER), f"the old log holds {len(old)} bytes: {old[:300]}"
    beside = sorted(p.name for p in board.server.path.glob("TANGLO.*")
                    if p.name not in ("TANGLO.LOG", "TANGLO.OLD"))
    assert not [name for name in beside if "LOG" in name or "OLD" in name], beside
