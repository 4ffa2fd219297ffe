"""Signals at the worst moments: a hang-up (SIGHUP or SIGTERM) around the hand-over between the
game and maintenance, where one program starts the next in its place, and a ^C typed while the
door starts on a BBS's terminal that is still cooked. None of them may kill a program, and no
hang-up may be lost: each visit ends as a carrier loss, with the lock released."""

import os
import signal
import termios
import time

import pytest

from tanglo_harness import LINE_KINDS, door_sys_lines, wait_main_menu

CARRIER_LOST = "Carrier Dropped - Returning to TANGLO TEST BBS"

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


def test_ctrl_c_while_the_door_starts_on_a_cooked_terminal(seeded_game_dir, start_visit):
    game = seeded_game_dir
    # The drop file is a named pipe that the test fills when it is done: the door waits there,
    # part way through its start, before it has opened the caller's line.
    drop_file = game.host(game.drop_path(1))
    drop_file.parent.mkdir(parents=True, exist_ok=True)
    os.mkfifo(drop_file)
    door_sys = "".join(line + "\r\n" for line in door_sys_lines()).encode("cp437")
    # The BBS's pseudo-terminal is the door's controlling terminal, cooked until the door takes
    # it over: ^C there is SIGINT for the door.
    visit = start_visit(game, "_TANGLO.C01", line="stdio", controlling_line=True)
    give_up = time.monotonic() + 10
    while True:
        try:  # a writer is taken once the door has opened the pipe to read it
            writer = os.open(drop_file, os.O_WRONLY | os.O_NONBLOCK)
            break
        except OSError:
            assert visit.running() and time.monotonic() < give_up, visit.describe()
    assert visit.line_settings()[3] & termios.ISIG
    for typed in range(1, 4):
        visit.send(b"\x03")
        visit.wait_caller(lambda data: data.count(b"^C") == typed, 5, "the terminal's echo")
    os.set_blocking(writer, True)
    os.write(writer, door_sys)
    os.close(writer)
    wait_main_menu(visit)
    assert visit.line_foreground_group() == visit.pid, "the ^C reached no program"
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS")
    assert visit.wait(10) == 0
    assert visit.line_settings() == visit.line_settings_at_start
