"""Tanglo launched as each Linux BBS host launches a door: its door entry's command line run
through the node's SAMPLE1.SH as the installer writes it, the caller's line as the host hands it
over (a pseudo-terminal on standard I/O in the host's own termios, or the inherited telnet
socket), the drop files in the bytes the host writes, no TANGLO_COM1 and no TANGLO_CONSOLE, and
the host's hang-up. Each host plays a whole visit (the menu, a level, a guess, quit), and a
hang-up at the menu and at a line input each end the visit within seconds, releasing the lock.
"""

import os
import re
import signal
import socket
import termios
import time
from dataclasses import dataclass

import pytest

from game_steps import BOARD_PROMPT, GUESS, MENU_PROMPT, ends_within_seconds, shown
from tanglo_harness import GameDir, Visit, door_sys_lines, faketime_library

# termios flag sets as the hosts give them to their ptys.
_TTYDEF_IFLAG = termios.BRKINT | termios.ICRNL | termios.IMAXBEL | termios.IXON | termios.IXANY
_TTYDEF_OFLAG = termios.OPOST | termios.ONLCR
_TTYDEF_LFLAG = (termios.ECHO | termios.ICANON | termios.ISIG | termios.IEXTEN | termios.ECHOE |
                 termios.ECHOKE | termios.ECHOCTL)
_TTYDEF_CFLAG = termios.CREAD | termios.CS7 | termios.PARENB | termios.HUPCL


def ttydef(speed):
    """The cooked settings of the C library's <sys/ttydefaults.h>, which Synchronet's intercept
    I/O and WWIV's STDIO doors pass to forkpty."""
    chars = [b"\x00"] * 32
    for index, char in ((termios.VINTR, b"\x03"), (termios.VQUIT, b"\x1c"),
                        (termios.VERASE, b"\x7f"), (termios.VKILL, b"\x15"),
                        (termios.VEOF, b"\x04"), (termios.VSTART, b"\x11"),
                        (termios.VSTOP, b"\x13"), (termios.VSUSP, b"\x1a"),
                        (termios.VREPRINT, b"\x12"), (termios.VWERASE, b"\x17"),
                        (termios.VLNEXT, b"\x16"), (termios.VDISCARD, b"\x0f")):
        chars[index] = char
    chars[termios.VMIN], chars[termios.VTIME] = 1, 0
    return [_TTYDEF_IFLAG, _TTYDEF_OFLAG, _TTYDEF_CFLAG, _TTYDEF_LFLAG, speed, speed, chars]


def node_pty():
    """The settings node-pty gives the pty of an ENiGMA½ door."""
    settings = ttydef(termios.B38400)
    settings[0] = (termios.ICRNL | termios.IXON | termios.IXANY | termios.IMAXBEL |
                   termios.BRKINT | getattr(termios, "IUTF8", 0o40000))
    settings[2] = termios.CREAD | termios.CS8 | termios.HUPCL
    settings[3] |= termios.ECHOK
    return settings


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp437")


def lf(lines):
    return "".join(line + "\n" for line in lines).encode("cp437")


@dataclass(frozen=True)
class Host:
    """How one BBS host runs the door on node 1.

    line: "stdio" (a pseudo-terminal on the door's standard input and output, which the test
    holds as the caller's side) or "telnet" (the caller's socket, descriptor 3).
    files: the drop files the host writes, by path in the game directory's drive G:.
    args: the door's arguments; "{drop}" stands for the host path of the first drop file.
    hangup: what the host does when the caller hangs up: "pty" closes the pseudo-terminal and
    signals SIGHUP (the kernel does so to a door whose controlling terminal it is), "socket"
    closes the caller's socket.
    """
    name: str
    line: str
    files: dict
    args: tuple
    caller: str
    bbs_type: int = 1
    stored_drop: str = "G:\\NODE1\\DOOR.SYS"
    settings: list | None = None
    rows: int = 24
    hangup: str = "pty"
    spare_socket: bool = False  # the host passes its own socket along (as descriptor 5)
    script: bool = True  # False: the door entry runs TANGLO itself in the game directory


