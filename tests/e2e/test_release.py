"""The release archives: made by one command, one per machine, unpacked by the sysop into an
empty directory, which is then the game directory. There the installer sets up a node and the
first caller's visit makes a new game, plays a level, guesses, goes into maintenance and back and
quits. The archives of another machine run under qemu-user, which the kernel starts for their
programs through binfmt_misc (the launcher starts the game with execv). The programs run on the
real clock: static programs load no libfaketime."""

import fcntl
import os
import platform
import shutil
import subprocess
import tarfile
from pathlib import Path

import pytest

from game_steps import BOARD_PROMPT, MENU_PROMPT, back_to_menu, guess_word, shown
from tanglo_harness import (DATA_FILES, GAME_DATA_FILES, PROGRAMS, VERSION, GameDir,
                            Visit, linked_statically, run_program, wait_main_menu)

ROOT = Path(__file__).resolve().parents[2]
# A build whose programs are static (scripts/test names its Clang build); without it, the
# x86-64 build of the release archives.
RELEASE_BUILD_DIR = os.environ.get("TANGLO_RELEASE_BUILD_DIR")
# The archives of `scripts/release` and their SHA256SUMS (scripts/test makes them); without it
# the tests make them once for the run, in ROOT/build-release-<machine>.
RELEASE_DIR = os.environ.get("TANGLO_RELEASE_DIR")
MACHINES = ("x86_64", "aarch64", "armhf")
QEMU = {"x86_64": "x86_64", "aarch64": "aarch64", "armhf": "arm"}
TOP = f"tanglo-{VERSION[1:]}"
MAINTENANCE_PROMPT = shown("Enter Command: ")


def archive_names(top: str) -> set[str]:
    """The members of an archive: the programs, the data files, the README and docs/."""
    expected = {top} | {f"{top}/{name}" for name in PROGRAMS + DATA_FILES + ("README.md",)}
    docs = {f"{top}/docs/{path.relative_to(ROOT / 'docs')}"
            for path in (ROOT / "docs").rglob("*")} if (ROOT / "docs").is_dir() else set()
    return expected | docs | ({f"{top}/docs"} if docs else set())


