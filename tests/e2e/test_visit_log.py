"""The visit log TANGLO.LOG: a line for each visit's start and end with the reason, on every kind
of line and every way out; names cleaned; lines of nodes ending at once never mixed; a log that
cannot be written leaves the visit as it was; past its size the log starts anew; logrotate
rotating it mid-visit loses no line."""

import os
import re
import shutil
import signal
import subprocess

import pytest

from tanglo_harness import F10, wait_main_menu

LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pid (\d+) node (\d+|-) \S+ \S.*$")
MENU = "> "


def log_lines(game, name="TANGLO.LOG") -> list[str]:
    text = game.read(name).decode("utf-8")
    assert text.endswith("\n")
    lines = text.splitlines()
    for line in lines:
        assert LINE.match(line), line
    return lines


def test_a_visit_logs_its_start_and_its_end_on_every_line(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    visit.expect(MENU, 30)
    visit.send("Q")
    assert visit.wait(10) == 0
    lines = log_lines(seeded_game_dir)
    assert lines[0].endswith("node 1 TANGLO-M.OVL start JOHN DOE, line COM1 (" +
                             visit.env["TANGLO_COM1"] + "), rate 19200, 59 minutes left")
    assert lines[-1].endswith("node 1 TANGLO-M.OVL end JOHN DOE: quit")


def test_the_lines_of_one_visit_carry_its_process_and_the_zone(seeded_game_dir, start_visit):
    # The node's sysop goes into maintenance and back: three programs, one process.
    seeded_game_dir.write_door_sys(name="JANE SYSOP")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", env={"TZ": "XST-5:30"})
    wait_main_menu(visit)
    visit.press_local(b"SQQ")
    assert visit.wait(30) == 0
    lines = log_lines(seeded_game_dir)
    assert sum("hand-over to" in line for line in lines) == 2, lines
    assert {LINE.match(line).group(1) for line in lines} == {str(visit.pid)}, lines
    assert all(line[19:25] == " +0530" for line in lines), lines


@pytest.mark.parametrize("how, why", [
    ("F10", "F10 (the sysop's force-off)"),
    ("SIGHUP", "hang-up signal (SIGHUP)"),
    ("SIGTERM", "termination signal (SIGTERM)"),
    ("hang-up", "carrier lost"),
])
def test_every_way_out_logs_its_reason(seeded_game_dir, start_visit, how, why):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    visit.expect(MENU, 30)
    if how == "F10":
        visit.press_local(F10)
    elif how == "hang-up":
        visit.hangup()
    else:
        visit.signal(getattr(signal, how))
    visit.wait(15)
    ends = [line for line in log_lines(seeded_game_dir) if " end " in line]
    assert len(ends) == 1 and ends[0].endswith("end JOHN DOE: " + why), ends


def test_a_hostile_name_is_logged_cleaned(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys(name="EVIL\x1b[2J\x1b]0;OWNED\x07")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    visit.expect(MENU, 30)
    visit.send("Q")
    assert visit.wait(10) == 0
    text = seeded_game_dir.read("TANGLO.LOG")
    assert not any(byte < 32 and byte != 10 for byte in text)
    assert "start EVIL?[2J?]0;OWNED?, line" in text.decode()


@pytest.mark.parametrize("log", ["/dev/full", "directory", "unwritable"])
def test_a_log_that_cannot_be_written_leaves_the_visit_as_it_was(seeded_game_dir, start_visit,
                                                                 tmp_path, log):
    env = {}
    if log == "/dev/full":
        env["TANGLO_LOG"] = "/dev/full"
    elif log == "directory":
        (tmp_path / "adir").mkdir()
        env["TANGLO_LOG"] = str(tmp_path / "adir")
    else:
        env["TANGLO_LOG"] = str(tmp_path / "missing" / "TANGLO.LOG")
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet", env=env)
    visit.expect(MENU, 30)
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS")
    assert visit.wait(10) == 0
    assert not seeded_game_dir.exists("TANGLO.LOG")


def test_past_its_size_the_log_is_renamed_and_started_anew(seeded_game_dir, start_visit):
    old = ("2026-12-01 10:00:00 node 1 TANGLO-M.OVL end SOMEONE: quit\n" * 20000).encode()
    assert len(old) > 1024 * 1024
    seeded_game_dir.write("TANGLO.LOG", old)
    seeded_game_dir.write("TANGLO.OLD", b"older still\n")
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    visit.expect(MENU, 30)
    visit.send("Q")
    assert visit.wait(10) == 0
    assert seeded_game_dir.read("TANGLO.OLD") == old
    lines = log_lines(seeded_game_dir)
    assert "start JOHN DOE" in lines[0] and lines[-1].endswith("end JOHN DOE: quit")


def test_two_nodes_ending_at_once_interleave_no_line(seeded_game_dir, start_visit):
    visits = []
    for node in range(1, 7):
        seeded_game_dir.write_node(node)
        seeded_game_dir.write_door_sys(node=str(node), name=f"CALLER NUMBER {node} " + "X" * 20)
    for node in range(1, 7):
        visits.append(start_visit(seeded_game_dir, seeded_game_dir.node_file(node),
                                  line="telnet", console=None))
    # The one that got into the game quits as the others end with the game in use.
    for visit in visits:
        visit.wait_caller(lambda data: b"> " in data or b"in use by" in data, 30,
                          "the menu or the game in use")
    for visit in visits:
        if visit.running() and b"> " in bytes(visit.caller_data):
            visit.send("Q")
    for visit in visits:
        visit.wait(20)
    lines = log_lines(seeded_game_dir)
    ends = [line for line in lines if " end " in line]
    assert len(ends) == 6
    assert sum(line.endswith(": quit") or "game in use by" in line for line in ends) >= 5


def test_the_log_can_go_elsewhere_or_be_off(seeded_game_dir, start_visit, tmp_path):
    for value, where in [(str(tmp_path / "NODES.LOG"), tmp_path / "NODES.LOG"), ("none", None)]:
        seeded_game_dir.write_door_sys()
        visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet",
                            env={"TANGLO_LOG": value})
        visit.expect(MENU, 30)
        visit.send("Q")
        assert visit.wait(10) == 0
        assert not seeded_game_dir.exists("TANGLO.LOG")
        if where is not None:
            assert "end JOHN DOE: quit" in where.read_text()


@pytest.mark.parametrize("how", ["copytruncate", "create"])
def test_logrotate_mid_visit_loses_no_line(seeded_game_dir, start_visit, tmp_path, how):
    """The sysop's guide's logrotate settings: the log rotated while a visit runs, the visit's
    later lines in the new log."""
    logrotate = shutil.which("logrotate") or "/usr/sbin/logrotate"
    if not os.path.exists(logrotate):
        pytest.skip("logrotate is not installed")
    game = seeded_game_dir
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line="telnet")
    visit.expect(MENU, 30)
    config = tmp_path / "tanglo.logrotate"
    config.write_text(f"{game.host('TANGLO.LOG')} {{\n    rotate 2\n    missingok\n"
                      f"    {how}\n}}\n")
    subprocess.run([logrotate, "-f", "-s", str(tmp_path / "state"), str(config)], check=True)
    visit.send("Q")
    assert visit.wait(10) == 0
    rotated = game.read("TANGLO.LOG.1").decode().splitlines()
    current = game.read("TANGLO.LOG").decode().splitlines()
    assert any(" start JOHN DOE" in line for line in rotated), rotated
    assert len(current) == 1 and current[0].endswith(" end JOHN DOE: quit"), current


