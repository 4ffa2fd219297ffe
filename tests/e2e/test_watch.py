"""TANGLO /W: the sysop watches a running node from another terminal.

A visit runs on node 1 with its own console; `TANGLO /W` lists it and `TANGLO /W 1` runs on a
second pseudo-terminal (the watcher's), whose screen the test reads through pyte. The watcher
sees the node's sysop screen kept in step with the visit, across the hand-over to maintenance and
back, sends F7, F8 and F10, and is told how the visit ended. Watchers that never read or are
killed do not hold the visit up; a user who is neither the door's nor of the watch group is
turned away."""

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
from pathlib import Path

import pytest

from game_steps import BOARD_PROMPT, GUESS, try_word
from tanglo_harness import F7, F8, F10, ONE_LINE, GameDir, run_program, wait_main_menu

NOBODY = 65534
STATUS_MINUTES = re.compile(r"(\d+)  Minutes")


def watch(start_visit, game, node="1", size=None, **kwargs):
    """TANGLO /W <node> on a terminal of its own, of that size (rows, columns)."""
    return start_visit(game, program="TANGLO", args=["/W", node], console_size=size, **kwargs)


def watched_rows(watcher):
    return watcher.console_screen()


def wait_watched(watcher, text, timeout=15):
    return watcher.wait_console(lambda rows: any(text in row for row in rows), timeout,
                                f"{text!r} on the watcher's screen")


def minutes_on(rows) -> int | None:
    found = [STATUS_MINUTES.search(row) for row in rows]
    return next((int(m.group(1)) for m in found if m), None)


def wait_ended(watcher, why):
    """The watcher's bottom rows after the visit: how it ended, the reason on a row of its own."""
    return watcher.wait_console(
        lambda rows: any(a.startswith("Node 1: the visit ended:") and b.strip() == why
                         for a, b in zip(rows, rows[1:])), 15, f"the visit ended: {why}")


def listed(game, env=None):
    """`TANGLO /W` from a script: its status and its standard output."""
    done = run_program(game, ["TANGLO", "/W"], env=env or {"PATH": os.environ["PATH"]})
    return done.returncode, done.stdout.decode(errors="replace")


def same_screen(visit, watcher):
    """Rows 1 to 24 of an 80 by 25 watcher show what the visit's console shows (row 25 may
    still carry the watch's keys)."""
    return watcher.wait_console(lambda rows: rows[:24] == visit.console_screen()[:24], 15,
                                "the watcher in step with the console")


def test_watch_a_visit_and_list_it(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    status, out = listed(game)
    assert status == 0
    assert re.search(r"^   1  JOHN DOE +TANGLO-M\.OVL +\d+ minutes  \d{4}-\d\d-\d\d \d\d:\d\d$",
                     out, re.M), out

    watcher = watch(start_visit, game)
    wait_watched(watcher, "MAIN MENU")
    wait_watched(watcher, " Watching node 1: Q leaves, ^L redraws ")
    same_screen(visit, watcher)
    # The caller's play shows on the watcher as on the console.
    visit.send("I")
    visit.expect_console("Tanglo Help File", 10)
    same_screen(visit, watcher)
    # The sysop's minute keys from the watcher act on the visit.
    before = minutes_on(visit.console_screen())
    watcher.press_local(F7)
    visit.wait_console(lambda rows: minutes_on(rows) == before + 1, 10, "a minute more")
    watcher.press_local(F8)
    watcher.press_local(F8)
    visit.wait_console(lambda rows: minutes_on(rows) == before - 1, 10, "two minutes less")
    watcher.wait_console(lambda rows: minutes_on(rows) == before - 1, 10, "the watcher's minutes")

    # ^L draws the watcher's screen afresh.
    watcher.press_local(b"\x0c")
    same_screen(visit, watcher)

    visit.send("X")
    wait_main_menu(visit)
    visit.send("Q")
    assert visit.wait(20) == 0
    wait_ended(watcher, "quit")
    wait_watched(watcher, "W waits for the next caller, Q returns")
    assert not game.exists("_TANGLO.W01")
    watcher.press_local("q")
    assert watcher.wait(10) == 0
    assert listed(game) == (0, "No node is in use.\n")


def test_node_without_a_console_is_watched_and_the_watcher_leaves(seeded_game_dir, start_visit):
    """As on a real board: no local console at all. The watcher leaves; the visit goes on."""
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE, console="none")
    visit.expect("> ", 30)
    watcher = watch(start_visit, game)
    wait_watched(watcher, "MAIN MENU")
    watcher.press_local(F7)
    watcher.wait_console(lambda rows: minutes_on(rows) == 60, 10, "a minute more")
    watcher.press_local("Q")
    assert watcher.wait(10) == 0
    assert visit.running()
    visit.send("I")
    visit.expect("Tanglo Help File", 10)
    visit.send("X")
    visit.expect("> ", 10)
    visit.send("Q")
    assert visit.wait(20) == 0