def test_release_archive_unpacked_into_an_empty_directory_plays_a_visit(release_dir, tmp_path):
    build = Path(RELEASE_BUILD_DIR) if RELEASE_BUILD_DIR else ROOT / "build-release-x86_64"
    made = subprocess.run([str(ROOT / "scripts" / "release"), "--build-dir", str(build),
                           "--out", str(tmp_path / "out")],
                          capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    archive = Path(made.stdout.splitlines()[-1])
    assert archive.name == f"{TOP}-linux-x86_64.tar.gz"
    game, _ = unpack(archive, tmp_path / "srv")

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


# -- every machine's archive ------------------------------------------------------------------

@pytest.fixture(scope="session")
def release_dir(tmp_path_factory) -> Path:
    """The directory that holds the three archives and SHA256SUMS."""
    if RELEASE_DIR:
        return Path(RELEASE_DIR)
    # The test processes of one run share the archives: one makes them, in the build
    # directories that every process would use, while the others wait for them.
    shared = tmp_path_factory.getbasetemp()
    if os.environ.get("PYTEST_XDIST_WORKER"):
        shared = shared.parent
    out = shared / "release"
    with open(shared / "release.lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not (out / "SHA256SUMS").exists():
            made = subprocess.run([str(ROOT / "scripts" / "release"), "--arch", "all", "--out",
                                   str(out)], capture_output=True, text=True)
            assert made.returncode == 0, made.stderr
    return out


def why_foreign_programs_cannot_run(machine: str) -> str | None:
    """None when the machine's programs run here: natively, or under qemu-user that
    binfmt_misc starts for them, registered here when it is not yet; else the reason."""
    if machine == platform.machine():
        return None
    qemu = f"qemu-{QEMU[machine]}"
    if shutil.which(f"{qemu}-static") is None:
        return f"{qemu}-static is not installed (Debian package qemu-user-static)"
    misc = Path("/proc/sys/fs/binfmt_misc")
    if not (misc / "status").exists():
        subprocess.run(["mount", "-t", "binfmt_misc", "binfmt_misc", str(misc)],
                       capture_output=True)
    if not (misc / "status").exists():
        return "binfmt_misc is not mounted and cannot be mounted here"
    entry = misc / qemu
    if not entry.exists() and shutil.which("update-binfmts"):
        subprocess.run(["update-binfmts", "--enable", qemu], capture_output=True)
    known = Path("/usr/share/binfmts") / qemu
    if not entry.exists() and known.exists():
        # By hand, from the format that the qemu-user-static package names.
        fields = dict(line.split(" ", 1) for line in known.read_text().splitlines() if " " in line)
        flags = "F" + ("P" if fields.get("preserve") == "yes" else "")
        try:
            (misc / "register").write_text(
                f":{qemu}:M:{fields.get('offset', '0')}:{fields['magic']}:{fields['mask']}:"
                f"{shutil.which(qemu + '-static')}:{flags}")
        except OSError:
            pass
    if not entry.exists() or not entry.read_text().startswith("enabled"):
        return f"binfmt_misc has no {qemu} entry and none can be registered here"
    return None


def unpack(archive: Path, into: Path) -> tuple[GameDir, list[tarfile.TarInfo]]:
    """The archive's members, and the archive unpacked into the empty directory `into`: the
    game directory, whose programs are executable and static."""
    with tarfile.open(archive) as packed:
        members = packed.getmembers()
    assert {member.name for member in members} == archive_names(TOP)
    into.mkdir()
    subprocess.run(["tar", "-xzf", str(archive), "-C", str(into)], check=True)
    game = GameDir(into / TOP)
    for program in PROGRAMS:
        assert os.access(game.path / program, os.X_OK), program
        assert linked_statically(game.path / program), f"{program} loads shared libraries"
    assert game.read("TANGLO.HLP") == (ROOT / "data" / "TANGLO.HLP").read_bytes()
    return game, members


def unpacked(release_dir: Path, machine: str, into: Path) -> GameDir:
    archive = release_dir / f"{TOP}-linux-{machine}.tar.gz"
    assert archive.exists(), f"{archive} was not made"
    game, members = unpack(archive, into)
    assert all(member.uid == 0 and member.gid == 0 for member in members)
    for program in PROGRAMS:
        described = subprocess.run(["readelf", "-h", str(game.path / program)],
                                   capture_output=True, text=True, check=True).stdout
        assert {"x86_64": "X86-64", "aarch64": "AArch64", "armhf": "ARM"}[machine] in described
        assert "debug_info" not in subprocess.run(
            ["readelf", "-S", "-W", str(game.path / program)], capture_output=True, text=True,
            check=True).stdout, f"{program} is not stripped"
    return game


def answer(visit, prompt, keys, timeout=60):
    visit.expect_console(prompt, timeout)
    visit.press_local(keys)


def install_node(game: GameDir) -> None:
    """The installer run of a new sysop: one node on a BBS that writes DOOR.SYS."""
    with Visit(game, program="TANGLO", args=["/I"]) as visit:
        answer(visit, "Thank You for Choosing BRINCO On-Line Doors!", "I")
        answer(visit, "Multi-Line Installation? [Y/N]: ", "n")
        answer(visit, "Enter Host BBS Software [?=Help, Q=Quit]: ", "1\r")
        answer(visit, "nternal I/O or [", "i")
        answer(visit, "Enter the Name of your BBS", "release bbs\r")
        answer(visit, "Enter SysOp's FIRST Name as", "jane\r")
        answer(visit, "Enter SysOp's LAST Name as", "sysop\r")
        answer(visit, "for TANGLO will be located.", "g:\\\r")
        answer(visit, "DOOR.SYS is located for Node # 1", "g:\\node1\r")
        answer(visit, "your BBS Node # 1 operates at.", "2400\r")
        answer(visit, "Enter 1-9 to Edit, S=Save, A=Abort: ", "s")
        answer(visit, "A Linux BBS runs its twin SAMPLE1.SH.", "\r")
        visit.expect_console("TANGLO _TANGLO.C01", 60)
        visit.press_local("\r")
        assert visit.wait(60) == 0, visit.describe()
    for name in ("_TANGLO.C01", "_TANGLO.PAT", "SAMPLE1.SH"):
        assert game.exists(name), name


@pytest.mark.parametrize("machine", MACHINES)
def test_each_machines_archive_installs_and_plays_a_first_visit(release_dir, tmp_path, machine):
    why = why_foreign_programs_cannot_run(machine)
    if why is not None:
        pytest.skip(f"{machine} programs cannot run here: {why}")
    game = unpacked(release_dir, machine, tmp_path / "srv")
    version = run_program(game, ["TANGLO", "/V"], {"PATH": "/usr/bin:/bin",
                                                   "TANGLO_CONSOLE": "none"})
    assert version.stdout == f"Tanglo {VERSION}\n".encode()
    install_node(game)

    # The BBS sysop's first visit: the new game, a level and a wrong guess, maintenance and back.
    game.write_door_sys(name="JANE SYSOP")
    with Visit(game, program="TANGLO", args=["_TANGLO.C01"], line="pty") as visit:
        wait_main_menu(visit, 120)
        visit.send("1")
        visit.expect(BOARD_PROMPT, 60)
        assert not guess_word(visit, 1, "QQQQQ")
        back_to_menu(visit)
        assert game.lock() == ["JANE SYSOP", "1"]
        visit.send("S")
        visit.expect(MAINTENANCE_PROMPT, 60)
        visit.send("Q")
        visit.expect(MENU_PROMPT, 60)
        visit.send("Q")
        visit.expect_shown("Closing Door and Returning you to RELEASE BBS", 60)
        assert visit.wait(60) == 0, visit.describe()
    assert all(game.exists(name) for name in GAME_DATA_FILES)
    assert game.lock() is None


def test_archives_are_listed_in_sha256sums_and_packed_again_byte_for_byte(release_dir, tmp_path):
    sums = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=release_dir,
                          capture_output=True, text=True)
    assert sums.returncode == 0, sums.stdout + sums.stderr
    listed = {line.split()[1] for line in (release_dir / "SHA256SUMS").read_text().splitlines()}
    assert {f"{TOP}-linux-{machine}.tar.gz" for machine in MACHINES} <= listed
    # The same build packed again gives the same bytes: nothing of the moment or the packer's
    # user goes into an archive.
    for machine in MACHINES:
        build = ROOT / f"build-release-{machine}"
        assert (build / "programs" / "TANGLO").exists(), f"the release command made no {build}"
        again = subprocess.run([str(ROOT / "scripts" / "release"), "--build-dir", str(build),
                                "--out", str(tmp_path / machine)], capture_output=True, text=True)
        assert again.returncode == 0, again.stderr
        assert Path(again.stdout.splitlines()[-1]).read_bytes() == \
            (release_dir / f"{TOP}-linux-{machine}.tar.gz").read_bytes(), machine
