"""Checks the files of a game directory against their formats, as a sysop's repair tool would:
the level files, the player file, the date file, the node configuration files, the hand-over
files and the game lock. Every check gives a list of problems (empty when the file is sound),
each naming the file and what is wrong, so that a crash test can count and show the bad files.

The checks look at sizes, the record or line layout and whether the contents are plausible for
what the programs write there (dates, names, the words of a level and their scrambled forms),
and for a level file at the check sum the game computes before it lets a caller play it.
"""

from __future__ import annotations

import datetime
import os
import re
from collections import Counter
from pathlib import Path

LEVEL_FILES = ("_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3")
PLAYER_FILE = "_TANGLO.PLA"
DATE_FILE = "_TANGLO.DAT"
LOCK_FILE = "_TANGLO.XYZ"
GAME_FILES = LEVEL_FILES + (PLAYER_FILE, DATE_FILE)

LEVEL_LINES = 92
LEVEL_SUM = 98              # the header line's character code plus one per further line
WORD_LENGTHS = {1: (5, 7), 2: (8, 11), 3: (12, 15)}
WORD_FIELDS = ("answer", "scrambled", "champion", "previous word", "last guesser",
               "last guess date")
PLAYER_RECORD = 29
PLAYER_RECORDS = 300
NAME_WIDTH = 25
NODE_RECORD = 392
# Far beyond what any caller scores in a month (5 to 15 points a word); a larger score is a
# record that was not written as a whole.
PLAUSIBLE_SCORE = 10_000_000

# A number as the run-time writes it to a text file: a blank or "-", the digits (up to 7
# significant ones, possibly a fraction or an exponent) and one more blank.
NUMBER_TEXT = re.compile(r"^[ -](\d+(\.\d*)?|\.\d+)([ED][+-]\d+)? $")
# The temporary files that stand for a data file while it is being replaced, and the name a
# node gives a stale lock while it looks at it.
TEMPORARY = re.compile(r"^\.tanglo-.{6}$")
ASIDE_LOCK = re.compile(r"^_TANGLO\.Y\d{2,3}$", re.IGNORECASE)


# -- helpers ----------------------------------------------------------------------------------

def text_lines(data: bytes) -> tuple[list[str], list[str]]:
    """The lines of a text file as the programs read them (a line ends at LF, one CR before it
    is dropped, a last line without an end still counts), decoded from code page 437; and the
    problems of its line ends against how the programs write them (every line ended by CR LF)."""
    problems = []
    text = data.decode("cp437")
    lines = text.split("\n")
    if lines[-1] == "":
        lines.pop()
    elif text:
        problems.append("the last line has no line end")
    for number, line in enumerate(lines, 1):
        if line.endswith("\r"):
            lines[number - 1] = line[:-1]
        elif number < len(lines) or text.endswith("\n"):
            problems.append(f"line {number} ends in LF without CR")
    return lines, problems


def printable(text: str) -> bool:
    """Only characters that a name or word can hold: no control characters (codes 0 to 31 and
    127), which a write cut short or a stray byte would bring."""
    return all(ord(c) >= 32 and c != "\x7f" for c in text)


def valid_date(text: str) -> bool:
    """A date as the programs write it, MM-DD-YYYY, that exists in the calendar."""
    if not re.fullmatch(r"\d\d-\d\d-\d{4}", text):
        return False
    try:
        datetime.date(int(text[6:]), int(text[:2]), int(text[3:5]))
    except ValueError:
        return False
    return True


def _named(name: str, problems: list[str]) -> list[str]:
    return [f"{name}: {problem}" for problem in problems]


# -- the game's data files --------------------------------------------------------------------

def level_check_sum(data: bytes) -> int | None:
    """The sum the game tests before a level is played: the character code of line 1's first
    character plus one for every further line; None when line 1 is empty (never valid)."""
    lines, _ = text_lines(data)
    if not lines or not lines[0]:
        return None
    return lines[0].encode("cp437")[0] + len(lines) - 1


