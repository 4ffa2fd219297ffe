"""The game entry over whole visits: the first visit that creates the game, callers found again
or given a free record, the turn of the month, and the keys of the main menu."""

import re

import pytest

from game_steps import (BBS, ESCAPES, SEED_WORDS, SYSOP_ENTRY, assert_menu_screen,
                        needs_faketime, node_visit, players, quit_door, shown, wait_menu,
                        write_players)
from tanglo_harness import ONE_LINE

FATAL_53 = "Fatal Error: 53 in TANGLO - Please notify SYSOP "


# -- the first visit --------------------------------------------------------------------------

@needs_faketime
def test_first_visit_creates_the_game_and_reaches_the_main_menu(game_dir, start_visit, line):
    visit = node_visit(start_visit, game_dir, "JOHN DOE", line, faketime="2026-06-15 09:00:00")
    visit.expect(shown("Creating Player Stats..."), 30)
    visit.expect(shown("Scrambling Word 15 for Level 3..."), 60)
    visit.expect(shown("Loading Game Stats..."), 30)
    wait_menu(visit, 30)
    assert_menu_screen(visit.caller_screen(), game_dir)
    assert game_dir.lock() == ["JOHN DOE", "1"]

    assert len(game_dir.read("_TANGLO.PLA")) == 8700
    assert players(game_dir) == ([("NO TOP SCORE", 0), ("JOHN DOE", 0)] +
                                 [("EMPTY", 0)] * 298)
    for level, words in SEED_WORDS.items():
        lines = game_dir.read_lines(f"_TANGLO.LV{level}")
        assert len(lines) == 92
        assert lines[0] == "\x07"
        assert lines[1].encode("cp437") == b"\xff"
        for k, word in enumerate(words, 1):
            answer, scrambled, champion, previous, guesser, date = lines[6 * k - 4:6 * k + 2]
            assert answer == word
            assert sorted(scrambled) == sorted(word) and scrambled != word
            assert (champion, previous, guesser, date) == ("NO ONE", "NONE", "NO ONE",
                                                           "06-15-2026")
    assert game_dir.read("_TANGLO.DAT") == b"06-15-2026\r\n\r\n"

    quit_door(visit)
    assert game_dir.lock() is None
    assert game_dir.read("_TANGLO.DAT") == b"06-15-2026\r\n\r\n"


# -- finding the caller -----------------------------------------------------------------------

