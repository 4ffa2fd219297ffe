"""The caller's terminal over whole visits on every kind of line: the key sequences that
xterm, PuTTY and SyncTERM send, screens that clear on terminals that take a form feed for a line
feed, and the code page learnt from the terminal's cursor position reports (TANGLO_CHARSET1)."""

import re

import pytest

from game_steps import (BOARD_PROMPT, GUESS, assert_menu_screen, leave, needs_faketime,
                        node_visit, quit_door, shown, try_word, wait_menu)

QUESTION = b"\x1b[6n"
# What a UTF-8 terminal shows of the title screen's blocks and rules, and what a code page 437
# terminal receives for them.
BLOCK_UTF8, BLOCK_CP437 = "█".encode(), b"\xdb"


def leave_door(visit):
    """Q at the main menu, for a terminal that may not show the closing line's guillemets."""
    visit.send("Q")
    assert visit.wait(20) == 0


def guess_on_level_1(visit):
    """From the main menu, once it waits for a key, to the guess for word 1 of level 1."""
    visit.send("1")
    visit.expect(BOARD_PROMPT, 10)
    assert try_word(visit, 1) == GUESS


def viewer_at(visit, line_number, timeout=10):
    """Waits until the help viewer shows the help line at the top of its page, on the sysop's
    screen and on the caller's."""
    field = f"Line {line_number:04d}"
    visit.wait_console(lambda rows: field in rows[0], timeout, what=field)
    visit.wait_caller_screen(lambda rows: field in rows[0], timeout,
                             f"the caller's viewer at {field}")


@needs_faketime
def test_callers_key_sequences_move_the_help_viewer(seeded_game_dir, start_visit, line):
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit)
    visit.send("I")
    viewer_at(visit, 1)
    # The help file's 117 lines make 8 pages of 16: the last one starts at line 113.
    for keys, line_number in [
        (b"\x1b[U", 17),                    # SyncTERM Page Down
        (b"\x1b[6~", 33),                   # xterm and PuTTY Page Down
        (b"\x1b[V", 17),                    # SyncTERM Page Up
        (b"\x1bOB", 18),                    # xterm down, application cursor mode
        (b"\x1b[A", 17),                    # up
        (b"\x1b[D\x1b[C\x1b[5~", 1),        # left and right move nothing; Page Up
        (b"\x1b[F", 113),                   # xterm End
        (b"\x1b[1~", 1),                    # PuTTY Home
        (b"\x1b[K", 113),                   # SyncTERM End
        (b"\x1b[H", 1),                     # SyncTERM and xterm Home
    ]:
        visit.send(keys)
        viewer_at(visit, line_number)
    # A lone ESC still leaves the viewer, once no sequence follows it.
    visit.send(b"\x1b")
    wait_menu(visit, 10)
    quit_door(visit)


@needs_faketime
def test_callers_key_sequences_type_nothing_into_a_guess(seeded_game_dir, start_visit, line):
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit)
    guess_on_level_1(visit)
    start = len(visit.caller_data)
    # Left, right, up, Delete and Insert among the letters, and the caller's F7, F8 and F10,
    # which are no sysop keys: the visit goes on.
    visit.send(b"ne\x1b[Dx\x1b[C\x1bOA\x1b[3~u\x1b[@\x1b[18~\x1b[19~\x1b[21~s\r")
    visit.expect(shown("Sorry, Maybe Next Time ! "), 10)
    echoed = re.sub(rb"\x1b\[[0-9;]*m", b"", bytes(visit.caller_data[start:]))
    assert echoed.startswith(b"NEXUS\r\n"), echoed[:40]
    visit.expect(BOARD_PROMPT, 10)
    visit.send("Q\r")
    wait_menu(visit, 10)
    # At a menu a cursor key is no key either: the menu waits on for one.
    start = len(visit.caller_data)
    visit.send(b"\x1b[B\x1bOAq")
    visit.expect(shown("Closing Door and Returning you to "), 10)
    assert re.sub(rb"\x1b\[[0-9;]*m", b"", bytes(visit.caller_data[start:])).startswith(b"Q\r\n")
    assert visit.wait(20) == 0


