"""The steps of a caller's visit that the game's tests share: starting a visit on node 1, the
main menu and the board as the caller sees them, leaving the door, the player file, and trying,
guessing and setting a word."""

import re
import time

import pytest

from tanglo_harness import VERSION, GameDir, faketime_library

needs_faketime = pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")

BBS = "TANGLO TEST BBS"
ESCAPES = r"(?:\x1b\[[0-9;]*[A-Za-z])*"
SYSOP_ENTRY = "  [S] Sysop Maint"


def shown(text):
    """A pattern for the text as the caller receives it: colour changes may come between any
    two of its characters."""
    return re.compile(ESCAPES.join(re.escape(c) for c in text))


MENU_PROMPT = re.compile(" {10}" + ESCAPES + "(?:" + shown(SYSOP_ENTRY).pattern + ESCAPES +
                         ")?> ")
CONSOLE_PROMPT = re.compile(r"^ {10}(?:  \[S\] Sysop Maint)?> ")
BOARD_PROMPT = shown("=Quit>> ")

# The words of a new game, level by level, word 1 first.
SEED_WORDS = {
    1: ["AURICLE", "HIDEOUS", "DIGITAL", "IGUANA", "METRIC", "LEVITY", "REDOUND", "NEUTRAL",
        "NEXUS", "BONDED", "OCTAGON", "PARQUET", "SOPRANO", "TOKEN", "TYPHOON"],
    2: ["VINDICTIVE", "WEREWOLF", "SPURIOUS", "PINCUSHION", "IRRIGATE", "HAPHAZARD",
        "FORTRESS", "FRANCHISE", "DISCRIPTION", "TRANSPORTER", "POLYGRAPH", "INTERFACE",
        "SOFTWARE", "SYSTEMATIC", "SYNTHESIS"],
    3: ["ARCHITECTURAL", "MISCELLANEOUS", "ADMINISTRATIVE", "INTERNATIONAL", "THUNDERSTORM",
        "MANUFACTURING", "COMPETITIVENESS", "OCEANOGRAPHER", "OCCUPATIONAL", "RECONNAISSANCE",
        "GOVERNMENTAL", "INTERGALACTIC", "OPHTHALMOLOGY", "ENTREPRENEUR", "REPRESENTATIVE"],
}


# -- the visit and the main menu --------------------------------------------------------------

def node_visit(start_visit, game, name, line, graphics="GR", screen_length="24", node=1,
               **kwargs):
    """A caller's visit on a node (node 1 unless given; another node's configuration is
    written when it has none) over the kind of line given (the `line` fixture); the clock runs
    ten times faster, so that the pauses of the game take a tenth of their time."""
    if not game.exists(GameDir.node_file(node)):
        game.write_node(node)
    game.write_door_sys(node=str(node), name=name, graphics=graphics,
                        screen_length=screen_length)
    kwargs.setdefault("speed", 10)
    return start_visit(game, GameDir.node_file(node), line=line, **kwargs)


def wait_menu(visit, timeout=30):
    """Waits for the next main menu prompt (on the caller's line too, when there is one);
    returns the prompt's row on the console."""
    if visit.line is not None:
        visit.expect(MENU_PROMPT, timeout)
    return visit.expect_console(CONSOLE_PROMPT, timeout)


def quit_door(visit, bbs=BBS):
    """Q at the main menu: the closing line names the BBS and the program ends normally."""
    visit.send("Q")
    visit.expect(shown(f"« Closing Door and Returning you to {bbs} »"), 10)
    assert visit.wait(20) == 0


def back_to_menu(visit):
    """From a level's board back to the main menu."""
    visit.send("Q\r")
    wait_menu(visit, 10)


def leave(visit):
    """From a level's board back to the main menu and out of the door."""
    back_to_menu(visit)
    quit_door(visit)


def screen_file_rows(raw, plain):
    """The rows a screen file shows: the first "V####" of a line gives the version; in colour
    the "@" + code + "@" markers are taken out (the character after a code is always text),
    on a plain screen the line is shown as written."""
    rows = []
    for line in raw.decode("cp437").split("\r\n")[:-1]:
        at = line.find("V####")
        if at >= 0:
            line = line[:at] + VERSION[:5] + line[at + len(VERSION[:5]):]
        if not plain:
            text, i = [], 0
            while i < len(line):
                if line[i] == "@" and i + 6 < len(line) and line[i + 6] == "@":
                    text.append(line[i + 7:i + 8])
                    i += 8
                else:
                    text.append(line[i])
                    i += 1
            line = "".join(text)
        rows.append(line)
    return rows