SYNCHRONET_DOOR32 = ["2", "3", "38400", "Synchronet BBS for Linux Version 3.20a", "7",
                     "John Doe", "Johnny", "50", "59", "1", "1"]
MAGICKA_DOOR32 = ["2", "5", "38400", "Magicka 0.14", "1", "John Doe", "johnny", "10", "60",
                  "1", "1"]

HOSTS = [
    Host("synchronet-intercept-io", "stdio",
         {"G:\\SBBS\\NODE1\\DOOR.SYS": lf(door_sys_lines(name="Johnny", minutes="59",
                                                         seconds="3540"))},
         ("{drop}",), "JOHNNY", bbs_type=4, settings=ttydef(termios.B19200)),
    # The same, with the door entry running TANGLO itself: its line is standard I/O by default.
    Host("synchronet-intercept-io-direct", "stdio",
         {"G:\\SBBS\\NODE1\\DOOR.SYS": lf(door_sys_lines(name="Johnny", minutes="59",
                                                         seconds="3540"))},
         ("{drop}",), "JOHNNY", bbs_type=4, settings=ttydef(termios.B19200), script=False),
    Host("synchronet-socket", "telnet",
         {"G:\\SBBS\\NODE1\\DOOR32.SYS": lf(SYNCHRONET_DOOR32)},
         ("{drop}", "3"), "JOHNNY", bbs_type=4, hangup="socket"),
    Host("mystic", "telnet",
         {"G:\\MYSTIC\\TEMP1\\door32.sys": crlf(["2", "3", "38400", "Mystic BBS v1.12 A48",
                                                 "1", "John Doe", "Johnny", "255", "58", "1",
                                                 "1"])},
         ("{drop}",), "JOHNNY", hangup="socket"),
    Host("enigma", "stdio",
         {"G:\\ENIGMA\\DROP\\NODE1\\door32.sys": crlf(["2", "-1", "115200", "The Board", "1",
                                                       "John Doe", "Johnny", "30", "546", "1",
                                                       "1"])},
         ("{drop}",), "JOHNNY", settings=node_pty()),
    Host("wwiv", "stdio",
         {"G:\\WWIV\\E\\1\\TEMP\\door.sys": lf(door_sys_lines(port="COM1", rate="38400",
                                                             name="John Doe")),
          "G:\\WWIV\\E\\1\\TEMP\\chain.txt": lf(["1", "JOHNNY", "John Doe", "", "30", "M",
                                                "0", "01/01/26", "80", "25", "10", "0", "0",
                                                "1", "1", "3540"])},
         ("{drop}",), "JOHN DOE", bbs_type=14, settings=ttydef(termios.B9600), rows=25),
    # WWIV's DOOR32.SYS, beside its CHAIN.TXT, whose real name the node takes.
    Host("wwiv-door32", "stdio",
         {"G:\\WWIV\\E\\1\\TEMP\\door32.sys": lf(["2", "-1", "38400", "WWIV 5.9", "1",
                                                        "John Doe", "Johnny", "30", "59", "1",
                                                        "1"]),
          "G:\\WWIV\\E\\1\\TEMP\\chain.txt": lf(["1", "JOHNNY", "John Doe", "", "30", "M",
                                                "0", "01/01/26", "80", "25", "10", "0", "0",
                                                "1", "1", "3540"])},
         ("{drop}",), "JOHN DOE", bbs_type=14, settings=ttydef(termios.B9600), rows=25),
    Host("magicka-openpty", "stdio",
         {"G:\\MAGICKA\\NODE1\\door32.sys": crlf(MAGICKA_DOOR32),
          "G:\\MAGICKA\\NODE1\\door.sys": crlf(door_sys_lines(rate="38400", name="John Doe"))},
         ("1", "5"), "JOHN DOE", stored_drop="G:\\MAGICKA\\NODE1\\DOOR.SYS",
         spare_socket=True),
    Host("magicka-socket", "telnet",
         {"G:\\MAGICKA\\NODE1\\door32.sys": crlf(["2", "3"] + MAGICKA_DOOR32[2:]),
          "G:\\MAGICKA\\NODE1\\door.sys": crlf(door_sys_lines(rate="38400", name="John Doe"))},
         ("1", "3"), "JOHN DOE", stored_drop="G:\\MAGICKA\\NODE1\\DOOR.SYS", hangup="socket"),
    Host("x84", "stdio",
         {"G:\\X84\\DORINFO1.DEF": ("x/84\r\nsam\r\nsam\r\nCOM1\r\n57600\r\n0\r\nzed\r\nzed\r\n"
                                    "\r\n1\r\n30\r\n256\r\n-1\n").encode()},
         ("{drop}",), "ZED", bbs_type=16, stored_drop="G:\\X84\\DOOR01.SYS"),
]


