"""Callers' names that would drive other callers' screens: a name from the drop file, or one that
a data file written before holds, reaches every other caller and the sysop's screen as
characters only, wherever it is shown (the game-in-use notice, the TOP 10, the board's champions
and "Last Guesser Was:"), and a name far wider than a screen keeps each of them on its line.
The other callers here have UTF-8 terminals, on which byte 155 (the 8-bit CSI) must arrive as
the cent sign of code page 437."""

import re

import pytest

from game_files import LOCK_FILE
from game_steps import (BOARD_PROMPT, GUESS, MENU_PROMPT, SEED_WORDS, guess_word, needs_faketime,
                        node_visit, quit_door, set_new_word, shown, try_word, write_players)

IN_USE = "TANGLO is currently in use by {name} on Node #{node}"
TRY_LATER = "Please try back in a little while!"

# The kind, the name as the BBS writes it, and the name as every screen shows it: in upper case
# (the door keeps a caller's name so) with each control byte as "?".
HOSTILE_NAMES = [
    ("CSI", "\x1b[2J\x1b[HEve", "?[2J?[HEVE"),
    ("OSC", "\x1b]0;owned\x07Eve", "?]0;OWNED?EVE"),
    ("DCS", "\x1bP1$qm\x1b\\Eve", "?P1$QM?\\EVE"),
    ("8-bit CSI", "\u00a22JEve", "\u00a22JEVE"),  # byte 155 in code page 437
    ("BS", "Eve\b\b\bSysop", "EVE???SYSOP"),
    ("CR", "Eve\rSysop says: call 555", "EVE?SYSOP SAYS: CALL 555"),
    ("FF", "\x0cEve", "?EVE"),
    ("BEL", "Eve\x07\x07", "EVE??"),
    ("300 characters", "E" * 300, "E" * 300),
]
names = pytest.mark.parametrize("typed, cleaned", [(t, c) for _, t, c in HOSTILE_NAMES],
                                ids=[kind for kind, _, _ in HOSTILE_NAMES])


def centred(text: str) -> str:
    """The text with the blanks that centre it in 79 columns (halves to the even number)."""
    return " " * round((79 - len(text)) / 2) + text


def in_use_notice(cleaned: str, node: str) -> str:
    """The notice with the name cut where the line would end."""
    room = 79 - len(IN_USE.format(name="", node=node))
    return IN_USE.format(name=cleaned[:room], node=node)


def assert_only_characters(visit, *names: str):
    """Nothing of the names reached the caller as control: the bytes of no name as the BBS wrote
    it, and no C1 control (U+0080 to U+009F) in the UTF-8 the caller decoded."""
    for name in names:
        raw = name.upper().encode("cp437")
        if any(b < 32 or b == 127 for b in raw):
            assert raw not in bytes(visit.caller_data), visit.describe()
    assert not re.search("[\x80-\x9f]", visit.caller_text()), visit.describe()


def shows_row(visit, row: str, exact: bool = True):
    """Waits until the caller's screen has the row (or a row holding it), and the sysop's screen
    a row holding it; returns the caller's rows."""
    def found(rows):
        rows = [r.rstrip() for r in rows]
        return rows if any(r == row if exact else row in r for r in rows) else None
    rows = visit.wait_caller_screen(found, 10, f"the caller's screen to show {row!r}")
    visit.wait_console(lambda rows: any(row in r for r in rows), 10,
                       f"the console to show {row!r}")
    return rows


def sees_in_use(start_visit, game, line: str, cleaned: str):
    """A caller on node 2 is told, on one line, who plays on node 1."""
    other = node_visit(start_visit, game, "MARY SMITH", line, node=2, terminal="utf8")
    other.expect(shown(TRY_LATER), 30)
    shows_row(other, centred(in_use_notice(cleaned, "1")))
    assert other.wait(10) == 0
    return other


