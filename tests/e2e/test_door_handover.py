"""A visit handed from the game to maintenance and back: the caller's line stays with the visit
on every kind of line, and the lock and the caller's time go on unchanged."""

from tanglo_harness import F7, wait_main_menu


def minutes_shown(visit) -> str:
    return visit.console_text(24)[65:77]


def test_sysop_goes_into_maintenance_and_back(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    # The caller is the node's sysop (JANE SYSOP), who sees the maintenance entry.
    game.write_door_sys(name="JANE SYSOP")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    row = wait_main_menu(visit)
    assert "[S] Sysop Maint" in visit.console_text(row)
    visit.press_local(F7)
    visit.wait_console(lambda rows: rows[23][65:77] == " 60  Minutes", what="60 minutes")

    visit.send("S")
    visit.expect_shown(" SYSTEM MAINTENANCE ", 10)
    visit.expect_shown("Enter Command: ", 10)
    visit.expect_console("Enter Command:", 10)
    assert game.lock() == ["JANE SYSOP", "1"]
    tmp = game.read_lines("_TANGLO.TMP")
    assert tmp[0] == "_TANGLO.C01" and tmp[1] == "" and tmp[7] == " 0 " and tmp[9] == " 0 "
    assert game.read_lines("_TANGLO.POS") == ["1", "_TANGLO.C01"]
    # The minute given by F7 went over with the visit.
    assert minutes_shown(visit) == " 60  Minutes"

    visit.send("q")
    wait_main_menu(visit)
    assert minutes_shown(visit) == " 60  Minutes"
    assert game.lock() == ["JANE SYSOP", "1"]
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS")
    assert visit.wait(10) == 0
    assert game.lock() is None
