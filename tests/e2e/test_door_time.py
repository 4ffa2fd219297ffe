"""The caller's time: the minutes on the status bar, the sysop's F7 and F8, the time limit and
the inactivity watch, with the clock sped up by libfaketime where minutes must pass."""

import re
import time

import pytest

from game_steps import needs_faketime
from tanglo_harness import F7, F8, F10, ONE_LINE, wait_main_menu

TIME_LIMIT = "TIME LIMIT EXCEEDED!"
CLOSING = "« Closing Door and Returning you to TANGLO TEST BBS »"
NO_INPUT = "No input in 3 minutes!  Returning to BBS."
FORCED_OFF = "Sysop has requested that you return to "
PAUSE = "More: [N]onstop, [S]top, [ENTER]? "


def minutes_shown(rows) -> str:
    """Row 24 from column 66: the minutes left and the word Minutes."""
    return rows[23][65:79].rstrip()


def minutes_number(rows) -> str:
    """The minutes as rewritten at each input and each F7 or F8 (from column 64)."""
    found = re.match(r"\s*(-?\d+)  Minutes", rows[23][63:79])
    return found.group(1) if found else ""


@pytest.mark.parametrize("seconds, minutes, shown", [
    ("3600", "60", " 59  Minutes"),
    ("2599", "43", " 43  Minutes"),
    ("45", "60", " 159  Minutes"),      # fewer than three characters: 59940, capped to 9600
    ("3600", "1", " 159  Minutes"),     # fewer than 2 minutes: the same
    ("3600", "1000", " 159  Minutes"),  # more than 999 minutes: the same
])
def test_minutes_left_from_the_drop_file(seeded_game_dir, start_visit, seconds, minutes,
                                         shown):
    seeded_game_dir.write_door_sys(seconds=seconds, minutes=minutes)
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(visit)
    assert minutes_shown(visit.console_screen()) == shown


def test_sysop_adds_and_takes_minutes(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=ONE_LINE)
    prompt_row = wait_main_menu(visit)
    assert minutes_shown(visit.console_screen()) == " 59  Minutes"
    visit.press_local(F7)
    visit.wait_console(lambda rows: minutes_shown(rows) == " 60  Minutes", what="60 minutes")
    visit.press_local(F8 + F8)
    visit.wait_console(lambda rows: minutes_shown(rows) == " 58  Minutes", what="58 minutes")
    # The keys are the sysop's: nothing reaches the caller or the menu.
    assert visit.console_cursor()[0] == prompt_row
    visit.send("Q")
    visit.expect_shown(CLOSING)
    assert visit.wait(10) == 0


def test_minutes_taken_past_the_limit_end_the_visit_at_the_next_line(seeded_game_dir,
                                                                      start_visit, line):
    seeded_game_dir.write_door_sys(seconds="120", minutes="2")
    # The notice stands for 4 seconds: the clock runs ten times faster.
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line, speed=10)
    wait_main_menu(visit)
    assert minutes_number(visit.console_screen()) == "1"
    visit.press_local(F8 + F8)
    visit.wait_console(lambda rows: minutes_number(rows) == "-1", what="-1 minutes")
    visit.send("4")  # not a menu key: the menu is drawn again, and its first line ends it
    visit.expect(TIME_LIMIT)
    visit.expect_shown(CLOSING)
    assert visit.wait(10) == 0
    assert visit.caller_text().count(TIME_LIMIT) == 1
    assert seeded_game_dir.lock() is None


def test_time_runs_out_while_the_caller_plays(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys(seconds="120", minutes="2")
    # Two minutes pass in two real seconds.
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line, speed=60)
    wait_main_menu(visit)
    # The caller keeps the menu busy; the limit is found after a line written.
    visit.send("4")
    deadline = time.monotonic() + 20
    while True:
        match = visit.expect(re.compile("> |" + TIME_LIMIT), max(deadline - time.monotonic(), 0))
        if match.group(0) == TIME_LIMIT:
            break
        visit.send("4")
    visit.expect_shown(CLOSING)
    assert visit.wait(10) == 0
    assert visit.caller_text().count(TIME_LIMIT) == 1
    assert "No input in" not in visit.caller_text()
    assert seeded_game_dir.lock() is None


