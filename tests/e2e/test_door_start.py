"""The start of a door program: the local sysop's visit up to the main menu, the status bar, and
the hand-over files without which the game program cannot start."""

import pytest

from tanglo_harness import VERSION, ONE_LINE, Cell, GameDir, door_sys_lines, wait_main_menu


def screen_file_cells(raw: bytes, version: str = VERSION) -> list[list[Cell]]:
    """How the local screen shows a colour-coded screen file: per line, the cells written, each
    with the local colours of the code in force ("@" + five characters + "@"; positions 2 and
    3 are the local fore- and background as character code minus 169; "^^^^^" keeps the
    colour). The first "V####" of a line shows the version."""
    rows = []
    colour = None
    for line in raw.decode("cp437").split("\r\n")[:-1]:
        at = line.find("V####")
        if at >= 0:
            shown = version[:5]
            line = line[:at] + shown + line[at + len(shown):]
        cells = []
        i = 0
        while i < len(line):
            if line[i] == "@" and i + 6 < len(line) and line[i + 6] == "@":
                code = line[i + 1:i + 6]
                if code != "^^^^^":
                    raw_code = code.encode("cp437")
                    colour = (raw_code[1] - 169, raw_code[2] - 169)
                if i + 7 < len(line):
                    cells.append(Cell(line[i + 7], *colour))
                i += 8
            else:
                cells.append(Cell(line[i], *(colour or (7, 0))))
                i += 1
        rows.append(cells)
    return rows


def test_local_sysop_sees_title_screen_in_its_colours(seeded_game_dir, start_visit):
    visit = start_visit(seeded_game_dir, "/L")
    wait_main_menu(visit)
    expected = screen_file_cells(seeded_game_dir.read("TANGLO.TGR"))
    assert any(c.char in "═║╔╗╚╝" for row in expected for c in row), "title has no box"
    for row, cells in enumerate(expected, 1):
        shown = [visit.console_cell(row, column) for column in range(1, len(cells) + 1)]
        assert shown == cells, f"title row {row}"


def test_local_sysop_status_bar(seeded_game_dir, start_visit):
    visit = start_visit(seeded_game_dir, "/L")
    wait_main_menu(visit)
    bar = visit.console_text(24)
    assert bar.startswith(" SYSOP ")
    centre = f"TANGLO {VERSION}"
    assert bar[(79 - len(centre)) // 2 - 1:].startswith(centre)
    assert bar[56:61] == "Local"
    # 9999 seconds of a local visit are capped to 9600: just under 160 minutes.
    assert bar[65:79] == " 159  Minutes "
    assert visit.console_text(25).startswith(" [F10]=Force Off")
    assert visit.console_text(25)[59:].startswith("Time: [F7]=↑  [F8]=↓ ")
    assert {visit.console_cell(24, c).back for c in range(1, 81)} == {1}
    assert visit.console_cell(24, 2) == Cell("S", 15, 1)
    assert visit.console_cell(25, 60).fore == 15


def test_sysop_quits_locally(seeded_game_dir, start_visit):
    visit = start_visit(seeded_game_dir, "/L")
    wait_main_menu(visit)
    assert seeded_game_dir.lock() == ["SYSOP", ""]
    visit.press_local("q")
    assert visit.wait(10) == 0
    assert seeded_game_dir.lock() is None


def test_node_visit_through_the_launcher(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, program="TANGLO", args=["_TANGLO.C1"], line=line)
    wait_main_menu(visit)
    assert seeded_game_dir.read_lines("_TANGLO.VER") == [VERSION]
    assert seeded_game_dir.read_lines("_TANGLO.POS") == ["0", "_TANGLO.C01"]
    assert seeded_game_dir.lock() == ["JOHN DOE", "1"]
    visit.send("Q")
    visit.expect_shown("Closing Door and Returning you to ")
    assert visit.wait(10) == 0


@pytest.mark.parametrize("missing", ["_TANGLO.PAT", "_TANGLO.VER", "_TANGLO.POS"])
def test_missing_hand_over_file_is_named(game_dir, start_visit, missing):
    game_dir.write_ver()
    game_dir.write_pos("/L")
    game_dir.remove(missing)
    # Started without arguments, the game program reads how it was started from _TANGLO.POS.
    visit = start_visit(game_dir, program="TANGLO-M.OVL", args=[])
    status = visit.wait(10)
    assert status != 0
    shown = "\n".join(visit.console_screen()) + visit.output.decode(errors="replace")
    assert missing in shown
    assert game_dir.lock() is None
    assert not game_dir.exists("_TANGLO.LV1")


def test_local_play_under_a_chosen_name(seeded_game_dir, start_visit):
    visit = start_visit(seeded_game_dir, "*JANE PLAYER")
    row = wait_main_menu(visit)
    # No sysop entry: in this mode the door has no sysop name to match.
    assert visit.console_text(row).rstrip() == " " * 10 + ">"
    assert visit.console_text(24).startswith(" JANE PLAYER ")
    assert seeded_game_dir.lock() == ["JANE PLAYER", ""]


def test_drop_file_without_port_plays_locally_with_the_node_values(seeded_game_dir,
                                                                  start_visit):
    seeded_game_dir.write_door_sys(port="COM0:", seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=None)
    wait_main_menu(visit)
    bar = visit.console_text(24)
    assert bar.startswith(" JOHN DOE ")
    assert bar[56:61] == "Local"
    assert bar[65:77] == " 59  Minutes"
    assert seeded_game_dir.lock() == ["JOHN DOE", "1"]
    visit.press_local("Q")
    assert visit.wait(10) == 0
    assert seeded_game_dir.lock() is None


@pytest.mark.parametrize("line_end, count", [("\r\n", 52), ("\n", 52), ("\r\n", 21)],
                         ids=["CR LF", "LF alone", "21 lines"])
def test_drop_file_as_bbs_software_writes_it(seeded_game_dir, start_visit, line_end,
                                             count):
    lines = door_sys_lines(name="mary smith", seconds="2599", minutes="43")[:count]
    seeded_game_dir.write(GameDir.drop_path(1), "".join(text + line_end for text in lines))
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=ONE_LINE)
    wait_main_menu(visit)
    bar = visit.console_text(24)
    assert bar.startswith(" MARY SMITH ")
    assert bar[65:77] == " 43  Minutes"


@pytest.mark.parametrize("sysop_last, caller, is_sysop", [
    ("SYSOP", "JANE SYSOP", True),
    ("SYSOP", "JOHN DOE", False),
    (None, "JANE", True),  # no last name: the sysop goes by the first name alone
])
def test_node_sysop_sees_the_maintenance_entry(seeded_game_dir, start_visit, sysop_last,
                                               caller, is_sysop):
    seeded_game_dir.write_node(1, sysop_first="JANE", sysop_last=sysop_last)
    seeded_game_dir.write_door_sys(name=caller)
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=ONE_LINE)
    row = wait_main_menu(visit)
    assert ("[S] Sysop Maint" in visit.console_text(row)) == is_sysop
