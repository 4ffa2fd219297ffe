"""Signals at the worst moments: a hang-up (SIGHUP or SIGTERM) around the hand-over between the
game and maintenance, where one program starts the next in its place, and a ^C typed while the
door starts on a BBS's terminal that is still cooked. None of them may kill a program, and no
hang-up may be lost: each visit ends as a carrier loss, with the lock released."""

import os
import shutil
import signal
import termios
import time

import pytest

from tanglo_harness import LINE_KINDS, door_sys_lines, wait_main_menu

CARRIER_LOST = "Carrier Dropped - Returning to TANGLO TEST BBS"
STRACE = shutil.which("strace")
# How long strace holds the door at its drop file: far longer than three keys and their echo
# take on a loaded machine.
HELD_MICROSECONDS = 8_000_000


def door_state(pid: int) -> str | None:
    """The process's state letter ("t": stopped by its tracer), or None once it has ended."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return None


def holds_open(pid: int, path) -> bool:
    try:
        return any(os.readlink(f"/proc/{pid}/fd/{fd}") == str(path)
                   for fd in os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return False


def held_door(visit, path, timeout: float = 20) -> int:
    """The door under strace, once strace holds it at the return of its open of the path."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        assert visit.running(), visit.describe()
        try:
            with open(f"/proc/{visit.pid}/task/{visit.pid}/children") as children:
                pids = [int(p) for p in children.read().split()]
        except OSError:
            pids = []
        if pids and door_state(pids[0]) == "t" and holds_open(pids[0], path):
            return pids[0]
        time.sleep(0.01)
    raise AssertionError("strace never held the door\n" + visit.describe())

# The moments of the signal, each relative to something the test sees happen: the key that
# starts the hand-over sent; the hand-over file _TANGLO.TMP written (the exec follows at once);
# the next program in place (its file now runs in the process: it is still loading, its
# hang-up handling not set up yet); and a little later, while it sets up.
MOMENTS = [("key", 0), ("hand-over file", 0), ("exec", 0), ("exec", 200), ("exec", 1000),
           ("exec", 3000), ("exec", 10000)]


def program_file(pid: int) -> str | None:
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:  # the process has ended
        return None


def file_identity(path) -> tuple | None:
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return None
    return info.st_ino, info.st_mtime_ns


def signal_at(visit, key: str, moment: str, micros: int, sig: int) -> None:
    """Sends the key, watches (without sleeping) for the moment, waits the microseconds on top
    and sends the signal."""
    tmp = visit.game.host("_TANGLO.TMP")
    before_file, before_program = file_identity(tmp), program_file(visit.pid)
    visit.send(key)
    give_up = time.monotonic() + 10
    if moment == "hand-over file":
        while file_identity(tmp) == before_file and time.monotonic() < give_up:
            pass
    elif moment == "exec":
        while program_file(visit.pid) == before_program and time.monotonic() < give_up:
            pass
    until = time.monotonic_ns() + micros * 1000
    while time.monotonic_ns() < until:
        pass
    visit.signal(sig)


@pytest.mark.parametrize("step", ["S into maintenance", "Q back to the game"])
def test_a_hang_up_around_the_hand_over_is_held_for_the_next_program(seeded_game_dir,
                                                                     start_visit, step):
    game = seeded_game_dir
    # The caller is the node's sysop, who may go into maintenance.
    game.write_door_sys(name="JANE SYSOP")
    rounds = [(moment, micros, line, sig) for moment, micros in MOMENTS for line in LINE_KINDS
              for sig in (signal.SIGHUP, signal.SIGTERM)]
    for moment, micros, line, sig in rounds:
        where = f"{step}, {sig.name} at {moment} +{micros} us, {line} line"
        visit = start_visit(game, "_TANGLO.C01", line=line)
        wait_main_menu(visit)
        key = "S"
        if step.startswith("Q"):
            visit.send("S")
            visit.expect_console("Enter Command:", 10)
            key = "Q"
        signal_at(visit, key, moment, micros, sig)
        status = visit.wait(10)
        assert status == 0, f"{where}: exit status {status}\n{visit.describe()}"
        visit.expect_console(CARRIER_LOST, 0)
        assert game.lock() is None, where
        if line == "stdio":
            assert visit.line_settings() == visit.line_settings_at_start, where
        assert visit.console_settings() == visit.console_settings_at_start, where
        visit.close()


@pytest.mark.skipif(STRACE is None, reason="strace is not installed")
def test_ctrl_c_while_the_door_starts_on_a_cooked_terminal(seeded_game_dir, start_visit):
    game = seeded_game_dir
    game.write_door_sys()
    game.write_ver()
    game.write_pos("_TANGLO.C01")
    drop_file = game.host(game.drop_path(1))
    # The door is held part way through its start, before it has opened the caller's line: at
    # its open of the drop file, whose return strace delays (a fifo there, which would hold it
    # as well, is refused as any file that is no plain file). strace blocks the fatal signals
    # for itself and passes them on.
    game.write("PAUSED.SH", "#!/bin/sh\n"
               f"exec {STRACE} -f -qq -o /dev/null -P {drop_file} -e trace=openat "
               f"-e inject=openat:delay_exit={HELD_MICROSECONDS}:when=1 "
               "./TANGLO-M.OVL \"$@\"\n")
    (game.path / "PAUSED.SH").chmod(0o755)
    # The BBS's pseudo-terminal is the door's controlling terminal, cooked until the door takes
    # it over: ^C there is SIGINT for the door.
    visit = start_visit(game, program="PAUSED.SH", args=["0", "_TANGLO.C01"], line="stdio",
                        controlling_line=True)
    door = held_door(visit, drop_file)
    assert visit.line_settings()[3] & termios.ISIG
    for typed in range(1, 4):
        visit.send(b"\x03")
        visit.wait_caller(lambda data: data.count(b"^C") == typed, 5, "the terminal's echo")
    assert door_state(door) == "t", "the door went on before the ^C were typed"
    wait_main_menu(visit)
    # strace leads the line's foreground group, the door in it: the ^C reached the door.
    assert visit.line_foreground_group() == visit.pid, "the ^C reached no program"
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS")
    assert visit.wait(10) == 0
    assert visit.line_settings() == visit.line_settings_at_start
