"""Steps of the wall clock while a visit runs (NTP, a virtual machine resumed): the visit's
deadlines run on the steady clock, so that a step neither ends nor stretches a visit, and the
monthly reset runs only when the month has moved on. libfaketime steps the wall clock alone
here, so these visits run on the real steady clock, without a speed-up."""

import re

import pytest

from game_steps import needs_faketime, node_visit, players, quit_door, wait_menu, write_players
from tanglo_harness import ONE_LINE, WallClock

QUESTION = b"\x1b[6n"
NO_INPUT = "No input in 3 minutes!"


def minutes_number(rows) -> str:
    """The minutes on the sysop's status bar, as rewritten at each input."""
    found = re.match(r"\s*(-?\d+)  Minutes", rows[23][63:79])
    return found.group(1) if found else ""


@needs_faketime
@pytest.mark.parametrize("step", [3600, 2 * 86400, 400 * 86400, -600, -3600],
                         ids=["hour-forward", "two-days-forward", "400-days-forward",
                              "ten-minutes-back", "hour-back"])
def test_wall_clock_step_at_the_menu_moves_no_deadline(seeded_game_dir, start_visit, line,
                                                       tmp_path, step):
    game = seeded_game_dir
    game.write_door_sys(seconds="3600", minutes="60")
    clock = WallClock(tmp_path / "clock", "2027-01-05 10:00:00")
    visit = node_visit(start_visit, game, "JOHN DOE", line, speed=None, wall_clock=clock)
    wait_menu(visit)
    assert minutes_number(visit.console_screen()) == "59"
    clock.step(step)
    # Not a menu key: the menu is drawn again, with the minutes left as they were.
    visit.send("4")
    wait_menu(visit, 10)
    assert NO_INPUT not in visit.caller_text()
    assert minutes_number(visit.console_screen()) in ("58", "59")
    quit_door(visit)


@needs_faketime
def test_wall_clock_stepped_back_during_the_terminal_question(seeded_game_dir, start_visit,
                                                              line, tmp_path):
    # A terminal that never answers is waited for two seconds, not ten minutes and two.
    clock = WallClock(tmp_path / "clock", "2027-01-05 10:00:00")
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line, terminal="silent",
                       speed=None, wall_clock=clock)
    visit.wait_caller(lambda data: QUESTION in data, 10, "the question")
    clock.step(-600)
    wait_menu(visit, 15)
    quit_door(visit)


@needs_faketime
def test_wall_clock_stepped_back_across_the_month_end_frees_no_record(seeded_game_dir,
                                                                      start_visit,
                                                                      tmp_path):
    # The first callers of February have played; the clock is stepped back into January while
    # a caller is at the menu, and is right again for the next visit: neither visit frees the
    # new month's records, and the date file keeps February.
    game = seeded_game_dir
    records = [("OLD CHAMP", 50), ("JOHN DOE", 30), ("JANE ROE", 12)]
    write_players(game, records)
    game.write("_TANGLO.DAT", ["02-01-2027", "JANE ROE"])
    clock = WallClock(tmp_path / "clock", "2027-02-01 00:05:00")
    visit = node_visit(start_visit, game, "MARY", ONE_LINE, speed=None, wall_clock=clock)
    wait_menu(visit)
    clock.step(-600)
    quit_door(visit)
    assert players(game)[:5] == records + [("MARY", 0), ("EMPTY", 0)]
    assert game.read_lines("_TANGLO.DAT") == ["02-01-2027", "JANE ROE"]

    clock.step(900)
    visit = node_visit(start_visit, game, "JOHN DOE", ONE_LINE, speed=None, wall_clock=clock)
    wait_menu(visit)
    quit_door(visit)
    assert players(game)[:5] == records + [("MARY", 0), ("EMPTY", 0)]
    assert game.read_lines("_TANGLO.DAT") == ["02-01-2027", "JANE ROE"]
