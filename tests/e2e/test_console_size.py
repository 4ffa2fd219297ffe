"""The sysop's screen on a terminal of any size: the status bar on the terminal's bottom rows
when it has fewer than 25, at rows 24 and 25 when it has more, rows cut at the right of a
narrow one, nothing drawn past the last row or column, a resize redrawn at once, the sysop's
keys working at every size, ^L repairing a screen that something else wrote on, and the last
screen left in view when the program ends."""

import os
import signal

import pytest

from tanglo_harness import F7, F10

MENU = "> "
FORCED_OFF = "Sysop has requested that you return to "


def bar_rows(visit):
    """The two rows of the terminal that show the status bar: its bottom two, or 24 and 25."""
    rows = visit.console_screen()
    last = min(visit.console_size[0], 25)
    return rows[last - 2], rows[last - 1]


def wait_bar(visit, text, row=0):
    return visit.wait_console(lambda rows: text in bar_rows(visit)[row],
                              what=f"{text!r} on the status bar")


@pytest.mark.parametrize("rows, columns", [(24, 80), (25, 80), (40, 100), (20, 60), (50, 132)])
def test_the_status_bar_and_the_sysops_keys_at_every_size(seeded_game_dir, start_visit, rows,
                                                          columns):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet",
                        console_size=(rows, columns))
    visit.expect(MENU, 30)
    wait_bar(visit, " JOHN DOE")
    shown = visit.console_screen()
    # A larger terminal shows the screen at its top left and nothing else.
    for row in shown[25:]:
        assert row.strip() == ""
    if columns > 80:
        assert all(row[80:].strip() == "" for row in shown)
    if rows >= 25:
        assert "MAIN MENU" in "".join(shown)
    if columns >= 80:
        wait_bar(visit, "59  Minutes")
        visit.press_local(F7)
        wait_bar(visit, "60  Minutes")
    assert visit.console_outside() == 0
    visit.press_local(F10)
    visit.expect(FORCED_OFF)
    assert visit.wait(10) == 0


def test_a_resize_at_the_main_menu_redraws_the_screen_fitted(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(25, 80))
    visit.expect(MENU, 30)
    wait_bar(visit, " JOHN DOE")
    visit.resize_console(24, 80)
    wait_bar(visit, " JOHN DOE")
    # A smaller terminal is told so once, on the bottom row.
    wait_bar(visit, "Terminal 80x24: top 1 row hidden", row=1)
    visit.resize_console(50, 132)
    wait_bar(visit, " JOHN DOE")
    assert "MAIN MENU" in "".join(visit.console_screen())
    assert all(row.strip() == "" for row in visit.console_screen()[25:])
    visit.resize_console(20, 60)
    wait_bar(visit, " JOHN DOE")
    visit.resize_console(24, 80)
    wait_bar(visit, "59  Minutes")
    visit.press_local(F7)
    wait_bar(visit, "60  Minutes")
    assert visit.console_outside() == 0
    visit.send("Q")
    assert visit.wait(10) == 0


def test_resizes_during_the_minutes_update_leave_the_bar_whole(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(24, 80))
    visit.expect(MENU, 30)
    wait_bar(visit, "59  Minutes")
    for size in [(25, 80), (24, 80), (30, 90), (24, 80)] * 3:
        visit.press_local(F7)
        visit.resize_console(*size)
    wait_bar(visit, " 71  Minutes")
    wait_bar(visit, " JOHN DOE")
    # A frame drawn for the size before may still have been on its way when the terminal
    # changed, as with any terminal; from the last resize on, nothing lands outside.
    before = visit.console_outside()
    visit.press_local(F7)
    wait_bar(visit, " 72  Minutes")
    assert visit.console_outside() == before
    visit.send("Q")
    assert visit.wait(10) == 0


def test_control_l_repairs_the_screen_and_is_no_key(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(24, 80))
    visit.expect(MENU, 30)
    wait_bar(visit, " JOHN DOE")
    sent = len(visit.caller_data)
    # Something else writes on the sysop's terminal: a stray echo over the status bar.
    os.write(visit._console_slave, b"\x1b[23;1HSTRAY TEXT OVER THE BAR")
    visit.wait_console(lambda rows: "STRAY" in rows[22], what="the stray text")
    visit.press_local(b"\x0c")
    visit.wait_console(lambda rows: "STRAY" not in "".join(rows) and " JOHN DOE" in rows[22],
                       what="the repaired screen")
    # The menu took no key: the caller got nothing.
    assert bytes(visit.caller_data[sent:]) == b""
    visit.send("Q")
    assert visit.wait(10) == 0


def test_the_exit_report_stays_in_view_and_goes_to_standard_error(game_dir, start_visit):
    game_dir.remove("_TANGLO.VER")
    visit = start_visit(game_dir, "/L", hand_over=False, args=["0", "/L"],
                        console_size=(25, 80))
    assert visit.wait(10) == 2
    notice = "TANGLO: cannot read _TANGLO.VER - start the door through TANGLO"
    assert visit.console_screen()[0].rstrip() == notice
    assert visit.console_outside() == 0
    assert notice in bytes(visit.output).decode()


def test_a_terminal_that_goes_away_leaves_the_visit_going(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(24, 80))
    visit.expect(MENU, 30)
    os.close(visit._console_slave)
    visit._own_fds.remove(visit._console_slave)
    os.close(visit._console_master)
    visit._fds.pop(visit._console_master, None)
    visit._own_fds.remove(visit._console_master)
    visit.send("1")
    visit.expect("=Quit", 10)
    visit.send("Q\r")
    visit.expect("MAIN MENU", 10)
    visit.send("Q")
    visit.expect("Closing Door")
    assert visit.wait(10) == 0
