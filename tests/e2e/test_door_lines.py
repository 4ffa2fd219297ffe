"""One node visit over every kind of caller's line: a serial device (pseudo-terminal), the
door's standard input and output, an inherited socket, and a telnet socket whose peer
negotiates options, ends lines with CR NUL and sends the byte 255 as IAC IAC."""

import re

import pytest

from tanglo_harness import (DO, IAC, LINE_KINDS, OPT_BINARY, OPT_ECHO, OPT_NAWS, OPT_SGA, SB,
                            SE, WILL, wait_main_menu)

BBS = "TANGLO TEST BBS"


def line_bytes(line: str, data: bytes) -> bytes:
    """The bytes as a caller's terminal sends them on that kind of line."""
    return data.replace(b"\xff", b"\xff\xff") if line == "telnet" else data


@pytest.mark.parametrize("line", LINE_KINDS)
def test_node_visit_to_the_menu_and_back(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_door_sys(name="john doe")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    if line == "telnet":
        # The door offers to echo, to suppress go-ahead and binary transmission at once.
        visit.expect(re.compile("."), 10)
        offered = set(visit.telnet.commands)
        assert {(WILL, OPT_ECHO), (WILL, OPT_SGA)} <= offered
        assert (WILL, OPT_BINARY) in offered or (DO, OPT_BINARY) in offered
    wait_main_menu(visit)
    assert game.lock() == ["JOHN DOE", "1"]
    screen = visit.caller_screen()
    assert any("MAIN MENU" in row for row in screen)
    assert visit.console_text(24).startswith(" JOHN DOE ")
    assert visit.console_text(24)[56:61] == "19200"

    # Negotiation from the peer and the Enter of its terminal never reach the menu as keys:
    # the first key echoed is the byte 255.
    start = len(visit.caller_data)
    if line == "telnet":
        visit.send(bytes([IAC, WILL, OPT_NAWS, IAC, SB, OPT_NAWS, 0, 80, 0, 24, IAC, SE,
                          IAC, DO, OPT_ECHO]))
        visit.send(b"\r\x00")
    else:
        visit.send(b"\r")
    visit.send(line_bytes(line, b"\xff"))
    visit.expect("\xff\r\n".encode("latin-1").decode("cp437"))
    echoed = bytes(visit.caller_data[start:])
    assert re.match(rb"^(\x1b\[[0-9;]*m)*\xff\r\n", echoed), echoed[:40]
    if line == "telnet":
        assert b"\xff\xff\r\n" in bytes(visit.caller_raw)
    wait_main_menu(visit)

    visit.send("q")
    visit.expect("« ")
    visit.expect("Closing Door and Returning you to ")
    visit.expect(BBS)
    visit.expect(" »")
    assert visit.wait(10) == 0
    assert game.lock() is None