def program_line(lines, node, program, text):
    """The one line of the program on the node whose text holds the given text."""
    pattern = re.compile(rf" node {node} {re.escape(program)}\S* .*{re.escape(text)}")
    found = [line for line in lines if pattern.search(line)]
    assert len(found) == 1, lines
    return found[0]


def test_every_stop_logs_its_node_its_program_and_why(seeded_game_dir, start_visit):
    """Stops before a visit begins: each one logs a line naming the node and the program that
    stopped, and a sysop without a local screen gets one line on standard error."""
    game = seeded_game_dir
    # No drop file where node 1's record says: the game's fatal error, before the caller's line
    # is open, so that nobody but the local screen saw it.
    (game.path / "NODE1").mkdir()
    visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01"], line="stdio",
                        console="none")
    assert visit.wait(10) == 1, visit.describe()
    report = bytes(visit.output).decode()
    assert report.count("\n") == 1 and report.startswith("TANGLO: fatal error 53 in "), report
    program_line(log_lines(game), 1, "TANGLO-M.OVL",
                 "end (caller not known yet): fatal error 53 in ")
    # A node that is not installed: the launcher's notice.
    visit = start_visit(game, program="TANGLO", args=["_TANGLO.C07"], line="stdio",
                        console="none")
    assert visit.wait(10) == 0, visit.describe()
    report = bytes(visit.output).decode()
    assert report == "TANGLO: node 07 is not installed (no _TANGLO.C07): run TANGLO /I\n", report
    program_line(log_lines(game), 7, "TANGLO", "stop: node 07 is not installed")


def test_the_sysops_reset_logs_whose_lock_it_cleared(seeded_game_dir, start_visit):
    game = seeded_game_dir
    for lock, logged in ((None, "TANGLO /R: there was no game lock to clear"),
                         (("MARY SMITH", "2"), "game lock of MARY SMITH on node 2 cleared")):
        if lock is not None:
            game.write_lock(*lock)
        visit = start_visit(game, program="TANGLO", args=["/R"], console="none")
        assert visit.wait(10) == 0, visit.describe()
        assert game.lock() is None
        assert logged in log_lines(game)[-1], log_lines(game)