@needs_faketime
@pytest.mark.parametrize("terminal", ["cp437", "utf8"])
def test_ansi_callers_screens_clear_and_show_their_characters(seeded_game_dir, start_visit,
                                                             line, terminal):
    game = seeded_game_dir
    visit = node_visit(start_visit, game, "JOHN DOE", line, terminal=terminal)
    wait_menu(visit)
    # The screens do not stack up on a terminal that takes the form feed for a line feed, and
    # the blocks and rules show as on the sysop's screen.
    assert_menu_screen(visit.caller_screen(), game)
    assert visit.caller_screen()[:22] == visit.console_screen()[:22]
    data = bytes(visit.caller_data)
    assert data.count(b"\x0c\x1b[2J\x1b[H") >= 2
    if terminal == "utf8":
        assert BLOCK_UTF8 in data and BLOCK_CP437 not in data
        data.decode("utf-8")  # every byte from 128 on is part of a UTF-8 character
    else:
        assert BLOCK_CP437 in data and BLOCK_UTF8 not in data
    # The caller types in the terminal's code page; the game holds code page 437 (é is 130).
    guess_on_level_1(visit)
    visit.send("é\r")
    visit.expect_console(GUESS + "é", 10)
    visit.expect(shown("é\r\n"), 10)
    visit.expect(BOARD_PROMPT, 10)
    leave(visit)


@needs_faketime
def test_plain_text_caller_gets_no_escape_character(seeded_game_dir, start_visit, line):
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line, graphics="NG",
                       screen_length="25", terminal="utf8")
    wait_menu(visit)
    leave_door(visit)
    data = bytes(visit.caller_data)
    assert b"\x0c" in data
    assert b"\x1b" not in data


@needs_faketime
@pytest.mark.parametrize("setting, terminal, asked, utf8", [
    (None, "utf8", True, True),
    (None, "cp437", True, False),
    (None, "silent", True, False),
    ("utf8", "silent", False, True),
    ("cp437", "utf8", False, False),
    ("auto", "utf8", True, True),
], ids=["auto-utf8", "auto-cp437", "auto-no-answer", "utf8", "cp437", "auto-named"])
def test_charset_setting_of_the_line(seeded_game_dir, start_visit, line, setting, terminal,
                                     asked, utf8):
    env = {"TANGLO_CHARSET1": setting} if setting else {}
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line, terminal=terminal,
                       env=env)
    wait_menu(visit)
    leave_door(visit)
    data = bytes(visit.caller_data)
    assert data.count(QUESTION) == (2 if asked else 0)
    assert (BLOCK_UTF8 in data) == utf8 and (BLOCK_CP437 in data) == (not utf8)


@needs_faketime
def test_keys_typed_while_the_terminal_is_asked_are_kept(seeded_game_dir, start_visit, line):
    # A terminal that never answers keeps the start of the visit waiting for two seconds (one at
    # this speed); what the caller types meanwhile is the first key of the menu.
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line, terminal="silent",
                       speed=2)
    visit.wait_caller(lambda data: QUESTION in data, 10, "the question")
    visit.send("q")
    visit.expect(shown("Closing Door and Returning you to "), 20)
    assert visit.wait(20) == 0


@needs_faketime
def test_terminal_is_asked_once_a_visit(seeded_game_dir, start_visit, line):
    game = seeded_game_dir
    visit = node_visit(start_visit, game, "JANE SYSOP", line, terminal="utf8")
    wait_menu(visit)
    visit.send("S")
    visit.expect_shown(" SYSTEM MAINTENANCE ", 10)
    visit.expect_shown("Enter Command: ", 10)
    visit.send("q")
    wait_menu(visit, 10)
    assert_menu_screen(visit.caller_screen(), game, sysop=True)
    quit_door(visit)
    data = bytes(visit.caller_data)
    assert data.count(QUESTION) == 2
    data.decode("utf-8")


