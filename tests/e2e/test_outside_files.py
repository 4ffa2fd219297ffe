"""Files from outside the game and odd files in the game directory: a caller's name of any length
leaves the game free when the visit ends; a drop file at a device or a fifo is refused at once
with the access error (75), never read without end or waited for; a fifo at a game file's name
ends the visit with that error instead of hanging it with the game lock held; a hard link is
never written through."""

import contextlib
import os
import resource

import pytest

from tanglo_harness import wait_main_menu

MENU = "> "
FATAL_75 = "Fatal Error: 75 in TANGLO - Please notify SYSOP "
# A program that read without bound ends under this cap with std::bad_alloc rather than take
# the machine's memory.
MEMORY_CAP = 2 << 30


@contextlib.contextmanager
def memory_capped():
    """The programs started meanwhile inherit the cap."""
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_CAP, hard))
    try:
        yield
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))


@pytest.mark.parametrize("form", ["DOOR.SYS", "DOOR32.SYS", "DORINFO"])
def test_a_name_longer_than_a_lock_leaves_the_game_free(seeded_game_dir, start_visit, line,
                                                        form):
    game = seeded_game_dir
    name = "E" * 4100
    if form == "DOOR.SYS":
        game.write_door_sys(name=name)
        visit = start_visit(game, "_TANGLO.C01", line=line)
    elif form == "DOOR32.SYS":
        door32 = game.write("G:\\BBS\\door32.sys",
                            ["2", "-1", "38400", "x/84", "1", name, name, "30", "60", "1", "1"])
        visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01", str(door32)],
                            line=line)
    else:
        game.write_node(3, bbs_type=16, drop_path="G:\\NODE3\\DOOR03.SYS")
        game.write("G:\\NODE3\\DORINFO3.DEF",
                   ["DORINFO BBS", "JANE", "SYSOP", "COM1", "19200 BAUD,N,8,1", " 0", name, name,
                    "SHELBYVILLE", "1", "20", "45"])
        visit = start_visit(game, program="TANGLO", args=["^TANGLO.C03"], line=line)
    wait_main_menu(visit)
    lock = game.lock()
    assert lock is not None and lock[0] == "E" * 37, lock
    visit.wait_console(lambda rows: rows[23].startswith(" " + "E" * 37 + " "), 10,
                       "the name on the status bar")
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to ", 10)
    assert visit.wait(20) == 0, visit.describe()
    assert not game.exists("_TANGLO.XYZ")


def fifo(path):
    os.mkfifo(path)
    return path


@pytest.mark.parametrize("kind", ["/dev/zero", "fifo", "directory"])
@pytest.mark.parametrize("reader", ["game", "launcher"])
def test_a_drop_file_that_is_no_plain_file_is_refused_at_once(seeded_game_dir, start_visit,
                                                              kind, reader):
    game = seeded_game_dir
    drop = game.host(game.drop_path(1))
    drop.parent.mkdir(parents=True, exist_ok=True)
    if kind == "fifo":
        fifo(drop)
    elif kind == "directory":
        drop.mkdir()
    else:
        drop = kind
        game.write_node(1, drop_path=kind)
    if reader == "game":
        with memory_capped():
            visit = start_visit(game, "_TANGLO.C01", line="telnet")
        visit.expect_console(FATAL_75, 20)
        assert visit.wait(20) == 1, visit.describe()
    else:
        # Given on the launcher's command line, the file is read there first.
        with memory_capped():
            visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01", str(drop)],
                                console=None, line="stdio", env={"TANGLO_COM1": None})
        assert visit.wait(20) == 2, visit.describe()
        report = bytes(visit.output).decode()
        assert report.startswith("TANGLO: ") and "(error 75)" in report, report
    assert game.lock() is None


@pytest.mark.parametrize("name", ["TANGLO.HLP", "TANGLO.TGR", "_TANGLO.LV1", "_TANGLO.DAT"])
def test_a_fifo_at_a_game_files_name_ends_the_visit_and_frees_the_game(seeded_game_dir,
                                                                       start_visit, name):
    game = seeded_game_dir
    game.remove(name)
    fifo(game.host(name))
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line="telnet")
    # The help file is read when the caller asks for it; the others at the start or the board.
    visit.wait_caller(lambda data: MENU.encode() in data or FATAL_75.encode() in data, 30,
                      "the menu or the error")
    if MENU.encode() in bytes(visit.caller_data) and FATAL_75.encode() not in bytes(
            visit.caller_data):
        visit.send("H" if name == "TANGLO.HLP" else "1")
    visit.expect(FATAL_75, 20)
    assert visit.wait(20) == 1, visit.describe()
    assert game.lock() is None


def test_a_drop_file_of_gigabytes_is_read_only_to_its_bound(seeded_game_dir, start_visit):
    """A sparse DORINFO file of 8 GB (a careless host's copy, a disk image): only its first
    64 kB are read, which hold no lines, and the launcher stops at once as for a short file."""
    game = seeded_game_dir
    game.write_node(3, bbs_type=16, drop_path="G:\\NODE3\\DOOR03.SYS")
    dorinfo = game.host("G:\\NODE3\\DORINFO3.DEF")
    dorinfo.parent.mkdir(parents=True, exist_ok=True)
    with open(dorinfo, "wb") as file:
        file.truncate(8 << 30)
    with memory_capped():
        visit = start_visit(game, program="TANGLO", args=["^TANGLO.C03"], console=None,
                            line="stdio", env={"TANGLO_COM1": None})
    assert visit.wait(30) == 2, visit.describe()
    report = bytes(visit.output).decode()
    assert report.startswith("TANGLO: ") and "(error 62)" in report, report
    assert game.lock() is None


@pytest.mark.parametrize("reader", ["launcher", "game"])
def test_a_fifo_at_the_node_record_stops_the_start_at_once(seeded_game_dir, start_visit, reader):
    game = seeded_game_dir
    game.remove("_TANGLO.C01")
    fifo(game.host("_TANGLO.C01"))
    game.write_door_sys()
    if reader == "launcher":
        visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01"], console=None,
                            line="stdio", env={"TANGLO_COM1": None})
        assert visit.wait(20) == 2, visit.describe()
        assert "(error 75)" in bytes(visit.output).decode(), visit.describe()
    else:
        visit = start_visit(game, "_TANGLO.C01", line="telnet")
        visit.expect_console(FATAL_75, 20)
        assert visit.wait(20) == 1, visit.describe()
    assert game.lock() is None
