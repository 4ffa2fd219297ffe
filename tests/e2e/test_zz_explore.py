import os, pytest
from tanglo_harness import wait_main_menu, F10

SIZES = [(24, 80), (25, 80), (12, 40), (5, 20), (43, 132)]

def dump(visit, title):
    rows = visit.console_screen()
    cur = visit.console_cursor()
    with open("/tmp/scr/out.txt", "a") as f:
        f.write(f"=== {title} {visit.console_size} cursor={cur}\n")
        for r in rows:
            f.write("|" + r + "|\n")

@pytest.mark.parametrize("rows, columns", SIZES)
def test_menu(seeded_game_dir, start_visit, rows, columns):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(rows, columns))
    visit.expect("> ", 30)
    import time; time.sleep(1)
    dump(visit, "menu")
    visit.send("Q")
    visit.wait(10)
    dump(visit, "after quit")

@pytest.mark.parametrize("rows, columns", SIZES)
def test_fatal(seeded_game_dir, start_visit, rows, columns):
    seeded_game_dir.remove("TANGLO.MGR")
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", console_size=(rows, columns))
    visit.wait(10)
    dump(visit, "fatal")

@pytest.mark.parametrize("rows, columns", [(25, 80), (12, 40)])
def test_maint(seeded_game_dir, start_visit, rows, columns):
    game = seeded_game_dir
    game.write_door_sys(name="jane sysop", seconds="1800", minutes="30")
    visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01"], line="telnet", console_size=(rows, columns))
    visit.expect("> ", 30)
    visit.send("S")
    visit.expect_shown("Enter Command: ", 20)
    import time; time.sleep(0.5)
    dump(visit, "maint")
    visit.send("4")
    visit.expect_shown("Enter Level to Edit (Q=Quit): ", 10)
    visit.send("1")
    visit.expect_shown("Enter Word# to Edit (Q=Quit): ", 10)
    visit.send("3\r")
    visit.expect_shown(" EDIT: DIGITAL", 10)
    time.sleep(0.5)
    dump(visit, "word editor")

@pytest.mark.parametrize("rows, columns", [(25, 80), (12, 40)])
def test_installer(tmp_path, installed, start_visit, rows, columns):
    from tanglo_harness import GameDir
    game = GameDir(tmp_path / "game", installed)
    visit = start_visit(game, program="TANGLO", args=["/I"], console_size=(rows, columns))
    import time; time.sleep(1.5)
    dump(visit, "installer")
    visit.press_local("I")
    time.sleep(0.5)
    dump(visit, "installer 2")

@pytest.mark.parametrize("rows, columns", [(25, 80), (12, 40)])
def test_inuse(seeded_game_dir, start_visit, rows, columns):
    game = seeded_game_dir
    game.hold_lock_on_node_two()
    visit = start_visit(game, "_TANGLO.C01", line="telnet", console_size=(rows, columns))
    visit.expect("TANGLO is currently in use by", 10)
    import time; time.sleep(0.3)
    dump(visit, "inuse")
    visit.wait(10)
    dump(visit, "inuse end")