def test_caller_without_input_for_three_minutes_is_sent_back(seeded_game_dir, start_visit,
                                                             line):
    seeded_game_dir.write_door_sys()
    # Three minutes pass in three real seconds.
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line, speed=60)
    wait_main_menu(visit)
    at_prompt = time.monotonic()
    visit.expect("\r\n\r\nNo input in 3 minutes!  Returning to BBS.\r\n", 20)
    # Not before most of the three minutes have passed (120 s are 2 real seconds at x60).
    assert time.monotonic() - at_prompt > 2
    visit.expect_shown(CLOSING)
    assert visit.wait(10) == 0
    assert seeded_game_dir.lock() is None


# -- a small screen: a page pause after every two or three lines ------------------------------
# The lines of a way out never pause. Before, a caller who answered nothing at such a pause met
# the inactivity exit there, whose lines filled the page and paused again, for ever.

def caller_plain(visit) -> str:
    """What the caller received, without colour and cursor sequences."""
    return re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", visit.caller_text())


@pytest.mark.parametrize("screen_length", ["4", "5"])
def test_time_up_on_a_small_screen_leaves_without_a_pause(seeded_game_dir, start_visit,
                                                          screen_length, line):
    game = seeded_game_dir
    # Three characters of seconds and none of them left: the time is up at the first line.
    game.write_door_sys(seconds="000", minutes="60", screen_length=screen_length)
    # Three minutes without input would pass in three real seconds.
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=60)
    visit.expect(TIME_LIMIT, 20)
    visit.expect_shown(CLOSING, 20)
    assert visit.wait(20) == 0
    text = caller_plain(visit)
    assert text.count(TIME_LIMIT) == 1
    assert PAUSE not in text and NO_INPUT not in text
    assert game.lock() is None


def test_no_input_at_a_page_pause_of_a_small_screen_sends_the_caller_back(seeded_game_dir,
                                                                          start_visit, line):
    game = seeded_game_dir
    # The plain screens are paged: the menu pauses after its second line.
    game.write_door_sys(graphics="NG", screen_length="4")
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=60,
                        faketime="2027-01-05 10:00:00")
    visit.expect(PAUSE, 20)
    visit.expect(NO_INPUT, 20)
    visit.expect_shown(CLOSING, 20)
    assert visit.wait(20) == 0
    text = caller_plain(visit)
    assert text.count(NO_INPUT) == 1
    assert PAUSE not in text[text.index(NO_INPUT):]
    assert game.lock() is None
    assert game.read_lines("_TANGLO.DAT")[0] == "01-05-2027"


def test_sysop_forcing_off_at_a_page_pause_of_a_small_screen(seeded_game_dir, start_visit,
                                                             line):
    game = seeded_game_dir
    game.write_door_sys(graphics="NG", screen_length="4")
    before = game.read("_TANGLO.DAT")
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=60)
    visit.expect(PAUSE, 20)
    visit.press_local(F10)
    visit.expect(FORCED_OFF, 20)
    visit.expect("« Closing TANGLO Door and Returning to BBS -- Please Wait »", 20)
    assert visit.wait(20) == 0
    text = caller_plain(visit)
    assert PAUSE not in text[text.index(FORCED_OFF):]
    assert NO_INPUT not in text
    assert game.lock() is None
    assert game.read("_TANGLO.DAT") == before


@needs_faketime
def test_minutes_follow_the_clock_while_the_caller_is_idle(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    # A minute is a second.
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line, speed=60)
    wait_main_menu(visit)
    sent = len(visit.caller_data)
    shown = [minutes_number(visit.console_screen())]
    for _ in range(2):
        visit.wait_console(lambda rows: minutes_number(rows) not in shown, 20,
                           what=f"the minute after {shown[-1]}")
        shown.append(minutes_number(visit.console_screen()))
    assert shown == ["59", "58", "57"]
    # The caller was idle at the menu all along: it received nothing more.
    assert len(visit.caller_data) == sent
    visit.expect(NO_INPUT, 20)
