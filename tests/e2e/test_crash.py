"""Visits ended at random moments: killed with SIGKILL, sent SIGHUP or SIGTERM, or left by a
caller who hangs up, on every kind of line, while the sysop plays a level, solves a word and
sets the new one, goes into maintenance, edits a word, resets the top ten and quits. Every data
file stays sound, a visit that is told to end ends by itself within seconds and frees the lock,
and the next visit reaches the main menu with nothing left behind.

The moments come from a fixed seed, so that a run that fails fails again the same way;
TANGLO_CRASH_SEED=<seed> draws other moments, and the seed printed with the result gives every
round the same line, ending, step and share of the step's time again (bench/crash_soak.py runs
many more rounds with fresh seeds). The format checks themselves are tried first on the damage that a write cut
short would leave."""

import os
import shutil

import pytest

import game_files
from crash_rounds import ENDINGS, END_LIMIT, run_rounds, summary
from game_steps import needs_faketime
from tanglo_harness import LINE_KINDS

# Every ending on every kind of line three times.
ROUNDS = 3 * len(ENDINGS) * len(LINE_KINDS)
FIXED_SEED = 20270103


def cut(size):
    return lambda data: data[:size]


def level_lines(change):
    def damage(data):
        lines = data.split(b"\r\n")
        change(lines)
        return b"\r\n".join(lines)
    return damage


def swap_scrambled(lines):
    lines[3] = lines[2]  # word 1 shown unscrambled


def record_of_zeros(data):
    return data[:29] + bytes(29) + data[58:]


@pytest.mark.parametrize("name, damage", [
    ("_TANGLO.LV1", cut(0)),
    ("_TANGLO.LV2", cut(-5)),                              # the last word's date cut short
    ("_TANGLO.LV3", level_lines(lambda lines: lines.pop(40))),
    ("_TANGLO.LV1", level_lines(swap_scrambled)),
    ("_TANGLO.LV2", level_lines(lambda lines: lines.__setitem__(0, b"\x08"))),
    ("_TANGLO.PLA", cut(8699)),
    ("_TANGLO.PLA", record_of_zeros),
    ("_TANGLO.PLA", lambda data: data[:29] + b"EMPTY".ljust(25) + b"\x05\0\0\0" + data[58:]),
    ("_TANGLO.DAT", cut(12)),
    ("_TANGLO.DAT", lambda data: b"13-01-2026" + data[10:]),
    ("_TANGLO.C01", cut(391)),
    ("_TANGLO.C01", lambda data: data[:380] + b"\x11\0" + data[382:]),
    ("_TANGLO.TMP", lambda data: b"_TANGLO.C01\r\n\r\n 1234 \r\n"),
    ("_TANGLO.XYZ", lambda data: b"JOHN DOE\r\n1\r\nMORE\r\n"),
])
def test_format_checks_find_what_a_cut_write_leaves(seeded_game_data, tmp_path, name, damage):
    game = tmp_path / "game"
    shutil.copytree(seeded_game_data, game)
    assert game_files.check_game_dir(game) == []
    (game / "_TANGLO.TMP").write_bytes(b"_TANGLO.C01\r\n\r\n 1234.5 \r\n 2 \r\n 15 \r\n 2 \r\n"
                                       b"JOHN DOE\r\n 0 \r\nGR\r\n 0 \r\n")
    (game / "_TANGLO.XYZ").write_bytes(b"JOHN DOE\r\n1\r\nbbs1 4711 9120345\r\n")
    assert game_files.check_game_dir(game) == []
    path = game / name
    path.write_bytes(damage(path.read_bytes()))
    assert game_files.bad_files(game_files.check_game_dir(game)) == {name}


def test_leftovers_are_temporaries_and_locks_set_aside(tmp_path):
    for name in (".tanglo-a1B2c3", "_TANGLO.Y07", "_TANGLO.XYZ", "_TANGLO.LV1", ".tanglo-"):
        (tmp_path / name).write_bytes(b"")
    assert game_files.leftovers(tmp_path) == [".tanglo-a1B2c3", "_TANGLO.Y07"]


@needs_faketime
def test_visits_ended_at_random_moments_leave_every_file_sound(installed, seeded_game_data,
                                                               tmp_path):
    seed = int(os.environ.get("TANGLO_CRASH_SEED") or FIXED_SEED)
    print(f"crash test seed {seed} (TANGLO_CRASH_SEED={seed} repeats this run)")
    results = run_rounds(seed, ROUNDS, tmp_path, installed, seeded_game_data, jobs=3)
    figures = summary(results)
    print(figures)
    bad = [r.describe() for r in results
           if r.problems or r.failures or r.leftovers or r.not_ended]
    assert not bad, (f"seed {seed}, {figures}; a visit must end within {END_LIMIT} s:\n" +
                     "\n".join(bad))
    # The endings reached running programs, so the rounds tried what they were meant to.
    assert figures["kills"] and figures["signals"] and figures["hang-ups"], figures
