"""The installer on the sysop's console: a fresh installation from an empty game directory that
the node's sample script then plays, editing a node the launcher names, quitting, and the refusal
to start without the sysop's keyboard."""

import os

import pytest

from tanglo_harness import GameDir, faketime_library, node_record, wait_main_menu


def speed():
    """Shortens the installer's two-second notices where libfaketime is at hand."""
    return 10 if faketime_library() else None


def answer(visit, prompt, keys, timeout=10):
    """Waits for the prompt on the console, then types the keys."""
    visit.expect_console(prompt, timeout)
    visit.press_local(keys)


def test_fresh_installation_that_the_sample_script_plays(tmp_path, installed, seeded_game_data,
                                                         start_visit):
    game = GameDir(tmp_path / "game", installed)
    visit = start_visit(game, program="TANGLO", args=["/I"], speed=speed())
    answer(visit, "Thank You for Choosing BRINCO On-Line Doors!", "I")
    answer(visit, "Multi-Line Installation? [Y/N]: ", "n")
    answer(visit, "Enter Host BBS Software [?=Help, Q=Quit]: ", "1\r")
    answer(visit, "nternal I/O or [", "i")
    answer(visit, "Enter the Name of your BBS", "e2e bbs\r")
    answer(visit, "Enter SysOp's FIRST Name as", "jane\r")
    answer(visit, "Enter SysOp's LAST Name as", "sysop\r")
    answer(visit, "for TANGLO will be located.", "g:\\\r")
    answer(visit, "DOOR.SYS is located for Node # 1", "g:\\node1\r")
    answer(visit, "your BBS Node # 1 operates at.", "2400\r")
    row = visit.expect_console("Enter 1-9 to Edit, S=Save, A=Abort: ")
    assert row == 16
    assert visit.console_text(8)[16:].startswith("1) BBS  : E2E BBS")
    assert visit.console_text(11)[16:].startswith("4) Path1: G:\\NODE1\\DOOR.SYS")
    assert visit.console_text(17)[56:62] == "Node 1"
    visit.press_local("s")
    visit.expect_console("file that will be created as SAMPLE1.BAT")
    answer(visit, "A Linux BBS runs its twin SAMPLE1.SH.", "\r")
    visit.expect_console("TANGLO _TANGLO.C01")
    assert [visit.console_text(r)[24:44].rstrip() for r in range(9, 13)] == [
        "@ECHO OFF", "G:", "CD \\", "TANGLO _TANGLO.C01"]
    visit.press_local("\r")
    assert visit.wait(10) == 0, visit.describe()

    assert game.read("_TANGLO.C01") == node_record(
        bbs_name="E2E BBS", sysop_first="JANE", sysop_last="SYSOP",
        drop_path="G:\\NODE1\\DOOR.SYS", game_dir_path="G:", locked_baud="NO", bbs_type=1,
        max_baud="2400")
    assert game.read("_TANGLO.PAT") == b"G:\\\r\n"
    assert game.read("SAMPLE1.BAT") == b"@ECHO OFF\r\nG:\r\nCD \\\r\nTANGLO _TANGLO.C01\r\n"
    script = game.read("SAMPLE1.SH").decode()
    # Its first command ignores a ^C from the caller while the door starts.
    assert script.startswith("#!/bin/sh\ntrap '' INT QUIT\n") and "\r" not in script
    assert "\nargument='_TANGLO.C01'\n" in script
    assert script.endswith('exec ./TANGLO "$argument" ${file:+"$file"}\n')
    assert os.access(game.path / "SAMPLE1.SH", os.X_OK)

    # The BBS runs the sample script with the caller on the door's standard input and output.
    game.copy_files(seeded_game_data)
    game.write_door_sys()
    play = start_visit(game, program="SAMPLE1.SH", args=[], line="stdio")
    wait_main_menu(play)
    play.send("Q")
    play.expect("Closing Door and Returning you to ")
    assert play.wait(10) == 0, play.describe()


def test_launcher_preset_node_is_edited_and_saved(tmp_path, installed, start_visit):
    game = GameDir(tmp_path / "game", installed)
    game.write_node(2)
    visit = start_visit(game, program="TANGLO", args=["/I2"], speed=speed())
    answer(visit, "Enter 1-9 to Edit, S=Save, A=Abort: ", "1")
    assert not game.exists("TANGLOSU.DAT")
    answer(visit, "Enter the Name of your BBS", "renamed bbs\r")
    answer(visit, "1) BBS  : RENAMED BBS", "S")
    answer(visit, "file that will be created as SAMPLE2.BAT", "\r")
    answer(visit, "TANGLO _TANGLO.C02", "\r")
    assert visit.wait(10) == 0, visit.describe()

    assert game.read("_TANGLO.C02") == node_record(bbs_name="RENAMED BBS",
                                                   drop_path="G:\\NODE2\\DOOR.SYS",
                                                   game_dir_path="G:")
    assert game.read("SAMPLE2.BAT") == b"@ECHO OFF\r\nG:\r\nCD \\\r\nTANGLO _TANGLO.C02\r\n"
    assert game.read("_TANGLO.PAT") == b"G:\\\r\n"


def start_to_the_bbs_software_question(game, start_visit):
    """Starts the installer in a fresh game directory and answers up to its third question."""
    visit = start_visit(game, program="TANGLO", args=["/I"])
    answer(visit, "Thank You for Choosing BRINCO On-Line Doors!", "I")
    answer(visit, "Multi-Line Installation? [Y/N]: ", "N")
    visit.expect_console("Enter Host BBS Software [?=Help, Q=Quit]: ")
    return visit


def test_q_leaves_a_blank_screen_and_writes_nothing(tmp_path, installed, start_visit):
    game = GameDir(tmp_path / "game", installed)
    before = set(os.listdir(game.path))
    visit = start_to_the_bbs_software_question(game, start_visit)
    visit.press_local("q\r")
    assert visit.wait(10) == 0, visit.describe()
    assert all(not row.strip() for row in visit.console_screen())
    assert visit.console_cell(12, 40).back == 0
    assert set(os.listdir(game.path)) - before == {"_TANGLO.VER"}


@pytest.mark.parametrize("console", ["none", ""], ids=["no console", "stdin not a terminal"])
def test_without_a_local_keyboard_the_installer_stops_at_once(tmp_path, installed, start_visit,
                                                              console):
    game = GameDir(tmp_path / "game", installed)
    before = set(os.listdir(game.path))
    visit = start_visit(game, program="TANGLO", args=["/I"], console=console)
    assert visit.wait(10) == 2, visit.describe()
    report = bytes(visit.output).decode()
    assert report.startswith("TANGLOSU: ") and "sysop's terminal (TANGLO_CONSOLE)" in report
    assert report.count("\n") == 1 and report.endswith("\n")
    assert set(os.listdir(game.path)) - before == {"_TANGLO.VER"}


def test_the_installer_ends_when_its_terminal_goes_away(tmp_path, installed, start_visit):
    # Started through su, the installer has no controlling terminal: closing its window sends no
    # SIGHUP, and the end of its terminal is all it sees.
    game = GameDir(tmp_path / "game", installed)
    before = set(os.listdir(game.path))
    visit = start_to_the_bbs_software_question(game, start_visit)
    visit.close_console()
    assert visit.wait(10) == 0, visit.describe()
    assert set(os.listdir(game.path)) - before == {"_TANGLO.VER", "TANGLO.LOG"}
    log = game.read("TANGLO.LOG").decode()
    assert log.count("\n") == 1, log
    assert "TANGLOSU.OVL" in log and "installer ended: the sysop's terminal went away" in log
