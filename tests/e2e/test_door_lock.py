"""The one-caller game lock over nodes: a caller on another node is told who plays and sent
back without touching the lock (test_lock_race.py lets ten nodes start at the same moment); a
node stopped inside its turn at the lock keeps the others out for a few seconds only; a program
still running on a node keeps its lock from a later start on that node; and what has the lock's
name without being a plain file is a stale lock."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import pytest

from game_steps import node_visit
from tanglo_harness import GameDir, wait_main_menu

IN_USE = "TANGLO is currently in use by {name} on Node #{node}"
TRY_LATER = "Please try back in a little while!"


def centred(text: str) -> str:
    """The text with the blanks that centre it in 79 columns (halves to the even number)."""
    return " " * round((79 - len(text)) / 2) + text


def test_caller_on_another_node_is_told_who_plays(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    before = game.hold_lock_on_node_two()
    # The two notices stand for 2 and 3 seconds; the clock runs ten times faster here.
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    notice = IN_USE.format(name="MARY SMITH", node="2")
    visit.expect("\r\n\r\n" + "\x1b[1;31;40m" + centred(notice) + "\r\n\r\n")
    visit.expect(centred(TRY_LATER))
    assert visit.wait(10) == 0
    assert game.read("_TANGLO.XYZ") == before
    assert "MAIN MENU" not in visit.caller_text()


def test_lock_left_on_own_node_by_another_caller_is_taken_over(seeded_game_dir, start_visit,
                                                               line):
    game = seeded_game_dir
    game.write_lock("EARLIER CALLER", "1")
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    assert game.lock() == ["JOHN DOE", "1"]


def test_local_sysop_lock_keeps_node_callers_out(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    local = start_visit(game, "/L")
    wait_main_menu(local)
    assert game.lock() == ["SYSOP", ""]
    game.write_door_sys()
    caller = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    caller.expect(centred(IN_USE.format(name="SYSOP", node="")))
    assert caller.wait(10) == 0
    assert game.lock() == ["SYSOP", ""]


# -- a node stopped inside its turn at the lock -----------------------------------------------

def holds_turn(pid: int, directory) -> bool:
    """Whether the process holds the exclusive lock of the directory (its turn at the lock)."""
    inode = os.stat(directory).st_ino
    for entry in Path("/proc/locks").read_text().splitlines():
        fields = entry.split()
        if "->" in fields:  # a waiter, not a holder
            continue
        if fields[1] == "FLOCK" and fields[3] == "WRITE" and int(fields[4]) == pid and \
                int(fields[5].rsplit(":", 1)[1]) == inode:
            return True
    return False


def stop_node_in_its_turn(game, start_visit):
    """Node 1 finds a lock left on its node by an earlier caller, pauses inside its turn to read
    it again (its clock a hundred times slower, so that the pause lasts seconds) and is stopped
    there with SIGSTOP, as a debugger or a frozen machine stops it."""
    game.write_lock("EARLIER CALLER", "1")
    game.write_door_sys(node="1", name="JOHN DOE")
    node = start_visit(game, "_TANGLO.C01", line="pty", speed=0.01)
    deadline = time.monotonic() + 20
    while not holds_turn(node.pid, game.path):
        assert node.running() and time.monotonic() < deadline, node.describe()
        time.sleep(0.001)
    node.signal(signal.SIGSTOP)
    assert holds_turn(node.pid, game.path)
    return node


def test_node_stopped_in_its_turn_keeps_others_out_for_a_few_seconds_only(
        seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    stopped = stop_node_in_its_turn(game, start_visit)
    # The bound of the wait is 5 seconds, and the two notices stand 5 more; at ten times the
    # speed, a second in all.
    caller = node_visit(start_visit, game, "MARY SMITH", line, node=2)
    caller.expect(centred(IN_USE.format(name="EARLIER CALLER", node="1")), 10)
    caller.expect(TRY_LATER, 5)
    assert caller.wait(5) == 0
    assert caller.exited_at - caller.started_at < 5
    assert game.lock() == ["EARLIER CALLER", "1"]

    # The sysop's reset works meanwhile; a caller who then finds no lock and still no turn is
    # told of an unknown caller.
    reset = start_visit(game, program="TANGLO", args=["/R"], speed=10)
    reset.expect_console("All Node Lock Files have been cleared!")
    assert reset.wait(10) == 0
    assert game.lock() is None
    caller = node_visit(start_visit, game, "MARY SMITH", line, node=2)
    caller.expect(centred(IN_USE.format(name="ANOTHER CALLER", node="?")), 10)
    assert caller.wait(5) == 0
    assert game.lock() is None
    assert stopped.running()


@pytest.mark.parametrize("hang_up", ["line", signal.SIGHUP, signal.SIGTERM])
def test_hangup_while_waiting_for_the_turn_ends_the_node_at_once(seeded_game_dir, start_visit,
                                                                 line, hang_up):
    game = seeded_game_dir
    stop_node_in_its_turn(game, start_visit)
    caller = node_visit(start_visit, game, "MARY SMITH", line, node=2, speed=None)
    # In real time: the caller hangs up well inside the 5 seconds of the wait.
    caller.expect("\r\x1b[K", 10)  # the charset question is over: the turn is waited for
    time.sleep(0.5)
    hung_up = time.monotonic()
    if hang_up == "line":
        caller.hangup()
    else:
        caller.signal(hang_up)
    assert caller.wait(5) == 0
    assert caller.exited_at - hung_up < 1, caller.describe()
    assert "Carrier Dropped" in " ".join(caller.console_screen()), caller.describe()
    assert game.lock() == ["EARLIER CALLER", "1"]


# -- two programs on one node -----------------------------------------------------------------

def test_running_program_keeps_its_lock_from_a_later_start_on_the_same_node(
        seeded_game_dir, start_visit, line):
    """A door that runs on after its caller hung up (where the BBS never ends it) still holds
    the game, through its hand-overs; a later start on the same node is told the game is in use.
    Once that program is killed, the next start takes the game at once."""
    game = seeded_game_dir
    game.write_door_sys(name="JANE SYSOP")
    first = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    wait_main_menu(first)
    game.write_door_sys(path="G:\\NEXT\\DOOR.SYS", name="NEXT CALLER")

    def next_start():
        # The same node, the drop file of another caller.
        return start_visit(game, "_TANGLO.C01 G:\\NEXT\\DOOR.SYS", line=line, speed=10)

    def refused():
        later = next_start()
        later.expect(centred(IN_USE.format(name="JANE SYSOP", node="1")), 10)
        assert later.wait(10) == 0
        assert game.lock() == ["JANE SYSOP", "1"]

    refused()
    first.send("S")  # into maintenance: another program
    first.expect_shown("Enter Command: ", 10)
    refused()
    first.send("q")  # back into the game
    wait_main_menu(first)
    refused()

    first.signal(signal.SIGKILL)
    assert first.wait(5) == -signal.SIGKILL
    later = next_start()
    wait_main_menu(later, 10)
    assert later.started_at and time.monotonic() - later.started_at < 5
    assert game.lock() == ["NEXT CALLER", "1"]
    later.send("Q")
    assert later.wait(10) == 0
    assert game.lock() is None


# -- what has the lock's name without being a lock --------------------------------------------

@pytest.mark.parametrize("kind", ["dangling link", "link to a file outside", "directory", "fifo"])
def test_lock_that_is_no_plain_file_is_stale(seeded_game_dir, start_visit, line, kind, tmp_path):
    game = seeded_game_dir
    lock = game.host("_TANGLO.XYZ")
    outside = tmp_path / "outside.txt"
    held = game.hold_lock_on_node_two()
    lock.rename(outside)
    if kind == "dangling link":
        lock.symlink_to(tmp_path / "nowhere")
    elif kind == "link to a file outside":
        lock.symlink_to(outside)
    elif kind == "directory":
        lock.mkdir()
    else:
        os.mkfifo(lock)
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    wait_main_menu(visit)
    assert not lock.is_symlink() and lock.is_file()
    assert game.lock() == ["JOHN DOE", "1"]
    assert outside.read_bytes() == held
    visit.send("Q")
    assert visit.wait(10) == 0
    assert game.lock() is None


# -- another local user -----------------------------------------------------------------------

NOBODY = 65534

# Run as another user: takes the shared lock that proves a running visit on the lock file, and
# keeps it until it is killed; prints what it managed.
HOLD_AS_ANOTHER_USER = """
import fcntl, os, struct, sys, time
try:
    fd = os.open(sys.argv[1], os.O_RDONLY)
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_RDLCK, 0, 0, 0, 0))
except OSError as error:
    print("refused", error.errno, flush=True)
    sys.exit(0)