def assert_menu_screen(rows, game, graphics="GR", sysop=False):
    """The title screen, an empty row, the menu screen and the prompt, from the top row."""
    plain = graphics == "NG"
    expected = (screen_file_rows(game.read(f"TANGLO.T{graphics}"), plain) + [""] +
                screen_file_rows(game.read(f"TANGLO.M{graphics}"), plain) +
                [" " * 10 + (SYSOP_ENTRY if sysop else "") + ">"])
    assert [row.rstrip() for row in rows[:len(expected)]] == [e.rstrip() for e in expected]


def ends_within_seconds(visit, game):
    """After a hang-up: the visit ends normally within seconds and the game lock is released."""
    started = time.monotonic()
    assert visit.wait(10) == 0, visit.describe()
    assert time.monotonic() - started < 5
    assert game.lock() is None


# -- the player file --------------------------------------------------------------------------

def players(game):
    """The player file as (name, score) pairs, names without their trailing blanks."""
    data = game.read("_TANGLO.PLA")
    return [(data[i:i + 25].decode("cp437").rstrip(),
             int.from_bytes(data[i + 25:i + 29], "little", signed=True))
            for i in range(0, len(data), 29)]


def write_players(game, first):
    """A player file of 300 records: the given (name, score) pairs, then free records."""
    records = list(first) + [("EMPTY", 0)] * (300 - len(first))
    game.write("_TANGLO.PLA", b"".join(name.encode("cp437")[:25].ljust(25, b" ") +
                                       score.to_bytes(4, "little", signed=True)
                                       for name, score in records))


# -- a word at the board ----------------------------------------------------------------------

GUESS = "Enter Your Guess -> "
OWN_WORD = "HEY!, That's Your Word!"
WAIT = "You Must Wait Till Tommorrow!"


def try_word(visit, k):
    """Chooses to solve word k; returns what answers it: the request for a guess, or the text
    of a refusal."""
    visit.send(f"S{k}\r")
    match = visit.expect(re.compile("|".join(shown(text).pattern
                                             for text in (GUESS, OWN_WORD, WAIT))), 10)
    return re.sub(ESCAPES, "", match.group(0))


def guess_word(visit, k, text):
    """Solves word k with the text; waits for the outcome of a wrong guess (the board again)
    or of a correct one (the Enter pause after "CORRECT!!")."""
    assert try_word(visit, k) == GUESS, visit.describe()
    visit.send(text + "\r")
    match = visit.expect(re.compile(shown("Sorry, Maybe Next Time ! ").pattern + "|" +
                                    shown("CORRECT!!").pattern), 10)
    if re.sub(ESCAPES, "", match.group(0)) == "CORRECT!!":
        visit.expect(shown("* Press [ENTER] to Proceed *"), 10)
        return True
    visit.expect(BOARD_PROMPT, 10)
    return False


def set_new_word(visit, word, range_text="5-7"):
    """At the new-word dialogue: enters the word, confirms it and declines another scramble;
    returns the scrambled form shown."""
    visit.expect(shown(f"Enter Your Word. {range_text} Letters!"), 10)
    visit.expect(shown("--> "), 10)
    visit.send(word + "\r")
    visit.expect(shown(f"Is {word} Spelled Correctly? [Y/N] "), 10)
    visit.send("Y")
    visit.expect(shown(f"Your Word - {word}"), 10)
    scrambled = visit.expect(re.compile(shown("Scrambled - ").pattern + ESCAPES + r"(\S+)"), 10)
    visit.expect(shown("Scramble Word Again? [Y/N] -> "), 10)
    visit.send("N")
    visit.expect(BOARD_PROMPT, 10)
    return scrambled.group(1)


def open_word_editor(visit):
    """From maintenance's menu to the word editor of word 3 of level 1 (DIGITAL in a new game)."""
    visit.send("4")
    visit.expect_shown("Enter Level to Edit (Q=Quit): ", 10)
    visit.send("1")
    visit.expect_shown("Enter Word# to Edit (Q=Quit): ", 10)
    visit.send("3\r")
    visit.expect_shown(" EDIT: DIGITAL", 10)