def answer(visit, prompt, keys, timeout=10):
    visit.expect_console(prompt, timeout)
    visit.press_local(keys)


@pytest.fixture(scope="module")
def sample_script(tmp_path_factory, installed):
    """SAMPLE1.SH as the installer writes it for node 1, and the game directory it names."""
    game = GameDir(tmp_path_factory.mktemp("template"), installed)
    speed = 10 if faketime_library() else None
    with Visit(game, program="TANGLO", args=["/I"], speed=speed) as visit:
        answer(visit, "Thank You for Choosing BRINCO On-Line Doors!", "I")
        answer(visit, "Multi-Line Installation? [Y/N]: ", "n")
        answer(visit, "Enter Host BBS Software [?=Help, Q=Quit]: ", "1\r")
        answer(visit, "For a telnet or pty node answer [I].", "i")
        answer(visit, "Enter the Name of your BBS", "the board\r")
        answer(visit, "Enter SysOp's FIRST Name as", "sam\r")
        answer(visit, "Enter SysOp's LAST Name as", "sysop\r")
        answer(visit, "for TANGLO will be located.", "g:\\\r")
        answer(visit, "DOOR.SYS is located for Node # 1", "g:\\node1\r")
        answer(visit, "Telnet or pty node: answer 2400, the", "2400\r")
        answer(visit, "Enter 1-9 to Edit, S=Save, A=Abort: ", "s")
        answer(visit, "A Linux BBS runs its twin SAMPLE1.SH.", "\r")
        answer(visit, "TANGLO _TANGLO.C01", "\r")
        assert visit.wait(10) == 0, visit.describe()
    text = game.read("SAMPLE1.SH").decode()
    quoted = f"cd '{game.path}' || exit 1\n"
    assert quoted in text, text
    return text, quoted


def start_host_visit(host, game, sample_script, start_visit, spare=None, **kwargs):
    """Writes the host's files and runs the door as the host does (kwargs go to the visit);
    the visit."""
    text, quoted = sample_script
    text = text.replace(quoted, f"cd '{game.path}' || exit 1\n")
    if host.bbs_type == 16:
        text = text.replace("argument='_TANGLO.C01'", "argument='^TANGLO.C01'").replace(
            "'_TANGLO.C'$node", "'^TANGLO.C'$node")
    script = game.write("SAMPLE1.SH", text.encode())
    script.chmod(0o755)
    game.write_node(1, bbs_name="THE BOARD", sysop_first="SAM", sysop_last="SYSOP",
                    drop_path=host.stored_drop, bbs_type=host.bbs_type, max_baud="2400")
    for path, data in host.files.items():
        game.write(path, data)
    first = str(game.host(next(iter(host.files))))
    args = [first if arg == "{drop}" else arg for arg in host.args]
    inherit = {5: spare.fileno()} if spare is not None else None
    program = "SAMPLE1.SH"
    if not host.script:
        program = "TANGLO"
        args = ["^TANGLO.C01" if host.bbs_type == 16 else "_TANGLO.C01"] + args
    return start_visit(game, program=program, args=args, line=host.line, console=None,
                       env={"TANGLO_COM1": None}, line_settings=host.settings,
                       line_size=(host.rows, 80), inherit=inherit, **{"speed": 10, **kwargs})


