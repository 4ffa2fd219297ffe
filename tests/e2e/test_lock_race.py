"""The lock race: ten nodes let go at one moment, round after round, through the launcher and
straight into the game program, on every kind of line. In every round exactly one caller gets
in, every other caller is told who plays and goes back to the BBS, and no node removes the lock
of the caller inside (bench/lock_race.py runs many more rounds)."""

from game_steps import needs_faketime
from race_rounds import run_races, summary

# Every kind of line on every node, through the launcher and straight into the game, from
# every kind of lock.
ROUNDS = 24


@needs_faketime
def test_ten_nodes_let_go_together_let_one_caller_in_each_round(installed, seeded_game_data,
                                                                tmp_path):
    results = run_races(ROUNDS, tmp_path / "game", installed, seeded_game_data)
    figures = summary(results)
    print(figures)
    bad = [r.describe() for r in results if not r.sound]
    assert not bad, f"{figures}\n" + "\n".join(bad)
