"""Whole visits of the game: the first visit that creates the game, a caller found again, the
turn of the month, and a full cycle of two callers solving, setting and guessing words."""

import re
import time

import pytest

from tanglo_harness import faketime_library, wait_main_menu

ANSI = re.compile(r"\x1b\[[0-9;]*[A-Za-z]")
FREE = "EMPTY".ljust(25)

needs_faketime = pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")


def players(game):
    """The player file as (name, score) pairs, names with their trailing blanks removed."""
    data = game.read("_TANGLO.PLA")
    return [(data[i:i + 25].decode("cp437").rstrip(),
             int.from_bytes(data[i + 25:i + 29], "little", signed=True))
            for i in range(0, len(data), 29)]


def write_players(game, first):
    """A player file of 300 records: the given (name, score) pairs first, free records after."""
    records = list(first) + [("EMPTY", 0)] * (300 - len(first))
    game.write("_TANGLO.PLA", b"".join(name.encode("cp437")[:25].ljust(25, b" ") +
                                       score.to_bytes(4, "little", signed=True)
                                       for name, score in records))


def plain(text):
    return ANSI.sub("", text)


def remote_visit(start_visit, game, name, **kwargs):
    game.write_door_sys(name=name)
    return start_visit(game, "_TANGLO.C01", line="pty", speed=10, **kwargs)


def solve_and_set(visit, word_number, answer, new_word):
    """At a level's board: solves the word and sets the new one, back at the board."""
    visit.send(f"S{word_number}\r")
    visit.expect("Enter Your Guess", 10)
    visit.send(answer + "\r")
    visit.expect("Proceed", 10)
    visit.send("\r")
    visit.expect("Letters!", 10)
    visit.send(new_word + "\r")
    visit.expect("Spelled Correctly? [Y/N] ", 10)
    visit.send("Y")
    visit.expect("Scramble Word Again? [Y/N] -> ", 10)
    visit.send("N")
    visit.expect(">> ", 10)


def leave(visit):
    """From a level's board back to the main menu and out of the door."""
    visit.send("Q\r")
    wait_main_menu(visit, 10)
    visit.send("Q")
    assert visit.wait(20) == 0


@needs_faketime
def test_first_visit_creates_the_game_and_reaches_the_main_menu(game_dir, start_visit):
    visit = remote_visit(start_visit, game_dir, "JOHN DOE")
    wait_main_menu(visit, 60)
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
def test_next_visit_finds_the_callers_record(seeded_game_dir, start_visit):
    write_players(seeded_game_dir, [("NO TOP SCORE", 0), ("JO", 2), ("JOHN DOE", 7)])
    visit = remote_visit(start_visit, seeded_game_dir, "JOHN DOE")
    wait_main_menu(visit, 30)
    visit.send("1")
    visit.expect("Your Score: 7", 10)
    visit.expect(">> ", 10)
    leave(visit)
    names = [name for name, _ in players(seeded_game_dir)]
    assert names.count("JOHN DOE") == 1
    assert names.count("JO") == 1


@needs_faketime
def test_visit_on_the_first_day_of_a_new_month_frees_every_record(seeded_game_dir,
                                                                   start_visit):
    write_players(seeded_game_dir, [("OLD CHAMP", 20), ("JOHN DOE", 30), ("JANE ROE", 12)])
    seeded_game_dir.write("_TANGLO.DAT", ["05-20-2026", "JANE ROE"])
    visit = remote_visit(start_visit, seeded_game_dir, "JOHN DOE",
                         faketime="2026-06-01 10:00:00")
    wait_main_menu(visit, 30)
    visit.send("Q")
    assert visit.wait(20) == 0
    records = players(seeded_game_dir)
    assert records[0] == ("JOHN DOE", 30)
    assert records[1:] == [("EMPTY", 0)] * 299
    assert seeded_game_dir.read_lines("_TANGLO.DAT") == ["06-01-2026", "JANE ROE"]


@needs_faketime
def test_two_callers_play_a_whole_game_cycle(seeded_game_dir, start_visit):
    level1 = seeded_game_dir.read_lines("_TANGLO.LV1")
    first_answer, second_answer = level1[2], level1[8]

    # Caller A solves word 1 and sets ZEBRA in its place.
    visit = remote_visit(start_visit, seeded_game_dir, "JOHN DOE")
    wait_main_menu(visit, 30)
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
    visit = remote_visit(start_visit, seeded_game_dir, "JANE ROE")
    wait_main_menu(visit, 30)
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
    wait_main_menu(visit, 10)
    visit.send("V")
    visit.expect("Proceed", 10)
    rows = [row.rstrip() for row in visit.caller_screen()]
    assert " " * 21 + "# 1   " + "JOHN DOE".ljust(25) + "  5" in rows
    assert " " * 21 + "# 2   " + "JANE ROE".ljust(25) + "  2" in rows
    assert " " * 21 + "# 3   " + FREE + "  0" in rows
    visit.send("\r")
    wait_main_menu(visit, 10)
    visit.send("Q")
    assert visit.wait(20) == 0
    level1 = seeded_game_dir.read_lines("_TANGLO.LV1")
    assert level1[6:8] == ["JANE ROE", time.strftime("%m-%d-%Y")]
