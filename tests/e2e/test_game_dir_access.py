"""A game directory that the programs' user may not write, and links planted in it.

A BBS that runs its doors as its own user finds a game directory owned by root (as an install
by root leaves it), or one on a file system mounted read-only: the launcher and the installer
stop before they write, the door started by hand tells its caller of the error, and in each
case the sysop's console and standard error name the directory, the user, and what to do. The
player file linked to a file outside the game directory is the access error, and the file it
leads to stays as it was."""

import os
import shutil
import subprocess
import tempfile
from pathlib import Path

import pytest

from tanglo_harness import GameDir, wait_main_menu

NOBODY = 65534


def mounted_read_only(path: Path) -> bool:
    """Binds the directory onto itself read-only; False when this machine allows no mount."""
    try:
        subprocess.run(["mount", "--bind", str(path), str(path)], check=True,
                       capture_output=True)
    except (OSError, subprocess.CalledProcessError):
        return False
    done = subprocess.run(["mount", "-o", "remount,ro,bind", str(path)], capture_output=True)
    if done.returncode != 0:
        subprocess.run(["umount", str(path)], capture_output=True)
        return False
    return True


@pytest.fixture(params=["owned by root", "read-only mount"])
def closed_game(request, installed, seeded_game_data):
    """A game directory that the programs' user cannot write, with node 1 installed: owned by
    root while the programs run as user nobody (root writes wherever permissions say no, so
    the test needs another user), or mounted read-only under root. Gives the directory, the
    user id to run as (None: the test's own) and the end of the line that must name it."""
    if os.geteuid() != 0:
        pytest.skip("the test makes another user's directory and mounts: it needs root")
    # Outside the test's own directory, which no other user may enter.
    root = Path(tempfile.mkdtemp(prefix="tanglo-closed-"))
    root.chmod(0o755)
    game = GameDir(root / "game", installed)
    game.path.chmod(0o755)
    game.write_pat()
    game.write_ver()
    game.write_pos("_TANGLO.C01")
    game.write_node(1)
    game.copy_files(seeded_game_data)
    game.write_door_sys()
    for entry in game.path.rglob("*"):
        entry.chmod(0o755 if entry.is_dir() or os.access(entry, os.X_OK) else 0o644)
    mounted = False
    if request.param == "owned by root":
        user = NOBODY
        told = f"{game.path} is not writable by user nobody: chown -R nobody {game.path}"
    else:
        mounted = mounted_read_only(game.path)
        if not mounted:
            shutil.rmtree(root)
            pytest.skip("no read-only mount can be made here")
        user = None
        told = f"{game.path} is not writable by user root: its file system is mounted read-only"
    yield game, user, told
    if mounted:
        subprocess.run(["umount", str(game.path)], check=True)
    shutil.rmtree(root)


def joined_console(visit) -> str:
    """The console's rows run together, so that a line that the 80 columns wrapped reads whole."""
    return "".join(row for row in visit.console_screen())


def files_of(game) -> dict[str, bytes]:
    return {p.name: p.read_bytes() for p in game.path.iterdir() if p.is_file()}


@pytest.mark.parametrize("program, args, name", [
    ("TANGLO", ["_TANGLO.C01"], "TANGLO"),
    ("TANGLO", ["/R"], "TANGLO"),
    ("TANGLOSU.OVL", [], "TANGLOSU"),
])
def test_launcher_and_installer_stop_naming_the_directory_and_the_user(closed_game, start_visit,
                                                                       program, args, name):
    game, user, told = closed_game
    before = files_of(game)
    visit = start_visit(game, program=program, args=args, user=user)
    assert visit.wait(10) == 2, visit.describe()
    line = f"{name}: {told}"
    assert line in joined_console(visit), visit.describe()
    assert line + "\n" in visit.output.decode(errors="replace"), visit.describe()
    assert files_of(game) == before


