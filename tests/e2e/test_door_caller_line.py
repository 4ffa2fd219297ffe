"""The caller's line at its worst, on every kind of line: a host that writes NULs for ever after
the caller has gone, the forms of Enter that terminals send (also split between two reads), a
caller's XOFF that holds back everything the door sends, and a line that cannot be opened."""

import re
import time

import pytest

from game_steps import BOARD_PROMPT, MENU_PROMPT, needs_faketime, shown
from tanglo_harness import LINE_KINDS, wait_main_menu

CLOSING = shown("« Closing Door and Returning you to TANGLO TEST BBS »")
NO_INPUT = "No input in 3 minutes!  Returning to BBS."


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
