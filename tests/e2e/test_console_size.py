"""The sysop's screen on a terminal of any size: the status rows on the terminal's bottom rows
when it has fewer than 25 and the caller's rows around the cursor, at rows 24 and 25 when it has
more, the caller's name, minutes left and rate on a compact status row of a narrow terminal,
nothing drawn past the last row or column, a resize redrawn at once, the sysop's keys working
at every size, ^L repairing a screen that something else wrote on, the last screen left in view
when the program ends (and after the shell's next line), colours as the terminal's terminfo
entry has them, and a report on a console that is standard error too readable whole."""

import os
import re
import signal
from pathlib import Path

import pytest

from game_steps import open_word_editor
from tanglo_harness import F7, F10, GameDir

MENU = "> "
FORCED_OFF = "Sysop has requested that you return to "
# The sizes every screen is shown at: the DOS screen's, a row short, a small and a tiny
# terminal, and a large one.
SIZES = [(24, 80), (25, 80), (12, 40), (5, 20), (43, 132)]
SIZE_IDS = [f"{columns}x{rows}" for rows, columns in SIZES]
# The status row, whole or compact: the name, the title when there is room, the rate, and the
# minutes in the longest form that fits.
STATUS = re.compile(r" ?(?P<name>.+?) +(?:TANGLO v\S+ +)?(?P<rate>\S+) +(?P<minutes>-?\d+)"
                    r"(?:  Minutes| Min|m)(?: |$)")


def bar_rows(visit):
    """The two rows of the terminal that show the status bar: its bottom two, or 24 and 25."""
    rows = visit.console_screen()
    last = min(visit.console_size[0], 25)
    return rows[last - 2], rows[last - 1]


def wait_bar(visit, text, row=0):
    return visit.wait_console(lambda rows: text in bar_rows(visit)[row],
                              what=f"{text!r} on the status bar")


def wait_status(visit, name, rate, minutes):
    """Waits until the status row shows the caller's name, the rate and minutes left in the
    range given, and the key row all three of the sysop's keys; returns the minutes."""
    def shown(rows):
        status, keys = bar_rows(visit)
        found = STATUS.match(status)
        if not found or (found["name"], found["rate"]) != (name, rate):
            return None
        if int(found["minutes"]) not in minutes:
            return None
        if visit.console_size[1] >= 80 and not keys.startswith(" [F10]=Force Off  "):
            return None
        return all(key in keys for key in ("F10", "F7", "F8")) and int(found["minutes"])
    return visit.wait_console(shown, 20, f"{name}, {rate} and {minutes} on the status rows")


def visible(text, column, columns):
    """What a terminal of that many columns shows of a text that starts in that column."""
    return text[:max(0, columns - column + 1)]


def wait_cursor_row(visit, text, column):
    """Waits until the terminal's cursor stands on the row that shows the text (the part of it
    that the terminal's columns show), which starts in that column of the screen."""
    part = visible(text, column, visit.console_size[1])

    def on_cursor_row(rows):
        row, _, _ = visit.console_cursor()
        return part in rows[row - 1] if row <= len(rows) else False
    return visit.wait_console(on_cursor_row, 20, f"the cursor on the row of {text!r}")


def assert_fitted(visit):
    """Nothing past the terminal's last row or column, nothing below row 25 or right of 80."""
    shown = visit.console_screen()
    for row in shown[25:]:
        assert row.strip() == ""
    if visit.console_size[1] > 80:
        assert all(row[80:].strip() == "" for row in shown)
    assert visit.console_outside() == 0, visit.describe()


