"""Visits started through the launcher (a DOOR.SYS node and a DORINFO node), the launcher's own
screens and failures, and a sysop's trip from the game's main menu into maintenance and back."""

import os
import re
import signal

import pytest

from game_steps import open_word_editor
from tanglo_harness import VERSION, faketime_library, run_program, wait_main_menu

SPEED = 10 if faketime_library() else None
ANSI = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]")


def launch(start_visit, game, argument, **kwargs):
    return start_visit(game, program="TANGLO", args=[argument], speed=SPEED, **kwargs)


def quit_game(visit):
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to ", 10)
    assert visit.wait(20) == 0


def test_node_visit_started_by_the_launcher(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys(name="JOHN DOE")
    visit = launch(start_visit, seeded_game_dir, "_TANGLO.C01", line=line)
    wait_main_menu(visit, 30)
    assert seeded_game_dir.read_lines("_TANGLO.VER") == [VERSION]
    assert seeded_game_dir.read_lines("_TANGLO.POS") == ["0", "_TANGLO.C01"]
    assert seeded_game_dir.lock() == ["JOHN DOE", "1"]
    assert visit.console_text(24).startswith(" JOHN DOE ")
    quit_game(visit)
    assert seeded_game_dir.lock() is None


def test_dorinfo_node_visit_started_by_the_launcher(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    game.write_node(3, bbs_type=16, drop_path="G:\\NODE3\\DOOR03.SYS")
    game.write("G:\\NODE3\\DORINFO3.DEF",
               ["DORINFO BBS", "JANE", "SYSOP", "COM1", "19200 BAUD,N,8,1", " 0", "MARY",
                "SMITH", "SHELBYVILLE", "1", "20", "45"])
    visit = launch(start_visit, game, "^TANGLO.C03", line=line)
    wait_main_menu(visit, 30)
    drop = game.read_lines("G:\\NODE3\\DOOR03.SYS")
    assert len(drop) == 60
    named = {1: "COM1:", 2: "19200", 3: "8", 4: "3", 10: "MARY SMITH", 11: "SHELBYVILLE",
             14: "DORINFO BBS", 15: "20", 18: "2700", 19: "45", 20: "GR", 21: "24", 35: "JANE"}
    assert drop == [named.get(n, "") for n in range(1, 61)]
    assert game.read_lines("_TANGLO.POS") == ["0", "_TANGLO.C03"]
    assert game.lock() == ["MARY SMITH", "3"]
    assert visit.console_text(24).startswith(" MARY SMITH ")
    assert re.search(r" 4[45]  Minutes", visit.console_text(24))
    quit_game(visit)


@pytest.mark.parametrize("argument, shown", [
    ("", "Invalid comand line parameters. Use -"),
    ("/V", "Version  : " + VERSION),
    ("_TANGLO.C07", "You MUST run the Installation feature (TANGLO /I)"),
])
def test_launcher_screens_end_with_status_zero(game_dir, start_visit, argument, shown):
    visit = start_visit(game_dir, program="TANGLO", args=[argument] if argument else [])
    visit.expect_console(shown, 10)
    assert visit.wait(20) == 0
    assert not game_dir.exists("_TANGLO.POS")
    assert not game_dir.exists("_TANGLO.C07")


@pytest.mark.parametrize("console", [None, "none"], ids=["unset", "none"])
def test_version_goes_to_standard_output_when_no_screen_shows_it(game_dir, console):
    # A sysop's script or pipe: standard input and output are no terminal.
    env = {k: v for k, v in os.environ.items() if k != "TANGLO_CONSOLE"} | game_dir.env
    if console is not None:
        env["TANGLO_CONSOLE"] = console
    ran = run_program(game_dir, ["TANGLO", "/V"], env, timeout=20)
    assert ran.returncode == 0
    assert ran.stdout == f"Tanglo {VERSION}\n".encode()


def test_version_file_is_replaced_only_when_it_differs(seeded_game_dir, start_visit):
    """/V changes nothing in the game directory; a start leaves a version file that holds the
    version as it is (the same file, not one renamed over it) and mends one that does not."""
    game = seeded_game_dir
    game.write_ver()
    game.write(".tanglo-Ab12Cd", "half a level file")
    os.utime(game.host(".tanglo-Ab12Cd"), (0, 0))
    listing = sorted((p.name, p.stat().st_ino, p.stat().st_mtime_ns) for p in game.path.iterdir())
    ran = run_program(game, ["TANGLO", "/V"], os.environ | game.env, timeout=20)
    assert ran.returncode == 0
    assert sorted((p.name, p.stat().st_ino, p.stat().st_mtime_ns)
                  for p in game.path.iterdir()) == listing
    version_file = game.host("_TANGLO.VER").stat().st_ino
    game.write_door_sys(name="JOHN DOE")
    visit = launch(start_visit, game, "_TANGLO.C01", line="pty")
    wait_main_menu(visit, 30)
    assert game.host("_TANGLO.VER").stat().st_ino == version_file
    assert not game.exists(".tanglo-Ab12Cd")
    quit_game(visit)
    game.write_ver("v8.10")
    visit = launch(start_visit, game, "_TANGLO.C01", line="pty")
    wait_main_menu(visit, 30)
    assert game.read_lines("_TANGLO.VER") == [VERSION]
    quit_game(visit)


@pytest.mark.parametrize("sig", [signal.SIGHUP, signal.SIGTERM], ids=["SIGHUP", "SIGTERM"])
def test_hang_up_signal_ends_a_launcher_notice_early_and_normally(game_dir, start_visit, sig):
    # The notice stands 4 seconds; the clock runs ten times slower here, so that only the
    # signal can end it within the test's wait.
    visit = start_visit(game_dir, program="TANGLO", args=["_TANGLO.C07"], speed=0.1)
    visit.expect_console("You MUST run the Installation feature (TANGLO /I)", 10)
    assert visit.signal(sig)
    assert visit.wait(10) == 0
    assert not game_dir.exists("_TANGLO.POS")


def test_missing_game_program_stops_the_launcher_with_its_report(game_dir, start_visit):
    game_dir.remove("TANGLO-M.OVL")
    visit = start_visit(game_dir, program="TANGLO", args=["/L"])
    assert visit.wait(10) == 2
    assert "TANGLO-M.OVL" in visit.output.decode(errors="replace")


def tmp_end_time(game):
    """VisitEndTime as the last hand-over wrote it to _TANGLO.TMP."""
    return float(game.read_lines("_TANGLO.TMP")[2])


def test_sysop_edits_a_word_in_maintenance_and_comes_back_with_the_same_time(
        seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    # The caller is the node's BBS sysop (JANE SYSOP), who sees the maintenance entry.
    game.write_door_sys(name="jane sysop", seconds="1800", minutes="30")
    visit = launch(start_visit, game, "_TANGLO.C01", line=line)
    wait_main_menu(visit, 30)
    assert visit.expect_console("[S] Sysop Maint")

    visit.send("S")
    visit.expect(" SYSTEM MAINTENANCE ", 20)
    visit.expect_shown("Enter Command: ", 10)
    end_time = tmp_end_time(game)
    assert game.lock() == ["JANE SYSOP", "1"]

    open_word_editor(visit)
    visit.send("ticket\r")
    visit.expect_shown("Is TICKET Spelled Correctly? [Y/N] ", 10)
    visit.send("Y")
    visit.expect("Scramble Word Again? [Y/N] -> ", 10)
    visit.send("N")
    visit.expect_shown("Enter Level to Edit (Q=Quit): ", 10)
    word = game.read_lines("_TANGLO.LV1")[2 + 6 * 2:2 + 6 * 3]
    assert word[0] == "TICKET"
    assert sorted(word[1]) == sorted("TICKET") and word[1] != "TICKET"
    assert word[2] == "JANE SYSOP"

    visit.send("Q")
    visit.expect_shown("Enter Command: ", 10)
    visit.send("Q")
    wait_main_menu(visit, 30)
    assert tmp_end_time(game) == end_time
    assert game.lock() == ["JANE SYSOP", "1"]
    minutes = int(re.search(r"(-?\d+)  Minutes", visit.console_text(24)).group(1))
    assert 25 <= minutes <= 30
    quit_game(visit)
