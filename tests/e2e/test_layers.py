"""The one-way rule of the source folders: scripts/check-layers passes on the tree and refuses an
include planted against the layers in a copy of it; scripts/include-circles finds no circle
among the modules of any folder, and finds one planted in a copy."""
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-layers"
FOLDERS = ("platform", "door", "gamedata", "game", "maintenance", "installer", "launcher")


def check(root: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)


def test_the_tree_keeps_the_layers():
    result = check(ROOT)
    assert result.returncode == 0, result.stderr


@pytest.mark.parametrize("planted_in, include", [
    ("platform/Clock.h", "door/DoorRun.h"),
    ("platform/RunTimeText.cpp", "platform/real/Terminals.h"),
    ("door/CallerOutput.cpp", "gamedata/PlayerFile.h"),
    ("door/Pauses.h", "installer/InstallerRun.h"),
    ("gamedata/PlayerFile.cpp", "game/TopTen.h"),
    ("game/TopTen.cpp", "maintenance/WordEditor.h"),
    ("door/GameLock.cpp", "door/DoorRun.h"),
    ("door/CallerInput.cpp", "door/Dialogue.h"),
    ("door/terminal/StatusLine.h", "door/DoorExits.h"),
    ("door/terminal/VisitState.h", "door/DoorRun.h"),
    ("installer/NodeConfig.cpp", "installer/InstallerRun.h"),
    ("installer/InstallerRun.cpp", "door/DoorRun.h"),
    ("installer/NodeConfig.cpp", "launcher/DropFiles.h"),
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


@pytest.mark.parametrize("folder", FOLDERS)
def test_no_folder_has_an_include_circle(folder):
    result = subprocess.run([sys.executable, str(CIRCLES), str(ROOT / folder)], capture_output=True,
                            text=True)
    assert result.returncode == 0, result.stdout


@pytest.mark.parametrize("planted_in, include", [
    ("door/CallerOutput.cpp", "door/DoorExits.h"),
    ("gamedata/Scrambler.h", "gamedata/GameWork.h"),
])
def test_a_planted_circle_is_found(tmp_path, planted_in, include):
    folder = planted_in.split("/")[0]
    shutil.copytree(ROOT / folder, tmp_path / folder)
    planted = tmp_path / planted_in
    planted.write_text(f'#include "{include}"\n' + planted.read_text())
    result = subprocess.run([sys.executable, str(CIRCLES), str(tmp_path / folder)],
                            capture_output=True, text=True)
    assert result.returncode == 1
    assert "circle:" in result.stdout