@pytest.mark.parametrize("argument", ["X", "0", "100"])
def test_watch_of_no_node_is_refused(seeded_game_dir, argument):
    done = run_program(seeded_game_dir, ["TANGLO", "/W", argument], env={"PATH": os.environ["PATH"]})
    assert done.returncode == 2
    assert done.stderr.decode() == f"TANGLO: /W {argument} names no node (1 to 99)\n"


def test_many_watchers_one_never_reads_one_killed(seeded_game_dir, start_visit):
    """Two watchers keep in step while a third connection never reads a byte and a fourth
    watcher is killed: the visit's screens keep coming and the caller's echo is not held up."""
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(visit)
    stuck = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    stuck.connect(str(game.path / "_TANGLO.W01"))
    try:
        first = watch(start_visit, game)
        second = watch(start_visit, game)
        doomed = watch(start_visit, game)
        for watcher in (first, second, doomed):
            wait_watched(watcher, "MAIN MENU")
        doomed.signal(signal.SIGKILL)
        doomed.wait(10)
        # Many screens: the level board and the word's letters typed and rubbed out, each a
        # new screen that the stuck connection cannot take.
        visit.send("1")
        visit.expect(BOARD_PROMPT, 15)
        assert try_word(visit, 1) == GUESS
        for _ in range(40):
            visit.send("XYZ")
            visit.send(b"\b\b\b")
        visit.send("ABC")
        visit.expect_console("ABC", 10)
        for watcher in (first, second):
            watcher.wait_console(lambda rows: rows[:24] == visit.console_screen()[:24], 20,
                                 "the watcher in step")
        assert visit.running()
        status, out = listed(game)
        assert "   1  JOHN DOE" in out
    finally:
        stuck.close()
    visit.signal(signal.SIGHUP)
    assert visit.wait(20) == 0
    for watcher in (first, second):
        wait_ended(watcher, "hang-up signal (SIGHUP)")


def test_watchers_named_by_the_host_are_no_watchers(seeded_game_dir, start_visit, tmp_path):
    """A host that names a listening socket and a connection of its own in the environment, as
    a program of the visit hands its watchers to the next, gets no screen and presses no key:
    its F10 and F7s reach nobody."""
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    listener.bind(str(tmp_path / "host.sock"))
    listener.listen(1)
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    inode = (tmp_path / "host.sock").stat().st_ino
    try:
        visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE,
                            inherit={20: listener.fileno(), 21: theirs.fileno()},
                            env={"TANGLO_WATCH": f"20 {inode} 0 21"})
        ours.send(b"K" + bytes([68]))
        for _ in range(20):
            ours.send(b"K" + bytes([65]))
        wait_main_menu(visit)
        visit.send("I")
        visit.expect_console("e[X]it", 15)
        assert visit.running()
        assert minutes_on(visit.console_screen()) <= 60
        ours.setblocking(False)
        with pytest.raises(BlockingIOError):
            ours.recv(65536)
    finally:
        for end in (listener, ours, theirs):
            end.close()
    visit.signal(signal.SIGHUP)
    assert visit.wait(20) == 0
    assert "F10" not in game.read("TANGLO.LOG").decode()