@pytest.mark.parametrize("rows, columns", SIZES, ids=SIZE_IDS)
def test_the_status_bar_and_the_sysops_keys_at_every_size(seeded_game_dir, start_visit, rows,
                                                          columns):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet",
                        console_size=(rows, columns))
    visit.expect(MENU, 30)
    minutes = wait_status(visit, "JOHN DOE", "19200", range(58, 61))
    wait_cursor_row(visit, "> ", 11)
    if rows >= 25:
        assert "MAIN MENU" in "".join(visit.console_screen())
    visit.press_local(F7)
    wait_status(visit, "JOHN DOE", "19200", [minutes + 1])
    wait_cursor_row(visit, "> ", 11)
    assert_fitted(visit)
    visit.press_local(F10)
    visit.expect(FORCED_OFF)
    assert visit.wait(10) == 0


def maintenance_menu(visit):
    visit.send("S")
    visit.expect_shown("Enter Command: ", 20)
    return "Enter Command: ", 1


def word_editor(visit):
    maintenance_menu(visit)
    open_word_editor(visit)
    return "> ", 1


@pytest.mark.parametrize("rows, columns", SIZES, ids=SIZE_IDS)
@pytest.mark.parametrize("screen", [maintenance_menu, word_editor],
                         ids=["maintenance menu", "word editor"])
def test_the_maintenance_screens_at_every_size(seeded_game_dir, start_visit, screen, rows,
                                               columns):
    game = seeded_game_dir
    # The caller is the node's BBS sysop, who sees the maintenance entry.
    game.write_door_sys(name="jane sysop", seconds="1800", minutes="30")
    visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01"], line="telnet", speed=10,
                        console_size=(rows, columns))
    visit.expect(MENU, 30)
    text, column = screen(visit)
    wait_cursor_row(visit, text, column)
    wait_status(visit, "JANE SYSOP", "19200", range(20, 31))
    assert_fitted(visit)
    visit.press_local(F10)
    visit.expect(FORCED_OFF, 20)
    assert visit.wait(20) == 0


@pytest.mark.parametrize("rows, columns", SIZES, ids=SIZE_IDS)
def test_the_installer_at_every_size(tmp_path, installed, start_visit, rows, columns):
    game = GameDir(tmp_path / "game", installed)
    visit = start_visit(game, program="TANGLO", args=["/I"], console_size=(rows, columns))
    wait_cursor_row(visit, "Select [I]nstall or [Q]uit:", 17)
    visit.press_local("I")
    wait_cursor_row(visit, "Multi-Line Installation? [Y/N]:", 24)
    assert_fitted(visit)
    visit.press_local("q")
    assert visit.wait(10) == 0


@pytest.mark.parametrize("rows, columns", SIZES, ids=SIZE_IDS)
def test_the_in_use_notice_at_every_size(seeded_game_dir, start_visit, rows, columns):
    game = seeded_game_dir
    game.hold_lock_on_node_two()
    visit = start_visit(game, "_TANGLO.C01", line="telnet", speed=10,
                        console_size=(rows, columns))
    assert visit.wait(20) == 0
    # What the terminal shows once the program has ended, the notice's two lines among it.
    shown = "\n".join(visit.console_screen())
    assert visible("TANGLO is currently in use by MARY SMITH on Node #2", 15, columns) in shown
    assert visible("Please try back in a little while!", 23, columns) in shown
    assert visit.console_outside() == 0


def missing_drop_file(game):
    """The drop file is missing: the fatal error is the visit's first line."""
    game.host("G:\\NODE1").mkdir()
    return "Fatal Error: 53 in TANGLO - Please notify SYSOP", 1, 1


def missing_menu_screen(game):
    """The menu's screen file is missing: the fatal error follows the title and the bar."""
    game.write_door_sys()
    game.remove("TANGLO.MGR")
    return "Fatal Error: 53 in TANGLO - Please notify SYSOP", 1, 1


@pytest.mark.parametrize("rows, columns", SIZES, ids=SIZE_IDS)
@pytest.mark.parametrize("way_out", [missing_drop_file, missing_menu_screen],
                         ids=["before the screen", "after the bar"])