def check_level_file(data: bytes, level: int) -> list[str]:
    """A level file: 92 lines (the header of code 7, the filler of code 255, then six lines
    for each of the 15 words), the game's check sum 98, and words the game could have set."""
    lines, problems = text_lines(data)
    total = level_check_sum(data)
    if total != LEVEL_SUM:
        problems.append(f"check sum {total}, not {LEVEL_SUM}")
    if len(lines) != LEVEL_LINES:
        problems.append(f"{len(lines)} lines, not {LEVEL_LINES}")
        return problems
    if lines[0] != "\x07":
        problems.append(f"header line {lines[0]!r}, not character 7")
    if lines[1] != "\xa0":  # byte 255 in code page 437
        problems.append(f"filler line {lines[1]!r}, not character 255")
    shortest, longest = WORD_LENGTHS[level]
    answers = []
    for k in range(1, 16):
        word = dict(zip(WORD_FIELDS, lines[2 + 6 * (k - 1):8 + 6 * (k - 1)]))
        where = f"word {k}"
        for name, value in word.items():
            if not value:
                problems.append(f"{where}: empty {name}")
            elif not printable(value):
                problems.append(f"{where}: {name} {value!r} holds control characters")
        answer, scrambled = word["answer"], word["scrambled"]
        answers.append(answer)
        if not shortest <= len(answer) <= longest:
            problems.append(f"{where}: answer {answer!r} is not {shortest} to {longest} long")
        if " " in answer or answer != answer.upper():
            problems.append(f"{where}: answer {answer!r} is not one upper-case word")
        if Counter(scrambled) != Counter(answer):
            problems.append(f"{where}: {scrambled!r} is not a scrambled {answer!r}")
        elif scrambled == answer and len(set(answer)) > 1:
            problems.append(f"{where}: the scrambled form is the answer itself")
        if word["champion"] and word["champion"] != word["champion"].upper():
            problems.append(f"{where}: champion {word['champion']!r} is not in upper case")
        if not valid_date(word["last guess date"]):
            problems.append(f"{where}: last guess date {word['last guess date']!r}")
    return problems


def player_records(data: bytes) -> list[tuple[str, int]]:
    """The player file's records as (name without trailing blanks, score)."""
    return [(data[i:i + NAME_WIDTH].decode("cp437").rstrip(" "),
             int.from_bytes(data[i + NAME_WIDTH:i + PLAYER_RECORD], "little", signed=True))
            for i in range(0, len(data) - PLAYER_RECORD + 1, PLAYER_RECORD)]


def check_player_file(data: bytes) -> list[str]:
    """The player file: 300 records of 29 bytes, record 1 the top score ("NO TOP SCORE" and 0
    while there is none), every other record a caller or "EMPTY" with score 0, each caller in
    one record only."""
    if len(data) != PLAYER_RECORD * PLAYER_RECORDS:
        return [f"{len(data)} bytes, not {PLAYER_RECORD * PLAYER_RECORDS}"]
    problems = []
    records = player_records(data)
    for number, (name, score) in enumerate(records, 1):
        where = f"record {number}"
        if not name:
            problems.append(f"{where}: no name")
        elif not printable(name):
            problems.append(f"{where}: name {name!r} holds control characters")
        if abs(score) > PLAUSIBLE_SCORE:
            problems.append(f"{where}: score {score}")
        if number > 1 and name == "EMPTY" and score != 0:
            problems.append(f"{where}: a free record with score {score}")
    top_name, top_score = records[0]
    # Record 1 only ever takes a score higher than its own, starting from "NO TOP SCORE" and 0.
    if top_score < 0 or (top_name == "NO TOP SCORE") != (top_score == 0) or top_name == "EMPTY":
        problems.append(f"record 1: top score {top_name!r} with {top_score}")
    callers = Counter(name for name, _ in records[1:] if name != "EMPTY")
    for name, count in callers.items():
        if count > 1:
            problems.append(f"{name!r} holds {count} records")
    return problems