def hang_up(visit, host):
    visit.hangup()
    if host.hangup == "pty":
        visit.signal(signal.SIGHUP)


@pytest.fixture
def host_visit(seeded_game_dir, sample_script, start_visit, request):
    """Starts node 1's door as the host of the test's parameter does; the visit, the game
    directory and the host, and the host's own socket when it passes one along."""
    host = request.param
    spare = mine = None
    if host.spare_socket:
        mine, spare = socket.socketpair()
    visit = start_host_visit(host, seeded_game_dir, sample_script, start_visit, spare)
    if spare is not None:
        spare.close()
    yield visit, seeded_game_dir, host, mine
    if mine is not None:
        mine.close()


hosts = pytest.mark.parametrize("host_visit", HOSTS, ids=[h.name for h in HOSTS],
                                indirect=True)


@pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")
@hosts
def test_whole_visit(host_visit):
    visit, game, host, spare = host_visit
    visit.expect(MENU_PROMPT, 30)
    assert game.lock() == [host.caller, "1"]
    # The caller sees the game's screens, never the sysop's console drawn on its line (nor the
    # console's terminal given back there, with its cursor shown).
    assert "Force Off" not in visit.caller_text()
    assert "\x1b[?25" not in visit.caller_text()
    visit.send("1")
    visit.expect(BOARD_PROMPT, 10)
    visit.send("S1\r")
    visit.expect(shown(GUESS), 10)
    visit.send("XQXQX\r")
    visit.expect(shown("Sorry, Maybe Next Time ! "), 10)
    visit.expect(BOARD_PROMPT, 10)
    visit.send("Q\r")
    visit.expect(MENU_PROMPT, 10)
    visit.send("Q")
    visit.expect(shown("« Closing Door and Returning you to THE BOARD »"), 10)
    assert visit.wait(20) == 0, visit.describe()
    assert game.lock() is None
    assert "\x1b[?25" not in visit.caller_text()
    if spare is not None:
        # The host's own socket, which it passes along while it relays the caller on the
        # pseudo-terminal, is left alone: nothing was sent on it.
        spare.settimeout(5)
        assert spare.recv(64) == b""


@pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")
@hosts
def test_hang_up_at_the_menu(host_visit):
    visit, game, host, _ = host_visit
    visit.expect(MENU_PROMPT, 30)
    hang_up(visit, host)
    ends_within_seconds(visit, game)


@pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")
@hosts
def test_hang_up_at_a_line_input(host_visit):
    visit, game, host, _ = host_visit
    visit.expect(MENU_PROMPT, 30)
    visit.send("1")
    visit.expect(BOARD_PROMPT, 10)
    visit.send("S1\r")
    visit.expect(shown(GUESS), 10)
    visit.send("WRO")
    visit.expect("WRO", 10)
    hang_up(visit, host)
    ends_within_seconds(visit, game)


def test_a_drop_file_that_is_missing_or_malformed_stops_the_launcher(game_dir, start_visit):
    """One line on standard error naming the file, exit status 2, and nothing else written: no
    drop file of the visit, no hand-over file, no lock."""
    game_dir.write("G:\\BBS\\door32.sys", lf(SYNCHRONET_DOOR32[:9]))
    game_dir.write("G:\\BBS\\BAD\\door32.sys", lf(["telnet"] + SYNCHRONET_DOOR32[1:]))
    for name, reason in ((game_dir.host("G:\\BBS\\DOOR.SYS"), "(error 53)"),
                         (game_dir.host("G:\\BBS\\MISSING\\DOOR.SYS"), "(error 76)"),
                         (game_dir.host("G:\\BBS\\door32.sys"), "(error 62)"),
                         (game_dir.host("G:\\BBS\\BAD\\door32.sys"), "(error 13)")):
        visit = start_visit(game_dir, program="TANGLO", args=["_TANGLO.C01", str(name)],
                            console=None, line="stdio", env={"TANGLO_COM1": None})
        assert visit.wait(10) == 2, visit.describe()
        report = bytes(visit.output).decode()
        assert report.count("\n") == 1 and report.startswith("TANGLO: "), report
        assert name.name.upper() in report.upper() and reason in report, report
        assert not game_dir.exists("DOOR01.SYS")
        assert not game_dir.exists("_TANGLO.POS")
        assert game_dir.lock() is None
        assert visit.caller_text() == ""


