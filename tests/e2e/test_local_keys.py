"""The sysop's keys under load: none is lost while the caller's output goes on, nor across the
hand-overs to maintenance and back (type-ahead on the local keyboard, as the PC's keyboard
buffer keeps it across a program's start); F7, F8 and F10 in each form a sysop's terminal sends
them, and never from the caller."""

import re

import pytest

from tanglo_harness import ONE_LINE, wait_main_menu

ROUNDS = 25


def test_the_sysops_enter_at_the_examine_pause_is_never_lost(seeded_game_dir, start_visit):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    wait_main_menu(visit)
    visit.send("1")
    visit.expect("=Quit", 10)
    for round in range(ROUNDS):
        visit.send(f"{round % 15 + 1}\r")
        visit.expect(r"(S/E) -> ", 10)
        visit.send("E")
        visit.expect("Press [", 10)
        # The caller's screen goes on while the sysop presses Enter.
        visit.press_local(b"\r")
        visit.expect("=Quit", 10)
    visit.send("Q\r")
    wait_main_menu(visit)
    visit.send("Q")
    assert visit.wait(10) == 0


def test_local_type_ahead_goes_over_every_hand_over(seeded_game_dir, start_visit):
    # The caller is the node's sysop (JANE SYSOP), who may go to maintenance.
    seeded_game_dir.write_door_sys(name="JANE SYSOP")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    wait_main_menu(visit)
    # Into maintenance and back five times, typed at once, and out.
    visit.press_local(b"SQ" * 5 + b"Q")
    assert visit.wait(60) == 0
    lines = seeded_game_dir.read("TANGLO.LOG").decode().splitlines()
    assert sum("hand-over to" in line for line in lines) == 10, lines
    assert lines[-1].endswith("end JANE SYSOP: quit")


# F7, F8 and F10 as the sysop's terminal may send them: the xterm and Linux console forms, the
# VT100+ keypad forms (PuTTY), and Alt with 7, 8 or 0 for a keyboard without function keys.
SYSOP_KEY_FORMS = {
    "xterm": (b"\x1b[18~", b"\x1b[19~", b"\x1b[21~"),
    "VT100+": (b"\x1bOV", b"\x1bOW", b"\x1bOY"),
    "Alt and a digit": (b"\x1b7", b"\x1b8", b"\x1b0"),
}


def minutes_on_bar(visit):
    found = re.search(r"(-?\d+)  Minutes", visit.console_text(24))
    return int(found.group(1)) if found else None


@pytest.mark.parametrize("form", list(SYSOP_KEY_FORMS))
def test_every_form_of_the_sysops_keys_works_and_none_from_the_caller(seeded_game_dir,
                                                                      start_visit, form):
    add, subtract, force_off = SYSOP_KEY_FORMS[form]
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
    wait_main_menu(visit)
    start = visit.wait_console(lambda rows: minutes_on_bar(visit), 10, "the minutes")
    # The caller's terminal sending the same bytes changes nothing of the time.
    visit.send(add + add)
    visit.press_local(add + add + subtract)
    visit.wait_console(lambda rows: minutes_on_bar(visit) == start + 1, 10, "one minute more")
    visit.press_local(force_off)
    visit.expect("Sysop has requested that you return to ", 10)
    assert visit.wait(10) == 0


@pytest.mark.parametrize("keys", [",".join(["0041"] * 20000), "0044", "51"],
                         ids=["20000 F7", "F10", "Q"])
def test_local_keys_in_the_environment_are_nobodys(seeded_game_dir, start_visit, keys):
    # The variable that carries the keys from one program of a visit to the next, set by
    # whoever started the door (a BBS's environment, a script): the keys are not the sysop's.
    seeded_game_dir.write_door_sys(seconds="3600", minutes="60")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=ONE_LINE, env={"TANGLO_KEYS": keys})
    wait_main_menu(visit)
    # Not a menu key: the menu comes again, after its key wait took every key queued.
    visit.send("4")
    wait_main_menu(visit)
    assert visit.console_screen()[23][65:79].rstrip() == " 59  Minutes"
    visit.send("Q")
    assert visit.wait(10) == 0
    lines = seeded_game_dir.read("TANGLO.LOG").decode().splitlines()
    assert lines[-1].endswith("end JOHN DOE: quit"), lines