def test_watch_across_maintenance_and_back_and_force_off(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    # The caller is the node's sysop, who may go into maintenance.
    game.write_door_sys(name="JANE SYSOP")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    watcher = watch(start_visit, game)
    wait_watched(watcher, "MAIN MENU")
    visit.send("S")
    visit.expect_console("Enter Command:", 15)
    wait_watched(watcher, "Enter Command:")
    status, out = listed(game)
    assert re.search(r"^   1  JANE SYSOP +TANGLO-S\.OVL ", out, re.M), out
    watcher.press_local(F7)
    visit.wait_console(lambda rows: minutes_on(rows) == 60, 10, "a minute more in maintenance")
    visit.send("q")
    wait_main_menu(visit)
    wait_watched(watcher, "MAIN MENU")
    same_screen(visit, watcher)
    watcher.press_local(F10)
    visit.expect_shown("Sysop has requested that you return to TANGLO TEST BBS", 10)
    assert visit.wait(20) == 0
    wait_ended(watcher, "F10 (the sysop's force-off)")
    assert "end JANE SYSOP: F10 (the sysop's force-off)" in game.read("TANGLO.LOG").decode()


def test_watch_waits_for_the_next_caller_and_a_killed_node(seeded_game_dir, start_visit):
    """Watched before anyone calls, the node is not in use; W waits. A node killed outright leaves
    its socket behind: the watch says so, and the next visit on the node takes the place."""
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    watcher = watch(start_visit, game)
    wait_watched(watcher, "Node 1 is not in use.")
    watcher.press_local("W")
    wait_watched(watcher, "Waiting for the next caller; Q returns")

    first = start_visit(game, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(first)
    wait_watched(watcher, "MAIN MENU")
    first.signal(signal.SIGKILL)
    first.wait(10)
    wait_ended(watcher, "the program ended without its way out")
    wait_watched(watcher, "Waiting for the next caller; Q returns")
    assert game.exists("_TANGLO.W01")
    assert listed(game) == (0, "No node is in use.\n")

    game.write_door_sys(name="MARY SMITH")
    game.remove("_TANGLO.XYZ")
    second = start_visit(game, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(second)
    wait_watched(watcher, "MARY SMITH")
    watcher.press_local("q")
    assert watcher.wait(10) == 0
    second.send("Q")
    assert second.wait(20) == 0
    assert not game.exists("_TANGLO.W01")


@pytest.fixture
def open_game(installed, seeded_game_data):
    """A game directory that another user may enter (the test's own may not be)."""
    if os.geteuid() != 0:
        pytest.skip("the test runs a watcher as another user: it needs root")
    root = Path(tempfile.mkdtemp(prefix="tanglo-watch-"))
    root.chmod(0o755)
    game = GameDir(root / "game", installed)
    game.path.chmod(0o755)
    game.write_pat()
    game.write_node(1)
    game.copy_files(seeded_game_data)
    game.write_door_sys(name="JOHN DOE")
    yield game
    shutil.rmtree(root, ignore_errors=True)


def test_watcher_without_the_right_is_turned_away(open_game, start_visit):
    game = open_game
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(visit)
    socket_file = game.path / "_TANGLO.W01"
    assert socket_file.stat().st_mode & 0o777 == 0o600
    # The socket's mode keeps the other user out.
    outsider = watch(start_visit, game, user=NOBODY)
    wait_watched(outsider, "Node 1 cannot be watched:")
    wait_watched(outsider, "  Permission denied")
    outsider.press_local("q")
    assert outsider.wait(10) == 0
    # A socket opened to all by mistake still lets only the door's user in.
    socket_file.chmod(0o666)
    outsider = watch(start_visit, game, user=NOBODY)
    wait_watched(outsider, "  not the door's user or watch group")
    assert not any("MAIN MENU" in row for row in outsider.console_screen())
    outsider.press_local(F10)
    outsider.press_local("q")
    assert outsider.wait(10) == 0
    assert visit.running()
    visit.send("Q")
    assert visit.wait(20) == 0


def test_watch_group_may_watch(open_game, start_visit):
    game = open_game
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE,
                        env={"TANGLO_WATCH_GROUP": str(NOBODY)})
    wait_main_menu(visit)
    info = (game.path / "_TANGLO.W01").stat()
    assert (info.st_mode & 0o777, info.st_gid) == (0o660, NOBODY)
    member = watch(start_visit, game, user=NOBODY)
    wait_watched(member, "MAIN MENU")
    member.press_local(F10)
    visit.expect_shown("Sysop has requested that you return to TANGLO TEST BBS", 10)
    assert visit.wait(20) == 0
    wait_ended(member, "F10 (the sysop's force-off)")


@pytest.mark.parametrize("size", [(24, 80), (12, 40)])
def test_watch_fits_a_small_terminal(seeded_game_dir, start_visit, size):
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(visit)
    watcher = watch(start_visit, game, size=size)
    wait_watched(watcher, " JOHN DOE")
    rows = watcher.console_screen()
    assert len(rows) == size[0] and all(len(row) == size[1] for row in rows)
    # Once the watch's keys notice has gone: the node's status bar on the bottom rows, the
    # name, the rate and the minutes on its first (compact on a narrow terminal), and the
    # cursor's row, the menu's prompt, in view.
    watcher.wait_console(
        lambda rows: re.match(r" JOHN DOE +(TANGLO v\S+ +)?19200 +\d+  Minutes", rows[-2])
        and "F10" in rows[-1] and "F7" in rows[-1], 20, "the node's status bar")
    row, _, _ = watcher.console_cursor()
    assert ">" in watcher.console_screen()[row - 1]
    assert watcher.console_outside() == 0


def test_unopened_console_is_reported(seeded_game_dir, start_visit):
    game = seeded_game_dir
    game.write_door_sys(name="JOHN DOE")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE, console="/dev/no-such-tty")
    visit.expect("> ", 30)
    line = ("TANGLO: cannot open the console TANGLO_CONSOLE=/dev/no-such-tty (No such file or "
            "directory); the sysop's screen is not drawn\n")
    assert visit.output.decode(errors="replace").count(line) == 1
    assert ("cannot open the console TANGLO_CONSOLE=/dev/no-such-tty"
            in game.read("TANGLO.LOG").decode())
    visit.send("Q")
    assert visit.wait(20) == 0