@pytest.mark.skipif(faketime_library() is None, reason="libfaketime missing")
def test_a_local_caller_that_door32_names_plays_on_the_bbs_terminal(seeded_game_dir,
                                                                    start_visit):
    """Line type 0 without TANGLO_COM1: a local visit, whose sysop's screen and keyboard are the
    terminal that the BBS runs the door on."""
    game = seeded_game_dir
    game.write_node(1, bbs_name="THE BOARD")
    game.write("G:\\BBS\\door32.sys", lf(["0", "-1", "38400", "x/84", "1", "", "Johnny", "30",
                                          "60", "1", "1"]))
    visit = start_visit(game, program="TANGLO",
                        args=["_TANGLO.C01", str(game.host("G:\\BBS\\door32.sys"))],
                        line="stdio", console=None, env={"TANGLO_COM1": None}, speed=10)
    visit.expect(shown("MAIN MENU"), 30)
    assert game.lock() == ["JOHNNY", "1"]
    # The sysop's status bar is drawn there too.
    visit.expect(shown("Local"), 10)
    visit.send("Q")
    assert visit.wait(20) == 0, visit.describe()
    assert game.lock() is None


def program_file(pid: int) -> str | None:
    """The name of the program file that the process runs now; None once it has ended."""
    try:
        return os.path.basename(os.readlink(f"/proc/{pid}/exe"))
    except OSError:
        return None


# When the caller's ^C comes: a time after the moment that a program file has taken the
# process over: the BBS's start of SAMPLE1.SH, the script's exec of the door (TANGLO is still
# being loaded at +0, and has run none of its own instructions), the launcher's exec of the
# game. (A ^C in the first moment of the script, while the shell that the BBS started is being
# loaded, before the script's first command, ends that shell: no script can ignore a signal
# before it runs.)
CTRL_C_MOMENTS = [("SAMPLE1.SH", 20), ("SAMPLE1.SH", 45), ("TANGLO", 0), ("TANGLO", 20),
                  ("TANGLO", 45), ("TANGLO-M.OVL", 0)]


@pytest.mark.parametrize("moment, millis", CTRL_C_MOMENTS,
                         ids=[f"{moment}+{millis}ms" for moment, millis in CTRL_C_MOMENTS])
def test_ctrl_c_as_the_door_is_started_kills_nothing(seeded_game_dir, sample_script,
                                                      start_visit, moment, millis):
    """Synchronet's intercept I/O: the door's terminal is the BBS's pseudo-terminal, cooked
    (ISIG on) and the door's controlling terminal until the door takes it over, so that a ^C
    typed there is SIGINT for whatever runs in the process at that moment. The clock is not
    sped up here: libfaketime would lengthen each program's loading."""
    host = HOSTS[0]
    visit = start_host_visit(host, seeded_game_dir, sample_script, start_visit,
                             controlling_line=True, speed=None)
    give_up = time.monotonic() + 10
    started = visit.started_at
    if moment != "SAMPLE1.SH":
        while program_file(visit.pid) not in (moment, None) and time.monotonic() < give_up:
            pass
        started = time.monotonic()
    until = started + millis / 1000
    while time.monotonic() < until:
        pass
    visit.send(b"\x03")
    visit.expect(MENU_PROMPT, 30)
    visit.send("Q")
    visit.expect(shown("« Closing Door and Returning you to THE BOARD »"), 10)
    assert visit.wait(20) == 0, visit.describe()