@needs_faketime
def test_callers_find_their_own_records_and_new_callers_take_the_next_free_one(
        seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    write_players(game, [("NO TOP SCORE", 0)])

    visit = node_visit(start_visit, game, "JOHN DOE", line)
    wait_menu(visit)
    quit_door(visit)
    assert players(game)[:3] == [("NO TOP SCORE", 0), ("JOHN DOE", 0), ("EMPTY", 0)]

    # The record found on the next visit is the one in use, not one whose name only begins
    # the caller's: its score is the caller's. A caller's score above the top score (as a save
    # cut off by an earlier version left it) raises the top score at the start of the visit.
    write_players(game, [("NO TOP SCORE", 0), ("JO", 2), ("JOHN DOE", 7)])
    visit = node_visit(start_visit, game, "JOHN DOE", line)
    wait_menu(visit)
    visit.send("1")
    visit.expect(shown(" Your Score: 7 "), 10)
    visit.expect(shown("=Quit>> "), 10)
    visit.send("Q\r")
    wait_menu(visit, 10)
    quit_door(visit)
    assert players(game) == ([("JOHN DOE", 7), ("JO", 2), ("JOHN DOE", 7)] +
                             [("EMPTY", 0)] * 297)

    visit = node_visit(start_visit, game, "JANE ROE", line)
    wait_menu(visit)
    quit_door(visit)
    assert players(game) == ([("JOHN DOE", 7), ("JO", 2), ("JOHN DOE", 7), ("JANE ROE", 0)] +
                             [("EMPTY", 0)] * 296)


# -- the turn of the month --------------------------------------------------------------------

@needs_faketime
@pytest.mark.parametrize("saved, today, top, reset", [
    ("05-31-2026", "2026-06-01", ("OLD CHAMP", 40), ("OLD CHAMP", 40)),
    ("05-31-2026", "2026-06-01", ("OLD CHAMP", 20), ("JOHN DOE", 30)),
    ("06-01-2026", "2026-06-30", ("OLD CHAMP", 40), None),
], ids=["new-month-top-stays", "new-month-best-caller-on-top", "same-month"])
def test_visit_ending_in_a_new_month_frees_every_callers_record(seeded_game_dir, start_visit,
                                                                saved, today, top, reset):
    game = seeded_game_dir
    records = [top, ("JOHN DOE", 30), ("JANE ROE", 12)]
    write_players(game, records)
    game.write("_TANGLO.DAT", [saved, "DOOR BOSS"])
    visit = node_visit(start_visit, game, "JOHN DOE", ONE_LINE, faketime=f"{today} 10:00:00")
    wait_menu(visit)
    # The caller plays the visit with the old record.
    assert players(game)[1] == ("JOHN DOE", 30)
    quit_door(visit)
    if reset:
        assert players(game) == [reset] + [("EMPTY", 0)] * 299
    else:
        assert players(game) == records + [("EMPTY", 0)] * 297
    month, day = today[5:7], today[8:10]
    assert game.read_lines("_TANGLO.DAT") == [f"{month}-{day}-{today[:4]}", "DOOR BOSS"]


@needs_faketime
@pytest.mark.parametrize("saved, reset", [("06-02-2026", False), ("05-31-2026", True)],
                         ids=["same-month", "new-month"])
def test_time_up_before_the_date_file_is_read_keeps_its_month_and_door_sysop(
        seeded_game_dir, start_visit, saved, reset):
    game = seeded_game_dir
    records = [("OLD CHAMP", 40), ("JOHN DOE", 30), ("JANE ROE", 12)]
    write_players(game, records)
    game.write("_TANGLO.DAT", [saved, "DOOR BOSS"])
    # Three characters of seconds and none of them left: the visit ends at its first line,
    # before the date file has been read.
    game.write_door_sys(name="JOHN DOE", seconds="000", minutes="60")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE, speed=10,
                        faketime="2026-06-15 10:00:00")
    visit.expect(shown("TIME LIMIT EXCEEDED!"), 20)
    visit.expect(shown(f"« Closing Door and Returning you to {BBS} »"), 20)
    assert visit.wait(20) == 0
    if reset:
        assert players(game) == [("OLD CHAMP", 40)] + [("EMPTY", 0)] * 299
    else:
        assert players(game) == records + [("EMPTY", 0)] * 297
    assert game.read_lines("_TANGLO.DAT") == ["06-15-2026", "DOOR BOSS"]


# -- the main menu ----------------------------------------------------------------------------

@needs_faketime
def test_score_screen_and_back_to_the_menu(seeded_game_dir, start_visit):
    write_players(seeded_game_dir, [("JANE ROE", 12), ("JANE ROE", 12)])
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", ONE_LINE)
    wait_menu(visit)
    visit.send("V")
    visit.expect(shown("* Press [ENTER] to Proceed *"), 10)
    rows = [row.rstrip() for row in visit.caller_screen()]
    indent = " " * 21
    assert indent + " >>>>>>>> TOP MONTHLY SCORE <<<<<<<" in rows
    assert indent + "***   " + "JANE ROE".ljust(25) + "  12" in rows
    assert indent + " >>>> MONTHLY `TOP 10' Players <<<<" in rows
    assert indent + "# 1   " + "JANE ROE".ljust(25) + "  12" in rows
    assert indent + "#10   " + "EMPTY".ljust(25) + "  0" in rows
    # Only Enter leaves the pause: the Q before it is not the menu's quit.
    visit.send("Q\r")
    wait_menu(visit, 10)
    assert_menu_screen(visit.caller_screen(), seeded_game_dir)
    quit_door(visit)


@needs_faketime
def test_instructions_open_the_help_viewer_and_x_returns(seeded_game_dir, start_visit, line):
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit)
    visit.send("I")
    visit.expect(shown(" [N]ext   [P]revious   [F]irst   [L]ast   Scroll [U]p   Scroll [D]own"
                       "   e[X]it "), 10)
    visit.expect(shown(" 1/"), 10)
    rows = visit.caller_screen()
    assert "Tanglo Help File" in rows[0]
    assert rows[1] == "═" * 79 + " "
    visit.send("X")
    wait_menu(visit, 10)
    assert_menu_screen(visit.caller_screen(), seeded_game_dir)
    quit_door(visit)


