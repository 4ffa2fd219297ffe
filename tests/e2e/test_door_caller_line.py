"""The caller's line at its worst, on every kind of line: a host that writes NULs for ever after
the caller has gone, the forms of Enter that terminals send (also split between two reads), a
caller's XOFF that holds back everything the door sends, and a line that cannot be opened."""

import re
import termios
import time

import pytest

from game_steps import BOARD_PROMPT, MENU_PROMPT, needs_faketime, shown
from tanglo_harness import LINE_KINDS, wait_main_menu

CLOSING = shown("« Closing Door and Returning you to TANGLO TEST BBS »")
NO_INPUT = "No input in 3 minutes!  Returning to BBS."


def drawn_locally(visit, text):
    """Whether the local screen showed the text at some moment, also if cleared away again (the
    console is drawn as changes: cursor moves and colours may stand between the characters,
    and a move may stand for a blank)."""
    escape = r"\x1b\[[0-9;?]*[A-Za-z]"
    pattern = f"(?: |{escape})+".join(f"(?:{escape})*".join(map(re.escape, word))
                                        for word in text.split())
    return re.search(pattern, bytes(visit.console_raw).decode("utf-8", errors="replace"))


def send_until_exit(visit, data, timeout):
    """Sends data over and over, as a host that never stops, until the program has ended;
    returns its exit status."""
    deadline = time.monotonic() + timeout
    while visit.running():
        assert time.monotonic() < deadline, f"still running\n{visit.describe()}"
        try:
            visit.send(data)
        except OSError:  # the program has gone and its end of the line with it
            pass
        try:
            return visit.wait(0.05)
        except AssertionError:
            continue
    return visit.wait(0)


@needs_faketime
@pytest.mark.parametrize("line", LINE_KINDS)
def test_nuls_for_ever_neither_keep_the_visit_nor_are_keys(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_door_sys()
    # Three minutes pass in three real seconds.
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=60)
    wait_main_menu(visit)
    at_menu = len(visit.caller_data)
    assert send_until_exit(visit, b"\0" * 64, 20) == 0
    after = bytes(visit.caller_data[at_menu:]).decode("cp437")
    # The menu was not drawn again for any NUL: the next thing the caller got is the way out.
    assert re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", after).startswith("\r\n\r\n" + NO_INPUT), \
        after[:200]
    assert CLOSING.search(after)
    assert game.lock() is None


# Each form, and the parts that a host may deliver in two reads (the second part is sent once
# the door has acted on the first).
ENTER_FORMS = [(b"\r",), (b"\r\n",), (b"\r\0",), (b"\n",), (b"\r", b"\n"), (b"\r", b"\0"),
               (b"\0\r\0\0",)]


@pytest.mark.parametrize("line", LINE_KINDS)
def test_every_form_of_enter_is_one_enter(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    for parts in ENTER_FORMS:
        visit.send("1")
        visit.expect(BOARD_PROMPT, 10)
        # "Q" and Enter at the board's line prompt lead back to the main menu.
        visit.send(b"Q" + parts[0])
        visit.expect(MENU_PROMPT, 10)
        for part in parts[1:]:
            visit.send(part)
    # A second Enter, or a NUL taken for a key, would have drawn the menu once more.
    visit.send("Q")
    visit.expect(CLOSING, 10)
    assert visit.wait(10) == 0
    assert len(MENU_PROMPT.findall(visit.caller_text())) == 1 + len(ENTER_FORMS)


@needs_faketime
@pytest.mark.parametrize("seconds, keys, reason", [
    ("3600", b"", "No input in 3 minutes!"),
    ("3600", b"Q", None),
    # The menu drawn again for the key is held until the time limit; the next line finds it.
    ("120", b"4", "TIME LIMIT EXCEEDED!"),
], ids=["XOFF alone", "XOFF then quit", "XOFF then a key, time running out"])
def test_an_xoff_holds_the_door_back_only_until_the_visit_ends(seeded_game_dir, start_visit,
                                                               seconds, keys, reason):
    game = seeded_game_dir
    game.write_door_sys(seconds=seconds, minutes=str(int(seconds) // 60))
    # Three minutes pass in three real seconds.
    visit = start_visit(game, "_TANGLO.C01", line="pty", speed=60)
    wait_main_menu(visit)
    # The door asks a device line for XON/XOFF flow control: byte 19 stops what it sends.
    assert visit.line_settings()[0] & termios.IXON
    visit.send(b"\x13" + keys)
    assert visit.wait(30) == 0
    assert game.lock() is None
    # What could not be sent was dropped: the caller's side never let the way out through.
    assert not CLOSING.search(visit.caller_text())
    for way_out in ("No input in 3 minutes!", "TIME LIMIT EXCEEDED!"):
        assert bool(drawn_locally(visit, way_out)) == (way_out == reason), way_out


@needs_faketime
@pytest.mark.parametrize("line", LINE_KINDS)
def test_a_caller_who_takes_nothing_more_does_not_keep_the_door(seeded_game_dir, start_visit,
                                                                line):
    game = seeded_game_dir
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=60)
    wait_main_menu(visit)
    # The caller's side stops reading (a frozen terminal, a full connection) while keys still
    # come: each key that is not on the menu draws it again, far more than the line holds.
    visit.take_caller()
    visit.send(b"4" * 3000)
    assert visit.wait(60) == 0
    assert game.lock() is None
    assert drawn_locally(visit, NO_INPUT)


@pytest.mark.parametrize("program, value, reason", [
    ("TANGLO-M.OVL", "/dev/tanglo-no-such-line", "No such file or directory"),
    ("TANGLO-M.OVL", "/", "Is a directory"),
    ("TANGLO-M.OVL", "fd:57", "Bad file descriptor"),
    ("TANGLO-M.OVL", "fd:x", "not a descriptor number"),
    ("TANGLO", "/dev/tanglo-no-such-line", "No such file or directory"),
])
def test_a_line_that_cannot_be_opened_stops_the_door_at_once(seeded_game_dir, start_visit,
                                                             program, value, reason):
    game = seeded_game_dir
    game.write_door_sys()
    args = ["_TANGLO.C1"] if program == "TANGLO" else None
    visit = start_visit(game, "_TANGLO.C01", program=program, args=args,
                        env={"TANGLO_COM1": value})
    assert visit.wait(10) == 2
    report = f"TANGLO: cannot open TANGLO_COM1={value}: {reason}"
    assert visit.output.decode().splitlines() == [report]
    # On the local screen too (a long one goes on in the next row).
    visit.wait_console(lambda rows: report in "".join(rows), 0,
                       "the report on the local screen")
    assert game.lock() is None