def check_date_file(data: bytes) -> list[str]:
    """The date file: two lines, the date of the last save and the door sysop (may be empty)."""
    lines, problems = text_lines(data)
    if len(lines) != 2:
        return problems + [f"{len(lines)} lines, not 2"]
    if not valid_date(lines[0]):
        problems.append(f"last save date {lines[0]!r}")
    if not printable(lines[1]) or lines[1] != lines[1].upper():
        problems.append(f"door sysop {lines[1]!r}")
    return problems


# -- configuration, hand-over files and the lock -----------------------------------------------

def check_node_file(data: bytes) -> list[str]:
    """A node configuration file: one record of 392 bytes, blank-padded text fields, a BBS type
    1 to 16 (101 to 116 with a FOSSIL driver)."""
    if len(data) != NODE_RECORD:
        return [f"{len(data)} bytes, not {NODE_RECORD}"]
    problems = []
    fields = {"BBS name": (0, 30), "sysop's first name": (30, 20),
              "sysop's last name": (50, 20), "drop file path": (70, 75),
              "game directory": (145, 75), "locked rate": (220, 10),
              "ASCII bulletin": (230, 75), "colour bulletin": (305, 75),
              "highest rate": (382, 10)}
    text = {name: data[at:at + width].decode("cp437").rstrip(" ")
            for name, (at, width) in fields.items()}
    for name, value in text.items():
        if not printable(value):
            problems.append(f"{name} {value!r} holds control characters")
    if not re.match(r"^[A-Za-z]:", text["drop file path"]):
        problems.append(f"drop file path {text['drop file path']!r} names no drive")
    if not re.match(r"^[A-Za-z]:", text["game directory"]):
        problems.append(f"game directory {text['game directory']!r} names no drive")
    if not (text["locked rate"] == "NO" or text["locked rate"].isdigit()):
        problems.append(f"locked rate {text['locked rate']!r}")
    for name in ("ASCII bulletin", "colour bulletin"):
        if text[name] != "Option Not Selected":
            problems.append(f"{name} {text[name]!r}")
    code = int.from_bytes(data[380:382], "little", signed=True)
    if code % 100 not in range(1, 17) or code // 100 not in (0, 1):
        problems.append(f"BBS type code {code}")
    if not text["highest rate"].isdigit():
        problems.append(f"highest rate {text['highest rate']!r}")
    return problems


def _check_lines(data: bytes, count: int) -> tuple[list[str], list[str]]:
    lines, problems = text_lines(data)
    if len(lines) != count:
        problems.append(f"{len(lines)} lines, not {count}")
    return lines, problems


def check_pat_file(data: bytes) -> list[str]:
    """_TANGLO.PAT: one line, the game directory ending in a backslash."""
    lines, problems = _check_lines(data, 1)
    if lines and not lines[0].endswith("\\"):
        problems.append(f"game directory {lines[0]!r} does not end in a backslash")
    return problems


def check_ver_file(data: bytes) -> list[str]:
    """_TANGLO.VER: one line, the version text."""
    lines, problems = _check_lines(data, 1)
    if lines and not re.fullmatch(r"v\d+\.\d+", lines[0]):
        problems.append(f"version {lines[0]!r}")
    return problems


def check_pos_file(data: bytes) -> list[str]:
    """_TANGLO.POS: "0" (a new visit) or "1" (a continued one), then how the game was started."""
    lines, problems = _check_lines(data, 2)
    if len(lines) == 2:
        if lines[0] not in ("0", "1"):
            problems.append(f"line 1 {lines[0]!r}, not 0 or 1")
        if not lines[1] or not printable(lines[1]):
            problems.append(f"start parameter {lines[1]!r}")
    return problems


