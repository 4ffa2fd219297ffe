"""Whole visits of the game: the first visit that creates the game, a caller found again, the
turn of the month, and a full cycle of two callers solving, setting and guessing words."""

import re
import time

from game_steps import (guess_word, leave, needs_faketime, node_visit, players, set_new_word,
                        wait_menu, write_players)

ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
FREE = "EMPTY".ljust(25)


def plain(text):
    return ANSI.sub("", text)


def solve_and_set(visit, word_number, answer, new_word):
    """At a board of level 1: solves the word and sets the new one, back at the board."""
    assert guess_word(visit, word_number, answer), visit.describe()
    visit.send("\r")
    set_new_word(visit, new_word)


@needs_faketime
def test_first_visit_creates_the_game_and_reaches_the_main_menu(game_dir, start_visit, line):
    visit = node_visit(start_visit, game_dir, "JOHN DOE", line)
    wait_menu(visit, 60)
    today = time.strftime("%m-%d-%Y")
    records = players(game_dir)
    assert len(records) == 300
    assert records[0] == ("NO TOP SCORE", 0)
    assert records[1] == ("JOHN DOE", 0)
    assert records[2:] == [("EMPTY", 0)] * 298
    for level in (1, 2, 3):
        lines = game_dir.read_lines(f"_TANGLO.LV{level}")
        assert len(lines) == 92
        assert lines[0] == "\x07"
    assert game_dir.read_lines("_TANGLO.LV2")[2 + 6 * 8] == "DISCRIPTION"
    assert game_dir.read_lines("_TANGLO.DAT") == [today, ""]
    visit.send("Q")
    assert visit.wait(20) == 0


@needs_faketime
def test_next_visit_finds_the_callers_record(seeded_game_dir, start_visit, line):
    write_players(seeded_game_dir, [("NO TOP SCORE", 0), ("JO", 2), ("JOHN DOE", 7)])
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit, 30)
    visit.send("1")
    visit.expect("Your Score: 7", 10)
    visit.expect(">> ", 10)
    leave(visit)
    # The callers' records (record 1, the top score, may name the caller too).
    names = [name for name, _ in players(seeded_game_dir)[1:]]
    assert names.count("JOHN DOE") == 1
    assert names.count("JO") == 1


@needs_faketime
def test_visit_on_the_first_day_of_a_new_month_frees_every_record(seeded_game_dir,
                                                                   start_visit, line):
    write_players(seeded_game_dir, [("OLD CHAMP", 20), ("JOHN DOE", 30), ("JANE ROE", 12)])
    seeded_game_dir.write("_TANGLO.DAT", ["05-20-2026", "JANE ROE"])
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line,
                       faketime="2026-06-01 10:00:00")
    wait_menu(visit, 30)
    visit.send("Q")
    assert visit.wait(20) == 0
    records = players(seeded_game_dir)
    assert records[0] == ("JOHN DOE", 30)
    assert records[1:] == [("EMPTY", 0)] * 299
    assert seeded_game_dir.read_lines("_TANGLO.DAT") == ["06-01-2026", "JANE ROE"]


@needs_faketime
def test_two_callers_play_a_whole_game_cycle(seeded_game_dir, start_visit, line):
    level1 = seeded_game_dir.read_lines("_TANGLO.LV1")
    first_answer, second_answer = level1[2], level1[8]

    # Caller A solves word 1 and sets ZEBRA in its place.
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit, 30)
    visit.send("1")
    visit.expect(">> ", 10)
    solve_and_set(visit, 1, first_answer, "ZEBRA")
    leave(visit)
    level1 = seeded_game_dir.read_lines("_TANGLO.LV1")
    assert level1[2:5] == ["ZEBRA", level1[3], "JOHN DOE"]
    assert level1[5] == first_answer
    assert sorted(level1[3]) == sorted("ZEBRA") and level1[3] != "ZEBRA"
    scrambled = level1[3]

    # Caller B sees it scrambled with A as champion, solves another word, guesses ZEBRA wrong
    # and is refused a second try the same day.
    visit = node_visit(start_visit, seeded_game_dir, "JANE ROE", line)
    wait_menu(visit, 30)
    visit.send("1")
    visit.expect(">> ", 10)
    board = plain(visit.caller_text())
    assert re.search(rf"\n    1\. {scrambled} +JOHN DOE +{first_answer} +\d\d-\d\d-\d{{4}}\r\n",
                     board)
    solve_and_set(visit, 2, second_answer, "TIGER")
    visit.send("S1\r")
    visit.expect("Last Guesser Was:", 10)
    visit.expect("Enter Your Guess", 10)
    visit.send("WRONG\r")
    visit.expect("Sorry, Maybe Next Time ! ", 10)
    visit.expect("Your Score: 2", 10)
    visit.expect(">> ", 10)
    visit.send("S1\r")
    visit.expect("You Must Wait Till Tommorrow!", 10)
    visit.expect(">> ", 10)

    # The scores screen ranks both.
    visit.send("Q\r")
    wait_menu(visit, 10)
    visit.send("V")
    visit.expect("Proceed", 10)
    rows = [row.rstrip() for row in visit.caller_screen()]
    assert " " * 21 + "# 1   " + "JOHN DOE".ljust(25) + "  5" in rows
    assert " " * 21 + "# 2   " + "JANE ROE".ljust(25) + "  2" in rows
    assert " " * 21 + "# 3   " + FREE + "  0" in rows
    visit.send("\r")
    wait_menu(visit, 10)
    visit.send("Q")
    assert visit.wait(20) == 0
    level1 = seeded_game_dir.read_lines("_TANGLO.LV1")
    assert level1[6:8] == ["JANE ROE", time.strftime("%m-%d-%Y")]
