"""The one-way rule of the source folders: scripts/check-layers passes on the tree and refuses an
include planted against the layers in a copy of it; the build refuses a call upward that a copy
declares by hand, without an include; scripts/include-circles finds no circle among the modules
of any folder, and finds one planted in a copy."""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-layers"
FOLDERS = ("platform", "door", "gamedata", "game", "maintenance", "installer", "launcher")
# Every folder that is a library of its own, subfolders too.
LAYERS = ("platform", "platform/real", "platform/fake", "platform/crossing", "door/terminal", "door",
          "gamedata", "game", "maintenance", "installer", "launcher")


def check(root: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def test_the_tree_keeps_the_layers():
    result = check(ROOT)
    assert result.returncode == 0, result.stderr


@pytest.mark.parametrize("planted_in, include", [
    ("platform/Clock.h", "door/DoorRun.h"),
    ("platform/RunTimeText.cpp", "platform/real/Terminals.h"),
    ("platform/Clock.h", "platform/crossing/GameLock.h"),
    ("platform/real/Clock.cpp", "platform/fake/FakePlatform.h"),
    ("door/terminal/CallerOutput.cpp", "gamedata/PlayerFile.h"),
    ("door/Pauses.h", "installer/InstallerRun.h"),
    ("gamedata/PlayerFile.cpp", "game/TopTen.h"),
    ("game/TopTen.cpp", "maintenance/WordEditor.h"),
    ("platform/crossing/GameLock.cpp", "door/DoorRun.h"),
    ("platform/crossing/NodeConfig.cpp", "door/terminal/VisitState.h"),
    ("door/terminal/CallerInput.cpp", "door/Dialogue.h"),
    ("door/terminal/StatusBar.h", "door/DoorExits.h"),
    ("door/terminal/VisitState.h", "door/DoorRun.h"),
    ("door/terminal/CallerTerminal.cpp", "platform/crossing/CrossingFiles.h"),
    ("platform/crossing/NodeConfig.cpp", "installer/InstallerRun.h"),
    ("installer/InstallerRun.cpp", "door/DoorRun.h"),
    ("installer/InstallerRun.cpp", "door/terminal/CallerOutput.h"),
    ("platform/crossing/NodeConfig.cpp", "launcher/DropFiles.h"),
    ("launcher/DropFiles.cpp", "door/DoorRun.h"),
])
def test_an_upward_include_is_refused(tmp_path, planted_in, include):
    for folder in FOLDERS:
        shutil.copytree(ROOT / folder, tmp_path / folder)
    planted = tmp_path / planted_in
    planted.write_text(f'#include "{include}"\n' + planted.read_text())
    result = check(tmp_path)
    assert result.returncode == 1
    assert f"{planted_in}:1: includes {include}" in result.stderr


CIRCLES = ROOT / "scripts" / "include-circles"


# A call from the terminal layer into the control layer above it, declared by hand so that no
# include shows it.
PLANTED_CALL = """
struct DoorRun;
void LeaveDoor(DoorRun& run);
void PlantedUpwardCall(DoorRun& run)
{
    LeaveDoor(run);
}
"""


def test_an_upward_call_declared_without_an_include_does_not_link(tmp_path):
    source = tmp_path / "source"
    source.mkdir()
    for part in FOLDERS + ("cmake", "data"):
        shutil.copytree(ROOT / part, source / part)
    shutil.copy(ROOT / "CMakeLists.txt", source)
    build = tmp_path / "build"
    configured = subprocess.run(
        ["cmake", "-S", str(source), "-B", str(build), "-DTANGLO_TESTS=OFF", "-DTANGLO_STATIC=OFF",
         "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O0"],
        capture_output=True, text=True, timeout=600)
    assert configured.returncode == 0, configured.stderr

    def BuildTerminalLayer():
        return subprocess.run(["cmake", "--build", str(build), "--target", "layer_door_terminal",
                               "-j", str(min(4, os.cpu_count() or 1))],
                              capture_output=True, text=True, timeout=1200)

    built = BuildTerminalLayer()
    assert built.returncode == 0, built.stdout + built.stderr
    planted = source / "door/terminal/CallerOutput.cpp"
    planted.write_text(planted.read_text() + PLANTED_CALL)
    built = BuildTerminalLayer()
    assert built.returncode != 0
    assert "LeaveDoor" in built.stdout + built.stderr


@pytest.mark.parametrize("folder", LAYERS)
def test_no_folder_has_an_include_circle(folder):
    result = subprocess.run([sys.executable, str(CIRCLES), str(ROOT / folder)], capture_output=True,
                            text=True)
    assert result.returncode == 0, result.stdout


@pytest.mark.parametrize("planted_in, include", [
    ("door/terminal/CallerOutput.cpp", "door/terminal/CallerTerminal.h"),
    ("door/DoorRun.h", "door/DoorExits.h"),
    ("gamedata/Scrambler.h", "gamedata/GameWork.h"),
])
def test_a_planted_circle_is_found(tmp_path, planted_in, include):
    folder = planted_in.rsplit("/", 1)[0]
    shutil.copytree(ROOT / folder, tmp_path / folder)
    planted = tmp_path / planted_in
    planted.write_text(f'#include "{include}"\n' + planted.read_text())
    result = subprocess.run([sys.executable, str(CIRCLES), str(tmp_path / folder)],
                            capture_output=True, text=True)
    assert result.returncode == 1
    assert "circle:" in result.stdout