@needs_faketime
def test_keys_without_a_meaning_only_redraw_the_menu(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    visit = node_visit(start_visit, game, "JOHN DOE", line)
    wait_menu(visit)
    before = {name: game.read(name) for name in ("_TANGLO.LV1", "_TANGLO.PLA")}
    for key in "456789":
        start = len(visit.caller_text())
        visit.send(key)
        wait_menu(visit, 10)
        # The screen is cleared and drawn again: the title is back at the top.
        assert re.match(ESCAPES + key + "\r\n", visit.caller_text()[start:])
        assert "\x0c" in visit.caller_text()[start:]
        assert_menu_screen(visit.caller_screen(), game)
    assert visit.running()
    assert {name: game.read(name) for name in before} == before
    quit_door(visit)


@needs_faketime
def test_local_sysop_is_offered_the_sysop_entry(seeded_game_dir, start_visit):
    game = seeded_game_dir
    game.write("_TANGLO.DAT", ["06-10-2026", ""])
    visit = start_visit(game, "/L", faketime="2026-06-10 10:00:00", speed=10)
    row = wait_menu(visit)
    assert visit.console_text(row).startswith(" " * 10 + SYSOP_ENTRY + "> ")


@needs_faketime
@pytest.mark.parametrize("name, door_sysop, sysop", [
    ("JANE SYSOP", "", True),
    ("DOOR BOSS", "DOOR BOSS", True),
    ("JOHN DOE", "DOOR BOSS", False),
    ("JOHN DOE", "", False),
], ids=["bbs-sysop", "door-sysop", "caller", "caller-no-door-sysop"])
def test_sysop_entry_is_offered_only_to_a_sysop(seeded_game_dir, start_visit, line, name,
                                                door_sysop, sysop):
    game = seeded_game_dir
    game.write("_TANGLO.DAT", ["06-10-2026", door_sysop])
    visit = node_visit(start_visit, game, name, line, faketime="2026-06-10 10:00:00")
    row = wait_menu(visit)
    expected = " " * 10 + (SYSOP_ENTRY if sysop else "") + "> "
    assert visit.console_text(row).startswith(expected)
    assert_menu_screen(visit.caller_screen(), game, sysop=sysop)
    if not sysop:
        # For anybody else "S" is no key: the menu is drawn again and no hand-over happens.
        visit.send("S")
        wait_menu(visit, 10)
        assert visit.running()
        assert not game.exists("_TANGLO.TMP")
        quit_door(visit)


@needs_faketime
def test_unknown_graphics_code_looks_for_its_own_screen_files(seeded_game_dir, start_visit):
    game = seeded_game_dir
    visit = node_visit(start_visit, game, "JOHN DOE", ONE_LINE, graphics="7E")
    visit.expect(FATAL_53, 30)
    assert visit.wait(10) == 1
    # The visit ran in colour up to the error.
    assert "\x1b[" in visit.caller_text()
    visit.expect_console(FATAL_53.rstrip(), 0)
    assert game.lock() is None


@needs_faketime
@pytest.mark.parametrize("graphics", ["X\\..\\..\\SECRET.TXT", "X/../../SECRET.TXT",
                                      "\\..\\..\\SECRET.TXT"])
def test_graphics_code_that_climbs_out_of_the_game_directory_finds_no_screen_file(
        seeded_game_dir, start_visit, graphics):
    game = seeded_game_dir
    # The title screen's name is TANGLO.T and the code: by the text of the path, these name
    # a file beside the game directory.
    secret = game.path.parent / "SECRET.TXT"
    secret.write_bytes(b"SECRET OF THE HOST\r\n")
    visit = node_visit(start_visit, game, "JOHN DOE", ONE_LINE, graphics=graphics)
    visit.expect(FATAL_53, 30)
    assert visit.wait(10) == 1
    assert "SECRET OF THE HOST" not in visit.caller_text()
    assert all("SECRET OF THE HOST" not in row for row in visit.console_screen())
    assert game.lock() is None


@needs_faketime
def test_caller_without_ansi_gets_the_plain_screens_and_help_listing(seeded_game_dir,
                                                                     start_visit, line):
    game = seeded_game_dir
    # Every plain line counts for the page pause: on a 24-line screen the status line, the
    # loading lines and the two screen files fill the first page and stop at a More prompt.
    visit = node_visit(start_visit, game, "JOHN DOE", line, graphics="NG", screen_length="25")
    wait_menu(visit)
    assert_menu_screen(visit.caller_screen(), game, graphics="NG")
    visit.send("I")
    visit.expect("Tanglo - Help File\r\n", 10)
    visit.expect("More: [N]onstop, [S]top, [ENTER]? ", 10)
    visit.send("N")
    wait_menu(visit, 10)
    assert_menu_screen(visit.caller_screen(), game, graphics="NG")
    quit_door(visit)
    assert "\x1b" not in visit.caller_text()
