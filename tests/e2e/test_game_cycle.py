"""A whole game cycle over whole visits: one caller solves a word and sets the next one, the
next caller meets it scrambled, fails at it and is refused a second try that day, the scores
rank both; and the rules of a guess (an empty guess, the caller's own word, the next day)."""

import re

import pytest

from game_steps import (BOARD_PROMPT, OWN_WORD, WAIT, back_to_menu, guess_word, leave,
                        needs_faketime, node_visit, players, set_new_word, shown, try_word,
                        wait_menu, write_players)

ALICE = "ALICE ADAMS"
BOB = "BOB BAKER"
DAY = "2026-06-10"
TODAY = "06-10-2026"
FIELDS = ("answer", "scrambled", "champion", "previous", "guesser", "date")


# -- helpers ----------------------------------------------------------------------------------

def menu_visit(start_visit, game, name, line, day=DAY):
    """A caller's visit on node 1 on the given day, the clock ten times faster than real time,
    so that the pauses of 2 and 3 seconds take a tenth of that; at the main menu."""
    visit = node_visit(start_visit, game, name, line, faketime=f"{day} 10:00:00")
    wait_menu(visit)
    return visit


def read_level(game, level):
    """The 15 words of a level file, each a dict of its six fields (word k's answer is on
    line 3 + 6(k - 1))."""
    lines = game.read_lines(f"_TANGLO.LV{level}")
    assert len(lines) == 92
    return {k: dict(zip(FIELDS, lines[2 + 6 * (k - 1):8 + 6 * (k - 1)])) for k in range(1, 16)}


def set_word(game, level, k, **fields):
    """Changes fields of word k in a level file, as an earlier visit would have left them."""
    lines = game.read_lines(f"_TANGLO.LV{level}")
    for name, value in fields.items():
        lines[2 + 6 * (k - 1) + FIELDS.index(name)] = value
    game.write(f"_TANGLO.LV{level}", lines)


def read_board(visit):
    """The word rows of the board on the caller's screen: the period of each row stands in
    column 6, the scrambled word from column 8 (16 wide), then the champion (21), the previous
    word (16) and the date of the last guess."""
    board = {}
    for row in visit.caller_screen():
        if row[5] == "." and row[:5].strip().isdigit():
            board[int(row[:5])] = {"scrambled": row[7:23].rstrip(),
                                   "champion": row[23:44].rstrip(),
                                   "previous": row[44:60].rstrip(),
                                   "date": row[60:].rstrip()}
    assert sorted(board) == list(range(1, 16)), visit.describe()
    return board


def board_score(visit):
    """The score on the board's score line."""
    for row in visit.caller_screen():
        match = re.match(r"^    Your Score:(-?\d+|\s\d+)", row)
        if match:
            return int(match.group(1))
    raise AssertionError("no score line\n" + visit.describe())


def enter_level(visit, level):
    """From the main menu to the level's board."""
    visit.send(str(level))
    visit.expect(BOARD_PROMPT, 10)
    return read_board(visit)


def score_rows(visit):
    """The score screen's rows, from the main menu; back at the menu afterwards."""
    visit.send("V")
    visit.expect(shown("* Press [ENTER] to Proceed *"), 10)
    rows = [row.rstrip() for row in visit.caller_screen()]
    visit.send("\r")
    wait_menu(visit, 10)
    return rows


def ranked(rank, name, score):
    return " " * 21 + f"#{rank:2d}   " + name.ljust(25) + f" {score:2d}"


@pytest.fixture
def game(seeded_game_dir):
    """A new game last saved on the day of the visits (an earlier month would free every
    caller's record when the first visit ends), with no caller recorded yet."""
    seeded_game_dir.write("_TANGLO.DAT", [TODAY, ""])
    write_players(seeded_game_dir, [("NO TOP SCORE", 0)])
    return seeded_game_dir


# -- the cycle --------------------------------------------------------------------------------