def test_the_exit_report_stays_in_view_at_every_size(seeded_game_dir, start_visit, way_out,
                                                     rows, columns):
    report, column, status = way_out(seeded_game_dir)
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet",
                        console_size=(rows, columns))
    assert visit.wait(10) == status
    # The shell that started the program writes its next line below the screen.
    os.write(visit._console_slave, b"EXIT=1\r\n")
    visit.wait_console(lambda _: any(row.startswith("EXIT=1") for row in visit._console_screen.display),
                       what="the shell's line", after_exit=True)
    assert visible(report, column, columns) in "\n".join(visit.console_screen()), visit.describe()


def wait_drawn(visit):
    """Waits until the main menu's screen is drawn whole at this size: the status bar, and the
    cursor's row, which each drawing puts last."""
    wait_bar(visit, " JOHN DOE")
    wait_cursor_row(visit, "> ", 11)


def test_a_resize_at_the_main_menu_redraws_the_screen_fitted(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(25, 80))
    visit.expect(MENU, 30)
    wait_bar(visit, " JOHN DOE")
    visit.resize_console(24, 80)
    wait_drawn(visit)
    # A smaller terminal is told so once, on the top row (the cursor is low on the screen),
    # and the key row stays readable.
    visit.wait_console(lambda rows: "Terminal 80x24: 1 row hidden" in rows[0],
                       what="the size notice")
    assert bar_rows(visit)[1].startswith(" [F10]=Force Off   Sysop keyboard types")
    visit.resize_console(50, 132)
    wait_drawn(visit)
    assert "MAIN MENU" in "".join(visit.console_screen())
    assert all(row.strip() == "" for row in visit.console_screen()[25:])
    visit.resize_console(20, 60)
    wait_drawn(visit)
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


def write_terminfo(directory: Path, name: str, colours: int, reverse: bool) -> None:
    """A compiled terminfo entry (the legacy format) with `colours` as its colors number (-1:
    none) and enter_reverse_mode when reverse, under the directory's letter folder."""
    import struct
    names = f"{name}|a terminal of the tests\0".encode()
    header = struct.pack("<6h", 0o432, len(names), 1, 14, 35, 5)
    body = names + b"\0"
    if len(header + body) % 2:
        body += b"\0"
    body += struct.pack("<14h", *([-1] * 13 + [colours]))
    body += struct.pack("<35h", *([-1] * 34 + [0 if reverse else -1])) + b"\x1b[7m\0"
    (directory / name[0]).mkdir(parents=True, exist_ok=True)
    (directory / name[0] / name).write_bytes(header + body)


# SGR sequences of the console: foregrounds 30-37 and 90-97, bold, reverse video.
SGR = re.compile(rb"\x1b\[([0-9;]*)m")


@pytest.mark.parametrize("term, colours, reverse, wanted, unwanted", [
    ("tanglo-16", 16, False, {"97", "44"}, set()),
    ("tanglo-8", 8, False, {"1", "37", "44"}, {"97"}),
    ("tanglo-mono", -1, True, {"7"}, {"97", "37", "44"}),
    ("dumb", None, False, set(), {"97", "37", "44", "7", "1"}),
], ids=["16 colours", "8 colours", "mono", "dumb"])
def test_colours_fit_the_terminal(seeded_game_dir, start_visit, tmp_path, term, colours,
                                  reverse, wanted, unwanted):
    terminfo = tmp_path / "terminfo"
    if colours is not None:
        write_terminfo(terminfo, term, colours, reverse)
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet",
                        env={"TERM": term, "TERMINFO": str(terminfo)}, console_size=(25, 80))
    visit.expect(MENU, 30)
    wait_bar(visit, " JOHN DOE")
    visit.send("Q")
    assert visit.wait(10) == 0
    drawn = {number.decode() for found in SGR.findall(bytes(visit.console_raw))
             for number in found.split(b";")}
    assert wanted <= drawn and not unwanted & drawn, drawn
