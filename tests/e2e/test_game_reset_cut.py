"""A new game and the maintenance program's two resets cut off part-way (the program killed,
the caller hanging up, the sysop's F10): the game is then the old one or the new one, whole,
never a mixture, and the next visit plays it."""

import signal

import pytest

from game_steps import (SEED_WORDS, needs_faketime, node_visit, players, quit_door, shown,
                        wait_menu, write_players)
from tanglo_harness import F10

LEVELS = ("_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3")
OLD_PLAYERS = [("OLD CHAMP", 50), ("JOHN DOE", 30), ("MARY", 20)]


def cut_off(visit, how):
    if how == "SIGKILL":
        visit.signal(signal.SIGKILL)
    elif how == "hang-up":
        visit.hangup()
    else:
        visit.press_local(F10)
    visit.wait(10)


def seeded_levels(game) -> bool:
    """Whether the three level files hold the words of a new game, each scrambled, nobody's."""
    for level, words in SEED_WORDS.items():
        if not game.exists(f"_TANGLO.LV{level}"):
            return False
        lines = game.read_lines(f"_TANGLO.LV{level}")
        if len(lines) != 92:
            return False
        for k, word in enumerate(words):
            answer, scrambled, champion = lines[2 + 6 * k:5 + 6 * k]
            if (answer, champion) != (word, "NO ONE") or scrambled == word or \
                    sorted(scrambled) != sorted(word):
                return False
    return True


def names_in(game) -> set[str]:
    return {p.name for p in game.path.iterdir()}


def files_left_over(game, names_before) -> list[str]:
    """Files that are neither there before, nor the game's, nor a visit's own (drop file,
    hand-over files, the visit log and the memory of the callers' terminals). A write cut off by the kill may leave its temporary
    file, which the start of a later program clears away."""
    known = set(LEVELS) | {"_TANGLO.PLA", "_TANGLO.DAT", "NODE1", "_TANGLO.POS", "_TANGLO.VER",
                           "_TANGLO.TMP", "TANGLO.LOG", "_TANGLO.CHR"}
    return sorted(name for name in names_in(game) - names_before - known
                  if not name.startswith(".tanglo-"))


def next_visit_quits(start_visit, game, line):
    visit = node_visit(start_visit, game, "JOHN DOE", line)
    wait_menu(visit, 60)
    quit_door(visit)


@needs_faketime
@pytest.mark.parametrize("step, how", [
    ("Creating Player Stats...", "SIGKILL"),
    ("Scrambling Word 8 for Level 2...", "hang-up"),
    ("Updating Level 3 Data...", "F10"),
])
def test_first_visit_cut_off_during_the_new_game(game_dir, start_visit, step, how, line):
    game = game_dir
    names = names_in(game)
    visit = node_visit(start_visit, game, "JOHN DOE", line)
    visit.expect(shown(step), 60)
    cut_off(visit, how)
    # The next visit finds the new game whole, or none and makes it.
    next_visit_quits(start_visit, game, line)
    assert seeded_levels(game)
    assert players(game) == [("NO TOP SCORE", 0), ("JOHN DOE", 0)] + [("EMPTY", 0)] * 298
    assert files_left_over(game, names) == []


@needs_faketime
@pytest.mark.parametrize("command, step, how", [
    ("1", "Creating Player Stats...", "SIGKILL"),
    ("1", "Creating Player Stats...", "hang-up"),
    ("1", "Scrambling Word 8 for Level 2...", "F10"),
    ("1", "Updating Level 3 Data...", "SIGKILL"),
    ("2", "Creating Player Stats...", "SIGKILL"),
    ("2", "Creating Player Stats...", "hang-up"),
], ids=["game-stats-killed", "game-stats-hang-up", "game-seeding-F10", "game-levels-killed",
        "top-ten-killed", "top-ten-hang-up"])
def test_reset_cut_off_leaves_the_old_game_or_the_reset_one(seeded_game_dir, start_visit,
                                                            command, step, how, line):
    game = seeded_game_dir
    write_players(game, OLD_PLAYERS)
    for name in LEVELS:
        lines = game.read_lines(name)
        for k in range(15):
            lines[4 + 6 * k] = "MARY"
        game.write(name, lines)
    game.write("_TANGLO.DAT", [game.read_lines("_TANGLO.DAT")[0], "DOOR BOSS"])
    # The node's BBS sysop goes into maintenance; the hand-over saves the sysop's new record.
    visit = node_visit(start_visit, game, "jane sysop", line)
    wait_menu(visit)
    visit.send("S")
    visit.expect(shown("Enter Command: "), 20)
    before = {name: game.read(name) for name in LEVELS + ("_TANGLO.PLA",)}
    names = names_in(game)
    visit.send(command)
    visit.expect(shown("Are You Sure? (Y/N): "), 10)
    visit.send("Y")
    visit.expect(shown(step), 30)
    cut_off(visit, how)

    next_visit_quits(start_visit, game, line)
    now = {name: game.read(name) for name in LEVELS + ("_TANGLO.PLA",)}
    old_game = now == before
    if not old_game:
        # The reset one: every score gone, the caller of the next visit in the first free
        # record; the levels seeded afresh, or kept by the reset of the top ten.
        assert players(game) == [("NO TOP SCORE", 0), ("JOHN DOE", 0)] + [("EMPTY", 0)] * 298
        if command == "1":
            assert seeded_levels(game)
        else:
            assert all(now[name] == before[name] for name in LEVELS)
    assert game.read_lines("_TANGLO.DAT")[1] == "DOOR BOSS"
    assert files_left_over(game, names) == []
