"""One node visit over every kind of caller's line: a serial device (pseudo-terminal), the
door's standard input and output, an inherited socket, and a telnet socket whose peer
negotiates options, ends lines with CR NUL and sends the byte 255 as IAC IAC."""

import re
import termios

import pytest

from tanglo_harness import (DO, IAC, NOP, OPT_BINARY, OPT_ECHO, OPT_NAWS, OPT_SGA, SB, SE,
                            WILL, wait_main_menu)

BBS = "TANGLO TEST BBS"


def line_bytes(line: str, data: bytes) -> bytes:
    """The bytes as a caller's terminal sends them on that kind of line."""
    return data.replace(b"\xff", b"\xff\xff") if line == "telnet" else data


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
    # The status bar is the sysop's alone.
    assert "Force Off" not in visit.caller_text()
    assert visit.console_text(24).startswith(" JOHN DOE ")
    assert visit.console_text(24)[56:61] == "19200"

    # Negotiation from the peer and the Enter of its terminal never reach the menu as keys:
    # the first key echoed is the byte 255.
    start = len(visit.caller_data)
    if line == "telnet":
        visit.send(bytes([IAC, WILL, OPT_NAWS, IAC, SB, OPT_NAWS, 0, 80, 0, 24, IAC, SE,
                          IAC, DO, OPT_ECHO, IAC, NOP]))
        # CR NUL, CR LF and a lone LF are each one Enter, which the menu ignores.
        visit.send(b"\r\x00")
        visit.send(b"\r\n")
        visit.send(b"\n")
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


def test_plain_text_caller_gets_no_escape_sequences(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_door_sys(graphics="NG")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    # Without colour codes the screen files count as lines, and the first menu fills a page.
    visit.expect("More: [N]onstop, [S]top, [ENTER]? ")
    visit.send("\r")
    wait_main_menu(visit)
    visit.send("Q")
    visit.expect("Closing Door and Returning you to " + BBS)
    assert visit.wait(10) == 0
    received = bytes(visit.caller_data)
    assert b"\x1b" not in received
    # The plain screens: their lines go out as written, without the box characters' colours.
    first_menu_line = game.read("TANGLO.MNG").split(b"\r\n")[0]
    assert first_menu_line + b"\r\n" in received


@pytest.mark.parametrize("locked, rate, speed", [("NO", "2400", termios.B2400),
                                                  ("19200", "2400", termios.B19200)])
def test_port_rate_from_the_drop_file_or_the_locked_rate(seeded_game_dir, start_visit, locked,
                                                          rate, speed):
    game = seeded_game_dir
    game.write_node(1, locked_baud=locked)
    game.write_door_sys(rate=rate)
    visit = start_visit(game, "_TANGLO.C01", line="pty")
    wait_main_menu(visit)
    # (A pseudo-terminal keeps 8 data bits without parity whatever it is told, so only the
    # rate can be seen here.)
    assert visit.line_settings()[5] == speed
    # The status bar shows the caller's own rate.
    assert visit.console_text(24)[56:61] == rate + " "