print("held", flush=True)
time.sleep(60)
"""


def test_another_user_cannot_hold_a_dead_visits_lock(installed, seeded_game_data, start_visit):
    """Only the door's user may open the lock file: another local user who could would keep a
    killed visit's lock in use for ever."""
    if os.geteuid() != 0:
        pytest.skip("the test runs a program as another user: it needs root")
    root = Path(tempfile.mkdtemp(prefix="tanglo-lock-"))
    root.chmod(0o755)
    try:
        game = GameDir(root / "game", installed)
        game.path.chmod(0o755)
        game.write_pat()
        game.write_node(1)
        game.copy_files(seeded_game_data)
        game.write_door_sys()
        first = start_visit(game, "_TANGLO.C01", line="telnet")
        wait_main_menu(first)
        holder = subprocess.Popen(
            ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
             sys.executable, "-c", HOLD_AS_ANOTHER_USER, str(game.host("_TANGLO.XYZ"))],
            stdout=subprocess.PIPE, text=True)
        try:
            assert holder.stdout.readline().split()[0] == "refused"
            first.signal(signal.SIGKILL)
            assert first.wait(5) == -signal.SIGKILL
            later = start_visit(game, "_TANGLO.C01", line="telnet")
            wait_main_menu(later)
            later.send("Q")
            assert later.wait(10) == 0
            assert game.lock() is None
        finally:
            holder.kill()
            holder.wait()
    finally:
        shutil.rmtree(root)
