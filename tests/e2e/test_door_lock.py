"""The one-caller game lock over nodes: a caller on another node is told who plays and sent
back without touching the lock; of ten nodes starting at the same moment exactly one enters."""

import re

from tanglo_harness import wait_main_menu

IN_USE = "TANGLO is currently in use by {name} on Node #{node}"
TRY_LATER = "Please try back in a little while!"


def centred(text: str) -> str:
    """The text with the blanks that centre it in 79 columns (halves to the even number)."""
    return " " * round((79 - len(text)) / 2) + text


def test_caller_on_another_node_is_told_who_plays(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_lock("MARY SMITH", "2")
    before = game.read("_TANGLO.XYZ")
    game.write_door_sys()
    # The two notices stand for 2 and 3 seconds; the clock runs ten times faster here.
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    notice = IN_USE.format(name="MARY SMITH", node="2")
    visit.expect("\r\n\r\n" + "\x1b[1;31;40m" + centred(notice) + "\r\n\r\n")
    visit.expect(centred(TRY_LATER))
    assert visit.wait(10) == 0
    assert game.read("_TANGLO.XYZ") == before
    assert "MAIN MENU" not in visit.caller_text()


def test_lock_left_on_own_node_by_another_caller_is_taken_over(seeded_game_dir, start_visit,
                                                               line):
    game = seeded_game_dir
    game.write_lock("EARLIER CALLER", "1")
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    assert game.lock() == ["JOHN DOE", "1"]


def test_local_sysop_lock_keeps_node_callers_out(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    local = start_visit(game, "/L")
    wait_main_menu(local)
    assert game.lock() == ["SYSOP", ""]
    game.write_door_sys()
    caller = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    caller.expect(centred(IN_USE.format(name="SYSOP", node="")))
    assert caller.wait(10) == 0
    assert game.lock() == ["SYSOP", ""]


def test_ten_nodes_starting_together_let_exactly_one_in(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    nodes = range(1, 11)
    for n in nodes:
        game.write_node(n)
        game.write_door_sys(node=str(n), name=f"CALLER {n}")
    visits = {n: start_visit(game, f"_TANGLO.C{n:02d}", line=line, speed=10) for n in nodes}

    # Each visit either reaches the main menu or is sent back with the in-use notice.
    pattern = re.compile(r"(?P<menu>MAIN MENU)|" +
                         re.escape(IN_USE.format(name="@", node="@"))
                         .replace("@", r"(?P<name>CALLER \d+)", 1)
                         .replace("@", r"(?P<node>\d+)", 1))
    in_use = {}
    entered = []
    for n, visit in visits.items():
        match = visit.expect(pattern, 30)
        if match.group("menu"):
            entered.append(n)
        else:
            in_use[n] = (match.group("name"), match.group("node"))
    assert len(entered) == 1, (entered, in_use)
    winner = entered[0]
    assert set(in_use.values()) == {(f"CALLER {winner}", str(winner))}
    for n, visit in visits.items():
        if n != winner:
            visit.expect(TRY_LATER, 10)
            assert visit.wait(10) == 0
    assert game.lock() == [f"CALLER {winner}", str(winner)]

    visits[winner].expect("> ")
    visits[winner].send("Q")
    assert visits[winner].wait(10) == 0
    assert game.lock() is None
