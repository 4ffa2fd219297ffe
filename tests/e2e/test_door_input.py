"""The caller's keys over a real line: echo, upper case, rubbing out, and the sysop typing on
the local keyboard for the caller."""

import re

from game_steps import SEED_WORDS, guess_word, node_visit
from tanglo_harness import wait_main_menu

BOARD_PROMPT = ">> "


def enter_board(visit):
    wait_main_menu(visit)
    visit.send("1")
    visit.expect_shown("=Quit" + BOARD_PROMPT, 10)


def test_line_input_echoes_upper_case_and_rubs_out(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    enter_board(visit)
    start = len(visit.caller_data)
    visit.send(b"q")
    visit.expect("Q")
    visit.send(b"x")
    visit.expect("X")
    # Backspace rubs out the X; a second and third one rub out the Q and then nothing.
    visit.send(b"\x08")
    visit.expect("\x08 \x08")
    visit.send(b"\x07\x08")
    visit.expect("\x08 \x08")
    visit.send(b"q\r")
    visit.expect("Q\r\n")
    echoed = bytes(visit.caller_data[start:])
    assert re.sub(rb"\x1b\[[0-9;]*m", b"", echoed).startswith(
        b"QX\x08 \x08\x08 \x08Q\r\n"), echoed[:60]
    # The line read is "Q": back to the main menu.
    wait_main_menu(visit)
    assert any("MAIN MENU" in row for row in visit.caller_screen())


def test_del_from_the_caller_rubs_out_and_the_word_meant_is_judged(seeded_game_dir,
                                                                    start_visit, line):
    # Many terminals send DEL for Backspace (xterm, tmux, PuTTY as it comes).
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    enter_board(visit)
    assert SEED_WORDS[1][1] == "HIDEOUS"
    assert guess_word(visit, 2, "HIDEOUZ\x7fS"), visit.describe()


def test_key_input_ignores_enter_and_blank(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    wait_main_menu(visit)
    start = len(visit.caller_data)
    visit.send(b"\r \x71")
    visit.expect("Q\r\n")
    echoed = re.sub(rb"\x1b\[[0-9;]*m", b"", bytes(visit.caller_data[start:]))
    assert echoed.startswith(b"Q\r\n"), echoed[:40]
    visit.expect_shown("Closing Door and Returning you to ")
    assert visit.wait(10) == 0


def test_sysop_types_for_the_caller(seeded_game_dir, start_visit, line):
    seeded_game_dir.write_door_sys()
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    enter_board(visit)
    visit.press_local(b"q\r")
    # The local keys are echoed to the caller as the caller's own would be.
    visit.expect("Q\r\n")
    wait_main_menu(visit)
    assert any("MAIN MENU" in row for row in visit.caller_screen())


def test_page_pause_answer_on_a_plain_text_line(seeded_game_dir, start_visit, line):
    # Without colour codes the first menu fills a page (22 lines for a screen of 24).
    seeded_game_dir.write_door_sys(graphics="NG", screen_length="24")
    visit = start_visit(seeded_game_dir, "_TANGLO.C01", line=line)
    visit.expect("\r\nMore: [N]onstop, [S]top, [ENTER]? ")
    start = len(visit.caller_data)
    visit.send(b"xq")  # neither is an answer here
    visit.send(b"n")
    visit.expect("N" + "\x08 \x08" * 41)
    assert bytes(visit.caller_data[start:]).startswith(b"N" + b"\x08 \x08" * 41)
    wait_main_menu(visit)