@needs_faketime
def test_sysops_utf8_keyboard_types_code_page_437(seeded_game_dir, start_visit, line):
    visit = node_visit(start_visit, seeded_game_dir, "JOHN DOE", line)
    wait_menu(visit)
    guess_on_level_1(visit)
    start = len(visit.caller_data)
    visit.press_local("ßé€\r".encode())
    visit.expect_console(GUESS + "ßé", 10)
    visit.expect(BOARD_PROMPT, 10)
    # The code page 437 caller receives the two characters as code page 437; the euro sign,
    # which code page 437 lacks, is dropped.
    echoed = re.sub(rb"\x1b\[[0-9;]*m", b"", bytes(visit.caller_data[start:]))
    assert echoed.startswith(b"\xe1\x82\r\n"), echoed[:20]
    leave(visit)


def remember_terminal(start_visit, game, line, terminal):
    """A first visit of JOHN DOE with that terminal, which the game directory then remembers."""
    visit = node_visit(start_visit, game, "JOHN DOE", line, terminal=terminal)
    wait_menu(visit)
    leave_door(visit)
    word = {"cp437": "CP437", "utf8": "UTF8", "silent": "NONE"}[terminal]
    assert game.read_lines("_TANGLO.CHR") == [f"{word} JOHN DOE"]


@needs_faketime
@pytest.mark.parametrize("terminal", ["cp437", "silent"])
def test_caller_seen_before_gets_the_menu_without_waiting_for_the_answer(seeded_game_dir,
                                                                        start_visit, line,
                                                                        terminal):
    game = seeded_game_dir
    remember_terminal(start_visit, game, line, terminal)
    memory = game.host("_TANGLO.CHR").stat()
    # The clock runs a hundred times slower: a wait for the terminal's answer would last 200
    # seconds. The terminal holds back its answer until the menu is there.
    visit = node_visit(start_visit, game, "JOHN DOE", line, terminal=terminal, speed=0.01,
                       answers_held=True)
    wait_menu(visit, 60)
    assert visit.caller_data.count(QUESTION) == 2
    assert_menu_screen(visit.caller_screen(), game)
    visit.release_answers()
    # The same answer again: nothing changes, and the memory is not written.
    visit.send("V")
    visit.expect_shown("TOP MONTHLY SCORE", 60)
    stat = game.host("_TANGLO.CHR").stat()
    assert (stat.st_ino, stat.st_mtime_ns) == (memory.st_ino, memory.st_mtime_ns)
    assert BLOCK_UTF8 not in bytes(visit.caller_data)


@needs_faketime
def test_caller_back_with_a_utf8_terminal_is_switched_and_redrawn(seeded_game_dir, start_visit,
                                                                  line):
    game = seeded_game_dir
    remember_terminal(start_visit, game, line, "cp437")
    visit = node_visit(start_visit, game, "JOHN DOE", line, terminal="utf8", answers_held=True)
    wait_menu(visit)
    # The menu went out in code page 437, as remembered, which the UTF-8 terminal cannot show.
    drawn = len(visit.caller_data)
    assert BLOCK_CP437 in bytes(visit.caller_data) and BLOCK_UTF8 not in visit.caller_data
    with pytest.raises(AssertionError):
        assert_menu_screen(visit.caller_screen(), game)
    visit.release_answers()
    # The answer tells UTF-8: the menu comes again, in UTF-8, and the door waits on at it.
    visit.wait_caller(lambda data: BLOCK_UTF8 in data[drawn:], 10, "the menu in UTF-8")
    wait_menu(visit, 10)
    assert_menu_screen(visit.caller_screen(), game)
    bytes(visit.caller_data[drawn:]).decode("utf-8")
    assert game.read_lines("_TANGLO.CHR") == ["UTF8 JOHN DOE"]
    # The rest of the visit, and the next program of it, speak UTF-8.
    guess_on_level_1(visit)
    visit.send("é\r")
    visit.expect_console(GUESS + "é", 10)
    visit.expect(BOARD_PROMPT, 10)
    leave(visit)
    bytes(visit.caller_data[drawn:]).decode("utf-8")