def test_door_tells_the_caller_of_the_error_and_the_sysop_why(closed_game, start_visit, line):
    game, user, told = closed_game
    visit = start_visit(game, "_TANGLO.C01", line=line, hand_over=False, user=user)
    visit.expect("Fatal Error: 70 in TANGLO - Please notify SYSOP ", 10)
    assert visit.wait(10) == 1, visit.describe()
    assert "chown" not in visit.caller_text() and "mounted" not in visit.caller_text()
    console = joined_console(visit)
    assert "Fatal Error: 70 in TANGLO" in console, visit.describe()
    assert f"TANGLO: {told}" in console, visit.describe()
    assert f"TANGLO: {told}\n" in visit.output.decode(errors="replace"), visit.describe()


@pytest.mark.parametrize("closed_game", ["owned by root"], indirect=True)
def test_game_file_left_to_root_is_named_to_the_sysop(closed_game, start_visit):
    """The directory given to the BBS's user, but not the files in it (chown without -R)."""
    game, user, _ = closed_game
    os.chown(game.path, user, user)
    visit = start_visit(game, "_TANGLO.C01", line="pty", hand_over=False, user=user)
    visit.expect("Fatal Error: 70 in TANGLO - Please notify SYSOP ", 10)
    assert visit.wait(10) == 1, visit.describe()
    player_file = game.host("_TANGLO.PLA")
    assert (f"TANGLO: {player_file} is not writable by user nobody: chown -R nobody {game.path}"
            in joined_console(visit)), visit.describe()


@pytest.mark.parametrize("link", ["symbolic", "hard"])
def test_player_file_linked_out_of_the_game_directory_is_never_written(seeded_game_dir,
                                                                       start_visit, line,
                                                                       tmp_path, link):
    game = seeded_game_dir
    outside = tmp_path / "elsewhere.dat"
    shutil.move(game.host("_TANGLO.PLA"), outside)
    before = outside.read_bytes()
    if link == "symbolic":
        game.host("_TANGLO.PLA").symlink_to(outside)
    else:
        os.link(outside, game.host("_TANGLO.PLA"))
    game.write_door_sys(name="NEW CALLER")
    visit = start_visit(game, "_TANGLO.C01", line=line, speed=10)
    visit.expect("Fatal Error: 75 in TANGLO - Please notify SYSOP ", 10)
    assert visit.wait(10) == 1
    assert outside.read_bytes() == before
    assert game.host("_TANGLO.PLA").is_symlink() == (link == "symbolic")
    assert game.lock() is None


def test_a_log_hard_linked_out_of_the_game_directory_gets_no_line(seeded_game_dir, start_visit,
                                                                  tmp_path):
    game = seeded_game_dir
    outside = tmp_path / "profile"
    outside.write_bytes(b"kept\n")
    os.link(outside, game.host("TANGLO.LOG"))
    game.write_door_sys()
    visit = start_visit(game, "_TANGLO.C01", line="telnet")
    wait_main_menu(visit)
    visit.send("Q")
    assert visit.wait(20) == 0, visit.describe()
    assert outside.read_bytes() == b"kept\n"


def test_game_directory_reached_through_a_link_plays(seeded_game_dir, start_visit, tmp_path):
    """A sysop who wants the game elsewhere links the directory itself: that still plays."""
    game = seeded_game_dir
    linked = GameDir(tmp_path / "linked")
    linked.path.rmdir()
    linked.path.symlink_to(game.path)
    game.write_door_sys()
    visit = start_visit(linked, "_TANGLO.C01", line="pty", speed=10)
    wait_main_menu(visit)
    visit.send("Q")
    assert visit.wait(10) == 0
    assert game.lock() is None


@pytest.mark.parametrize("closed_game", ["owned by root"], indirect=True)
def test_the_report_on_a_console_that_is_standard_error_too_reads_whole(closed_game,
                                                                        start_visit):
    """The sysop starts the door by hand: standard error is the console's terminal, which the
    report's copy reaches once the terminal is given back, wrapped as any line is."""
    game, user, told = closed_game
    visit = start_visit(game, "_TANGLO.C01", line="telnet", hand_over=False, user=user,
                        console="stdio")
    visit.expect("Fatal Error: 70 in TANGLO - Please notify SYSOP ", 10)
    assert visit.wait(10) == 1, visit.describe()
    # The screen's line and standard error's, each whole.
    shown = visit.wait_console(lambda rows: "".join(rows).count(f"TANGLO: {told}") == 2 or None,
                               10, "the report twice", after_exit=True)
    assert shown