def check_tmp_file(data: bytes) -> list[str]:
    """_TANGLO.TMP: the ten lines of a running visit, as the hand-over writes them."""
    lines, problems = _check_lines(data, 10)
    if len(lines) != 10:
        return problems
    if not lines[0] or not printable(lines[0]):
        problems.append(f"start parameter {lines[0]!r}")
    if lines[1] != "":
        problems.append(f"line 2 {lines[1]!r}, not empty")
    for number, name in ((3, "end time"), (4, "found record"), (5, "score"),
                         (6, "record number")):
        if not NUMBER_TEXT.match(lines[number - 1]):
            problems.append(f"{name} {lines[number - 1]!r} is no number text")
    for number in (4, 6):
        if NUMBER_TEXT.match(lines[number - 1]) and \
                not 0 <= float(lines[number - 1]) <= PLAYER_RECORDS:
            problems.append(f"line {number} {lines[number - 1]!r} is no record number")
    if not printable(lines[6]):
        problems.append(f"player name {lines[6]!r}")
    for number in (8, 10):
        if lines[number - 1] != " 0 ":
            problems.append(f"line {number} {lines[number - 1]!r}, not ' 0 '")
    if lines[8] not in ("GR", "NG"):
        problems.append(f"graphics mode {lines[8]!r}")
    return problems


# The lock's third line: the mark of the program that took it (machine, process, its start).
PROGRAM_MARK = re.compile(r"\S.* \d+ \d+")


def check_lock_file(data: bytes) -> list[str]:
    """The game lock: fewer than 2 bytes is no lock; otherwise the holder's name and node text
    (digits, empty in the local modes) and the mark of the program that took it (which a lock
    of an earlier version, or one planted by a test, has not)."""
    if len(data) < 2:
        return []
    lines, problems = text_lines(data)
    if len(lines) not in (2, 3):
        problems.append(f"{len(lines)} lines, not 2 or 3")
    if len(lines) in (2, 3):
        if not lines[0] or not printable(lines[0]):
            problems.append(f"holder {lines[0]!r}")
        if not re.fullmatch(r"\d*", lines[1]):
            problems.append(f"node text {lines[1]!r}")
        if len(lines) == 3 and not PROGRAM_MARK.fullmatch(lines[2]):
            problems.append(f"program mark {lines[2]!r}")
    return problems


HAND_OVER_CHECKS = {"_TANGLO.PAT": check_pat_file, "_TANGLO.VER": check_ver_file,
                    "_TANGLO.POS": check_pos_file, "_TANGLO.TMP": check_tmp_file,
                    LOCK_FILE: check_lock_file}


# -- a whole game directory -------------------------------------------------------------------

def _entries(directory: Path) -> dict[str, Path]:
    """The directory's files by upper-case name (the programs match names without case)."""
    return {path.name.upper(): path for path in directory.iterdir() if path.is_file()}


def check_game_dir(directory: Path) -> list[str]:
    """Every problem of the game directory's files: the five data files of a game must be
    there and sound; node files, hand-over files and the lock are checked where they exist."""
    directory = Path(directory)
    files = _entries(directory)
    problems = []
    for name in GAME_FILES:
        if name not in files:
            problems.append(f"{name}: missing")
            continue
        data = files[name].read_bytes()
        if name in LEVEL_FILES:
            found = check_level_file(data, int(name[-1]))
        elif name == PLAYER_FILE:
            found = check_player_file(data)
        else:
            found = check_date_file(data)
        problems += _named(name, found)
    for name, path in sorted(files.items()):
        if re.fullmatch(r"_TANGLO\.C\d\d", name):
            problems += _named(name, check_node_file(path.read_bytes()))
        elif name in HAND_OVER_CHECKS:
            problems += _named(name, HAND_OVER_CHECKS[name](path.read_bytes()))
    return problems


def bad_files(problems: list[str]) -> set[str]:
    """The names of the files that the problems are about."""
    return {problem.split(":", 1)[0] for problem in problems}


def leftovers(directory: Path) -> list[str]:
    """Files that only a program that was stopped in its middle leaves behind: temporary files
    of a replacement, and a stale lock set aside."""
    return sorted(path.name for path in Path(directory).iterdir()
                  if TEMPORARY.match(path.name) or ASIDE_LOCK.match(path.name))


def age_temporaries(directory: Path, seconds: float) -> None:
    """Makes the temporary files of a replacement look as if nothing had written them for the
    given time, as a start that comes that much later finds them."""
    for path in Path(directory).iterdir():
        if TEMPORARY.match(path.name):
            info = path.stat()
            os.utime(path, (info.st_atime - seconds, info.st_mtime - seconds))
