"""The game's files on the disk: the game data that a visit saves is forced to the disk, the
files that serve one visit are not, and the temporaries that killed programs left are cleared
by the next start without touching one that is still being written."""

import fcntl
import os
import re
import shutil
import time

import pytest

from game_steps import write_players
from tanglo_harness import wait_main_menu

STRACE = shutil.which("strace")
ONE_VISIT_FILES = {"_TANGLO.VER", "_TANGLO.POS", "_TANGLO.TMP", "_TANGLO.XYZ"}

# What strace -y writes for the calls traced: pid, call, then descriptors with their paths.
FORCE_CALL = re.compile(r"^\d+ +f(?:data)?sync\(\d+<(?P<path>[^>]*)>\)")
RENAME_CALL = re.compile(r'^\d+ +(?:rename|link)\("(?P<old>[^"]*)", "(?P<new>[^"]*)"\) = 0')
LINE_WRITE = re.compile(r"^\d+ +write\(\d+<(?P<path>[^>]*)>,")


def traced_launcher(game, log):
    """A script in the game directory that runs the launcher (and every program it starts)
    under strace, logging the calls that force a file, rename one or write."""
    game.write("STRACE.SH", "#!/bin/sh\n"
               f"exec {STRACE} -f -qq -y -s 0 -o {log} "
               "-e trace=fsync,fdatasync,rename,link,write ./TANGLO \"$@\"\n")
    (game.path / "STRACE.SH").chmod(0o755)


def forced_files(lines):
    """The names of the files forced to the disk, each temporary under the name that it was
    renamed or linked to; a directory under its own path."""
    forced = []
    for number, line in enumerate(lines):
        match = FORCE_CALL.match(line)
        if not match:
            continue
        path = match.group("path")
        for later in lines[number + 1:]:
            renamed = RENAME_CALL.match(later)
            if renamed and renamed.group("old") == path:
                path = renamed.group("new")
                break
        forced.append(path)
    return forced


@pytest.mark.skipif(STRACE is None, reason="strace is not installed")
def test_game_data_is_forced_to_the_disk_and_one_visit_files_are_not(seeded_game_dir,
                                                                     start_visit):
    game = seeded_game_dir
    # The node's sysop, who has played before: the start writes no record of a new caller. The
    # last save was in an earlier month: the hand-over's save resets the month's scores, which
    # writes the player file and the date file (a save that changes nothing writes neither).
    write_players(game, [("NO TOP SCORE", 0), ("JANE SYSOP", 5)])
    game.write("_TANGLO.DAT", ["01-01-2000", ""])
    game.write_door_sys(name="JANE SYSOP")
    log = game.path / "strace.log"
    traced_launcher(game, log)

    def sysop_visit():
        log.unlink(missing_ok=True)
        visit = start_visit(game, program="STRACE.SH", args=["_TANGLO.C01"], line="pty",
                            console="none")
        visit.expect("> ", 30)
        visit.send("S")
        visit.expect_shown("Enter Command: ", 30)
        visit.send("q")
        visit.expect("> ", 30)
        visit.send("Q")
        assert visit.wait(30) == 0
        return visit.env["TANGLO_COM1"], log.read_text().splitlines()

    line, lines = sysop_visit()
    first_line_write = next(n for n, text in enumerate(lines)
                            if (m := LINE_WRITE.match(text)) and m.group("path") == line)
    assert forced_files(lines[:first_line_write]) == [], \
        "the way to the first screen waits for the disk"
    forced = forced_files(lines)
    names = {os.path.basename(path) for path in forced}
    # The hand-over saves the player file and the date file, the date file with the directory
    # that names it.
    assert {"_TANGLO.PLA", "_TANGLO.DAT"} <= names, forced
    assert str(game.path) in forced, forced
    assert not names & ONE_VISIT_FILES, forced
    assert not [name for name in names if name.startswith(".tanglo-")], forced
    # The same trip again in the same month: nothing has changed, and nothing waits for the disk.
    _, lines = sysop_visit()
    assert forced_files(lines) == []


def test_start_removes_the_temporaries_that_killed_programs_left(seeded_game_dir,
                                                                 start_visit):
    game = seeded_game_dir
    an_hour_ago = time.time() - 3600
    for name in (".tanglo-Left01", ".tanglo-Held01"):
        game.write(name, "half a level file")
        os.utime(game.host(name), (an_hour_ago, an_hour_ago))
    # Written this moment by a program on another machine, whose lock may not reach here.
    game.write(".tanglo-Fresh1", "a level file being written")
    # Still being written by a running program, which holds its lock.
    with open(game.host(".tanglo-Held01"), "r+b") as writer:
        fcntl.lockf(writer, fcntl.LOCK_EX | fcntl.LOCK_NB)
        game.write_door_sys(name="JOHN DOE")
        visit = start_visit(game, program="TANGLO", args=["_TANGLO.C01"], line="pty")
        wait_main_menu(visit)
        assert not game.exists(".tanglo-Left01")
        assert game.exists(".tanglo-Held01") and game.exists(".tanglo-Fresh1")
        visit.send("Q")
        assert visit.wait(20) == 0
    assert sorted(p.name for p in game.path.glob(".tanglo-*")) == [".tanglo-Fresh1",
                                                                   ".tanglo-Held01"]