def looks_at_every_place(visit, cleaned: str, champion_word: int, guessed_word: int):
    """Another caller's view: the TOP 10 (the name's record first), the board's champion column
    and the last guesser of a word; each on its line, each on the sysop's screen too."""
    visit.send("V")
    visit.expect(shown("* Press [ENTER] to Proceed *"), 10)
    shows_row(visit, " " * 21 + "# 1   " + cleaned[:25].ljust(25) + "  2")
    visit.send("\r")
    visit.expect(MENU_PROMPT, 10)
    visit.send("1")
    visit.expect(BOARD_PROMPT, 10)
    shows_row(visit, cleaned[:21].ljust(21) + SEED_WORDS[1][champion_word - 1].ljust(16),
              exact=False)
    assert try_word(visit, guessed_word) == GUESS
    rows = shows_row(visit, centred(cleaned[:79]))
    assert rows[rows.index(centred(cleaned[:79])) - 1] == centred("Last Guesser Was:")
    visit.send("\r")
    visit.expect(BOARD_PROMPT, 10)
    visit.send("Q\r")
    visit.expect(MENU_PROMPT, 10)


@needs_faketime
@names
def test_a_callers_name_reaches_other_callers_as_characters(seeded_game_dir, start_visit, line,
                                                            typed, cleaned):
    game = seeded_game_dir
    # A name from the drop file is kept to its first 37 characters, the longest that every
    # screen shows whole.
    cleaned = cleaned[:37]
    eve = node_visit(start_visit, game, typed, line)
    eve.expect(MENU_PROMPT, 30)
    assert game.lock() == [cleaned, "1"]
    other = sees_in_use(start_visit, game, line, cleaned)
    assert_only_characters(other, typed)

    # A wrong guess at word 1 and a correct one at word 2 (then a word of the caller's own).
    eve.send("1")
    eve.expect(BOARD_PROMPT, 10)
    assert not guess_word(eve, 1, "WRONG")
    assert guess_word(eve, 2, SEED_WORDS[1][1])
    eve.send("\r")
    set_new_word(eve, "ZEBRA")
    eve.send("Q\r")
    eve.expect(MENU_PROMPT, 10)
    quit_door(eve)

    john = node_visit(start_visit, game, "JOHN DOE", line, terminal="utf8")
    john.expect(MENU_PROMPT, 30)
    looks_at_every_place(john, cleaned, champion_word=2, guessed_word=1)
    quit_door(john)
    assert_only_characters(john, typed)


@needs_faketime
def test_names_stored_with_control_bytes_are_shown_as_characters(seeded_game_dir, start_visit,
                                                                 line):
    """The data files as a program before the names were cleaned left them: the lock, the
    player file and a level file hold the names byte for byte."""
    game = seeded_game_dir
    for k, (_, typed, cleaned) in enumerate(HOSTILE_NAMES, 1):
        stored = typed.upper()
        game.write(LOCK_FILE, [stored, "1"])
        other = sees_in_use(start_visit, game, line, cleaned)
        assert_only_characters(other, stored)
        other.close()
        game.remove(LOCK_FILE)

        write_players(game, [("NO TOP SCORE", 0), (stored, 2), ("JANE ROE", 1)])
        level = game.read_lines("_TANGLO.LV1")
        # Word k's champion (its own seed word before it, as the previous word) and word k+1's
        # last guesser.
        level[6 * k - 4 + 2] = stored
        level[6 * k - 4 + 3] = SEED_WORDS[1][k - 1]
        level[6 * (k + 1) - 4 + 4] = stored
        game.write("_TANGLO.LV1", level)
        john = node_visit(start_visit, game, "JOHN DOE", line, terminal="utf8")
        john.expect(MENU_PROMPT, 30)
        looks_at_every_place(john, cleaned, champion_word=k, guessed_word=k + 1)
        quit_door(john)
        assert_only_characters(john, stored)
        john.close()
