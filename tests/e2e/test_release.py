"""The release archive: made by one command from a static build, unpacked by the sysop into an
empty directory, which is then the game directory, where the first caller's visit makes a new
game and plays. The programs run on the real clock: static programs load no libfaketime."""

import os
import subprocess
import tarfile
from pathlib import Path

from game_steps import BOARD_PROMPT, MENU_PROMPT
from tanglo_harness import (BUILD_DIR, DATA_FILES, GAME_DATA_FILES, PROGRAMS, VERSION, GameDir,
                            Visit, linked_statically, wait_main_menu)

ROOT = Path(__file__).resolve().parents[2]
# A build whose programs are static (scripts/test names its Clang build).
RELEASE_BUILD_DIR = Path(os.environ.get("TANGLO_RELEASE_BUILD_DIR", BUILD_DIR))


def test_release_archive_unpacked_into_an_empty_directory_plays_a_visit(tmp_path):
    made = subprocess.run([str(ROOT / "scripts" / "release"), "--build-dir",
                           str(RELEASE_BUILD_DIR), "--out", str(tmp_path / "out")],
                          capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    archive = Path(made.stdout.splitlines()[-1])
    top = f"tanglo-{VERSION[1:]}"
    assert archive.name == f"{top}-linux-x86_64.tar.gz"
    with tarfile.open(archive) as packed:
        names = {member.name for member in packed.getmembers()}
    expected = {top} | {f"{top}/{name}" for name in PROGRAMS + DATA_FILES + ("README.md",)}
    docs = {f"{top}/docs/{path.relative_to(ROOT / 'docs')}"
            for path in (ROOT / "docs").rglob("*")} if (ROOT / "docs").is_dir() else set()
    assert names == expected | docs | ({f"{top}/docs"} if docs else set())

    srv = tmp_path / "srv"
    srv.mkdir()
    subprocess.run(["tar", "-xzf", str(archive), "-C", str(srv)], check=True)
    game = GameDir(srv / top)
    for program in PROGRAMS:
        assert os.access(game.path / program, os.X_OK), program
        assert linked_statically(game.path / program), f"{program} loads shared libraries"
    assert game.read("TANGLO.HLP") == (ROOT / "data" / "TANGLO.HLP").read_bytes()

    game.write_pat()
    game.write_node(1)
    game.write_door_sys(name="JOHN DOE")
    with Visit(game, program="TANGLO", args=["_TANGLO.C01"], line="pty") as visit:
        wait_main_menu(visit, 60)
        visit.send("1")
        visit.expect(BOARD_PROMPT, 10)
        visit.send("Q\r")
        visit.expect(MENU_PROMPT, 10)
        visit.send("Q")
        visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS", 10)
        assert visit.wait(20) == 0
    assert all(game.exists(name) for name in GAME_DATA_FILES)
    assert game.lock() is None