@needs_faketime
def test_a_word_solved_set_and_guessed_at_by_the_next_caller(game, start_visit, line):
    k = 3
    old = read_level(game, 1)[k]
    # Bob has played this month already.
    write_players(game, [("NO TOP SCORE", 0), (BOB, 4)])

    # Alice solves word 3, sets a new word after one of the wrong length, and meets her own
    # word at once.
    visit = menu_visit(start_visit, game, ALICE, line)
    board = enter_level(visit, 1)
    assert board[k]["scrambled"] == old["scrambled"]
    assert guess_word(visit, k, old["answer"])
    visit.send("\r")
    visit.expect(shown("CONGRATULATIONS!"), 10)
    visit.expect(shown(f"As The NEW Champion For Word #{k}"), 10)
    visit.expect(shown("Enter Your Word. 5-7 Letters!"), 10)
    visit.send("ELEPHANT\r")
    visit.expect(shown("WORD MUST BE BETWEEN 5 and 7 CHARACTERS!"), 10)
    scrambled = set_new_word(visit, "QUARTZ")
    assert sorted(scrambled) == sorted("QUARTZ") and scrambled != "QUARTZ"
    board = read_board(visit)
    assert board[k] == {"scrambled": scrambled, "champion": ALICE,
                        "previous": old["answer"], "date": TODAY}
    assert board_score(visit) == 5
    assert try_word(visit, k) == OWN_WORD
    visit.expect(BOARD_PROMPT, 10)
    assert board_score(visit) == 5
    leave(visit)

    level = read_level(game, 1)
    assert level[k] == {"answer": "QUARTZ", "scrambled": scrambled, "champion": ALICE,
                        "previous": old["answer"], "guesser": old["guesser"], "date": TODAY}
    assert players(game)[:3] == [(ALICE, 5), (BOB, 4), (ALICE, 5)]

    # Bob sees the new word scrambled with Alice as its champion, guesses wrong, and is
    # refused a second try that day.
    visit = menu_visit(start_visit, game, BOB, line)
    board = enter_level(visit, 1)
    assert board[k] == {"scrambled": scrambled, "champion": ALICE,
                        "previous": old["answer"], "date": TODAY}
    assert board_score(visit) == 4
    visit.send(f"S{k}\r")
    visit.expect(shown("Last Guesser Was:"), 10)
    visit.expect(shown(old["guesser"]), 10)
    visit.expect(shown("Enter Your Guess -> "), 10)
    visit.send("QUARTS\r")
    visit.expect(shown("Sorry, Maybe Next Time ! "), 10)
    visit.expect(BOARD_PROMPT, 10)
    assert board_score(visit) == 1
    assert read_board(visit)[k]["date"] == TODAY
    assert try_word(visit, k) == WAIT
    visit.expect(BOARD_PROMPT, 10)
    assert board_score(visit) == 1

    # The scores rank both, Alice first.
    back_to_menu(visit)
    rows = score_rows(visit)
    assert " " * 21 + "***   " + ALICE.ljust(25) + "  5" in rows
    assert ranked(1, ALICE, 5) in rows
    assert ranked(2, BOB, 1) in rows
    assert ranked(3, "EMPTY", 0) in rows
    visit.send("Q")
    assert visit.wait(20) == 0

    level = read_level(game, 1)
    assert level[k] == {"answer": "QUARTZ", "scrambled": scrambled, "champion": ALICE,
                        "previous": old["answer"], "guesser": BOB, "date": TODAY}
    assert players(game)[:3] == [(ALICE, 5), (BOB, 1), (ALICE, 5)]


# -- the rules of a guess ---------------------------------------------------------------------

@needs_faketime
def test_empty_guess_costs_one_point_and_counts_as_the_days_failure(game, start_visit, line):
    visit = menu_visit(start_visit, game, BOB, line)
    enter_level(visit, 1)
    assert not guess_word(visit, 5, "")
    assert board_score(visit) == -1
    assert players(game)[1] == (BOB, -1)
    assert try_word(visit, 5) == WAIT
    visit.expect(BOARD_PROMPT, 10)
    leave(visit)
    assert {key: read_level(game, 1)[5][key] for key in ("guesser", "date")} == \
        {"guesser": BOB, "date": TODAY}


@needs_faketime
def test_a_failed_guess_may_be_tried_again_the_next_day(game, start_visit, line):
    k = 12
    answer = read_level(game, 2)[k]["answer"]

    visit = menu_visit(start_visit, game, BOB, line)
    enter_level(visit, 2)
    assert not guess_word(visit, k, "WRONGWORD")
    leave(visit)

    visit = menu_visit(start_visit, game, BOB, line)
    enter_level(visit, 2)
    assert try_word(visit, k) == WAIT
    visit.expect(BOARD_PROMPT, 10)
    leave(visit)
    assert players(game)[1] == (BOB, -3)

    visit = menu_visit(start_visit, game, BOB, line, day="2026-06-11")
    board = enter_level(visit, 2)
    assert board[k]["date"] == TODAY
    visit.send(f"S{k}\r")
    visit.expect(shown("Last Guesser Was:"), 10)
    visit.expect(shown(BOB), 10)
    visit.expect(shown("Enter Your Guess -> "), 10)
    visit.send(answer + "\r")
    visit.expect(shown("CORRECT!!"), 10)
    visit.expect(shown("* Press [ENTER] to Proceed *"), 10)
    # 10 points on level 2.
    assert players(game)[1] == (BOB, 7)
    visit.send("\r")
    scrambled = set_new_word(visit, "MARIGOLDS", "8-11")
    leave(visit)
    assert read_level(game, 2)[k] == {"answer": "MARIGOLDS", "scrambled": scrambled,
                                      "champion": BOB, "previous": answer, "guesser": BOB,
                                      "date": "06-11-2026"}
