"""The ways out of a visit that the caller does not choose: carrier loss (hang-up signals and a
caller who hangs up), the sysop's F10, and a run-time error; and the terminals given back as
they were on every way out."""

import signal
import termios

import pytest

from tanglo_harness import F10, ONE_LINE, wait_main_menu

BBS = "TANGLO TEST BBS"
CARRIER_LOST = "Carrier Dropped - Returning to " + BBS


def start_node_visit(game, start_visit, line):
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    assert game.lock() == ["JOHN DOE", "1"]
    return visit


def assert_carrier_lost(visit, game):
    assert visit.wait(2) == 0
    row = visit.expect_console(CARRIER_LOST, 0)
    assert row == 5
    column = (51 - len(BBS)) // 2
    assert visit.console_text(5)[column - 1:].startswith(CARRIER_LOST)
    assert visit.console_cell(5, column).fore == 12
    assert game.lock() is None


@pytest.mark.parametrize("sig", [signal.SIGHUP, signal.SIGTERM], ids=["SIGHUP", "SIGTERM"])
def test_hang_up_signal_ends_visit_as_carrier_loss(seeded_game_dir, start_visit, line, sig):
    visit = start_node_visit(seeded_game_dir, start_visit, line)
    visit.signal(sig)
    assert_carrier_lost(visit, seeded_game_dir)
    assert visit.exited_at - visit.signalled_at < 1.5


def test_caller_hanging_up_at_a_prompt(seeded_game_dir, start_visit, line):
    visit = start_node_visit(seeded_game_dir, start_visit, line)
    visit.hangup()
    assert_carrier_lost(visit, seeded_game_dir)
    assert visit.exited_at - visit.hung_up_at < 1.5


def test_sysop_forces_caller_off(seeded_game_dir, start_visit, line):
    visit = start_node_visit(seeded_game_dir, start_visit, line)
    visit.press_local(F10)
    visit.expect("Sysop has requested that you return to ")
    visit.expect(BBS)
    visit.expect("« Closing TANGLO Door and Returning to BBS -- Please Wait »")
    assert visit.wait(5) == 0
    assert seeded_game_dir.lock() is None


def test_sysop_forces_off_a_local_visit(seeded_game_dir, start_visit):
    visit = start_visit(seeded_game_dir, "/L")
    wait_main_menu(visit)
    visit.press_local(F10)
    assert visit.wait(5) == 0
    assert seeded_game_dir.lock() is None


def test_hang_up_during_the_in_use_notice_leaves_the_other_lock(seeded_game_dir, start_visit,
                                                                line):
    game = seeded_game_dir
    before = game.hold_lock_on_node_two()
    visit = start_visit(game, "_TANGLO.C01", line=line)
    # The notice waits 2 seconds before its second line: the signal cuts the wait short.
    visit.expect("is currently in use by MARY SMITH on Node #2")
    visit.signal(signal.SIGHUP)
    assert visit.wait(2) == 0
    assert visit.exited_at - visit.signalled_at < 1.5
    assert "Please try back" not in visit.caller_text()
    assert game.read("_TANGLO.XYZ") == before


@pytest.mark.parametrize("make_directory, number", [(True, 53), (False, 76)],
                         ids=["file-not-found", "path-not-found"])
def test_missing_drop_file_is_a_fatal_error(game_dir, start_visit, line, make_directory,
                                            number):
    if make_directory:
        game_dir.host("G:\\NODE1").mkdir()
    visit = start_visit(game_dir, "_TANGLO.C01", line=line)
    assert visit.wait(10) == 1
    visit.expect_console(f"Fatal Error: {number} in TANGLO - Please notify SYSOP", 0)
    assert game_dir.lock() is None


def test_fatal_error_after_entering_releases_the_lock(seeded_game_dir, start_visit, line):
    # The menu screen is missing: the error comes after the lock was taken.
    seeded_game_dir.remove("TANGLO.MGR")
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    visit.expect("Fatal Error: 53 in TANGLO - Please notify SYSOP ", 10)
    assert visit.wait(5) == 1
    visit.expect_console("Fatal Error: 53 in TANGLO - Please notify SYSOP", 0)
    assert seeded_game_dir.lock() is None


@pytest.mark.parametrize("way_out", ["quit", "hang-up signal", "F10", "fatal error"])
def test_every_way_out_gives_the_terminals_back(seeded_game_dir, start_visit, line, way_out):
    game = seeded_game_dir
    game.write_door_sys()
    if way_out == "fatal error":
        game.remove("TANGLO.MGR")
    visit = start_visit(game, "_TANGLO.C01", line=line)
    # The sysop's terminal, and a caller on the door's standard input and output: a terminal
    # in its BBS's settings (a serial device is left in the settings the door gave it).
    terminals = [(visit.console_settings, visit.console_settings_at_start)]
    if line == "stdio":
        terminals.append((visit.line_settings, visit.line_settings_at_start))
    if way_out == "fatal error":
        visit.expect("Fatal Error: 53", 10)
    else:
        wait_main_menu(visit)
        for settings, _ in terminals:
            assert not settings()[3] & (termios.ICANON | termios.ECHO), "not raw in the visit"
        if way_out == "quit":
            visit.send("Q")
        elif way_out == "F10":
            visit.press_local(F10)
        else:
            visit.signal(signal.SIGHUP)
    assert visit.wait(10) in (0, 1)
    for settings, at_start in terminals:
        assert settings() == at_start


@pytest.mark.parametrize("way_out, records_date", [("quit", True), ("F10", False),
                                                   ("hang-up", False)])
def test_only_an_orderly_exit_records_the_date(seeded_game_dir, start_visit, way_out,
                                               records_date):
    game = seeded_game_dir
    game.write_door_sys()
    before = game.read("_TANGLO.DAT")
    visit = start_visit(game, "_TANGLO.C01", line=ONE_LINE, faketime="2027-01-05 10:00:00")
    wait_main_menu(visit)
    if way_out == "quit":
        visit.send("Q")
    elif way_out == "F10":
        visit.press_local(F10)
    else:
        visit.hangup()
    assert visit.wait(10) == 0
    if records_date:
        assert game.read_lines("_TANGLO.DAT")[0] == "01-05-2027"
    else:
        assert game.read("_TANGLO.DAT") == before
