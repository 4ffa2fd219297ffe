"""Drives the installed Tanglo programs through whole visits.

A test builds a game directory (`GameDir`: the installed programs and data files, plus the
hand-over, node and drop files it writes), then starts a program in it as one `Visit`: the
program runs with the game directory as its current directory and a clean environment, the
sysop's console on a pseudo-terminal whose screen the test reads through pyte, and the caller's
line on one of the endpoints of the serial-port kit:

    "pty"     TANGLO_COM1=/dev/pts/N          the test holds the master
    "stdio"   TANGLO_COM1=stdio               stdin/stdout are the slave of a pty
    "fd"      TANGLO_COM1=fd:3                one end of a socketpair as descriptor 3
    "telnet"  TANGLO_COM1=telnet:3            a connected TCP socket on 127.0.0.1 as descriptor 3;
                                              the test's end answers the door's option
                                              negotiation as a caller's telnet client does
    None      no caller's line (local visits)

The caller's terminal (`terminal=`) is one of TERMINALS:

    "cp437"   an ANSI-BBS terminal in code page 437, as SyncTERM is (the default): it answers
              a cursor position request (ESC [ 6 n) and clears its screen on a form feed
    "utf8"    a UTF-8 terminal, as xterm and PuTTY are: it answers the request, shows UTF-8 and
              takes a form feed for a line feed
    "silent"  a code page 437 terminal that answers nothing

A reader thread collects everything the program sends (console, caller's line, stdout and
stderr) and notices its exit, so the test never sleeps: `expect`, `expect_console` and `wait`
block on that collection with a timeout.

Dates and waits are controlled with libfaketime: `Visit(..., faketime="2026-06-01 10:00:00",
speed=60)` runs the program with FAKETIME="@2026-06-01 10:00:00 x60". A speed-up makes the
program's clock run that many times faster and shortens its sleeps and the timeouts of its
poll/select calls by the same factor (a 3-minute inactivity wait takes 3 real seconds at x60,
a 5-second notice 0.5 s at x10). FAKETIME_DONT_RESET=1 is set with them, so the clock runs on
across the program starts of one visit (TANGLO -> TANGLO-M -> TANGLO-S) instead of starting
over. The test's own timeouts are real seconds.

A step of the wall clock (NTP, a virtual machine resumed) is made with a WallClock instead:
`Visit(..., wall_clock=WallClock(path, "2026-06-01 10:00:00"))` sets the date and time through
libfaketime's timestamp file, read at every look at the clock, and `clock.step(seconds)` moves
it while the program runs. libfaketime moves its steady clock (CLOCK_MONOTONIC) with any change
of the file, so that one is left real here: nothing is sped up.

Rows and columns in this API are 1-based, as on the DOS screen; colours are DOS colour numbers
(0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white, 8-15 the bright ones).
What the caller receives is matched as text decoded as the caller's terminal decodes it (code
page 437, byte 174 is "«"; or UTF-8 for a "utf8" terminal; `expect`), or as bytes in
`caller_raw` (telnet commands included) and `caller_data` (without them).

Typical use, with the fixtures of conftest.py (`game_dir`, `seeded_game_dir`, `start_visit`;
node 1 is "TANGLO TEST BBS" with sysop JANE SYSOP and its drop file at G:\\NODE1\\DOOR.SYS):

    def test_caller_quits(seeded_game_dir, start_visit):
        seeded_game_dir.write_door_sys(name="JOHN DOE")
        visit = start_visit(seeded_game_dir, "_TANGLO.C01", line="telnet")
        wait_main_menu(visit)
        visit.send("Q")
        visit.expect_shown("Closing Door and Returning you to TANGLO TEST BBS")
        assert visit.wait(10) == 0 and seeded_game_dir.lock() is None
"""

from __future__ import annotations

import codecs
import contextlib
import datetime
import fcntl
import glob
import os
import re
import select
import shutil
import signal as signals
import socket
import subprocess
import tempfile
import termios
import threading
import time
import tty
from dataclasses import dataclass
from pathlib import Path

import pyte
from pyte import control as ctrl
from pyte import graphics

import transcripts

BUILD_DIR = Path(os.environ.get("TANGLO_BUILD_DIR", Path(__file__).resolve().parents[2] / "build"))
PROGRAMS = ("TANGLO", "TANGLO-M.OVL", "TANGLO-S.OVL", "TANGLOSU.OVL")
DATA_FILES = ("TANGLO.HLP", "TANGLO-S.HLP", "TANGLO.TGR", "TANGLO.TNG", "TANGLO.MGR",
              "TANGLO.MNG")
GAME_DATA_FILES = ("_TANGLO.LV1", "_TANGLO.LV2", "_TANGLO.LV3", "_TANGLO.PLA", "_TANGLO.DAT")
VERSION = "v8.20"
DRIVE = "G"
# The caller who holds the lock on node 2 (GameDir.hold_lock_on_node_two): name, node text.
NODE_TWO_HOLDER = ("MARY SMITH", "2")
LINE_KINDS = ("pty", "stdio", "fd", "telnet")
# The one kind of line of a test whose caller's line plays no part in what it checks (the
# sysop's keys and screen, the data files): such a test runs once, not on every kind.
ONE_LINE = LINE_KINDS[0]
TERMINALS = ("cp437", "utf8", "silent")

# Keys of the sysop's keyboard as the console terminal sends them.
F7 = b"\x1b[18~"
F8 = b"\x1b[19~"
F10 = b"\x1b[21~"
PAGE_UP = b"\x1b[5~"
PAGE_DOWN = b"\x1b[6~"

# Telnet bytes, for scripted peers.
IAC, DONT, DO, WONT, WILL, SB, NOP, SE = 255, 254, 253, 252, 251, 250, 241, 240
OPT_BINARY, OPT_ECHO, OPT_SGA, OPT_TTYPE, OPT_NAWS = 0, 1, 3, 24, 31


def install(prefix: Path, build_dir: Path = BUILD_DIR) -> Path:
    """Installs the build into prefix with `cmake --install`; returns prefix."""
    missing = [p for p in PROGRAMS if not (build_dir / "programs" / p).exists()]
    if missing:
        raise RuntimeError(f"{build_dir} holds no built {', '.join(missing)}: build it first "
                           f"or set TANGLO_BUILD_DIR")
    subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    return prefix


def faketime_library() -> str | None:
    """The libfaketime preload library, or None when the faketime package is not installed."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") +
                   glob.glob("/usr/lib/faketime/libfaketime.so.1") +
                   glob.glob("/usr/local/lib/faketime/libfaketime.so.1"))
    return found[0] if found else None


def require_faketime() -> str:
    """The libfaketime library; skips the calling test when it is missing."""
    library = faketime_library()
    if library is None:
        import pytest
        pytest.skip("libfaketime is not installed (Debian package faketime)")
    return library


def linked_statically(program: Path) -> bool:
    """Whether the program loads no shared library at its start (its ELF file names no program
    interpreter), so that no preloaded library such as libfaketime reaches it."""
    with open(program, "rb") as elf:
        header = elf.read(64)
        if header[:4] != b"\x7fELF" or header[4] not in (1, 2):
            return False
        # The program header table's place and size, in a 32-bit (armhf) or 64-bit ELF header.
        at, size, count = ((28, 4), (42, 2), (44, 2)) if header[4] == 1 else \
            ((32, 8), (54, 2), (56, 2))
        table_at = int.from_bytes(header[at[0]:at[0] + at[1]], "little")
        entry_size = int.from_bytes(header[size[0]:size[0] + size[1]], "little")
        entries = int.from_bytes(header[count[0]:count[0] + count[1]], "little")
        elf.seek(table_at)
        table = elf.read(entry_size * entries)
    pt_interp = 3
    return all(int.from_bytes(table[i * entry_size:i * entry_size + 4], "little") != pt_interp
               for i in range(entries))


def field(text: str, width: int) -> bytes:
    """A blank-padded fixed-width text field in code page 437, cut at its width."""
    return text.encode("cp437")[:width].ljust(width, b" ")


def node_record(bbs_name="TANGLO TEST BBS", sysop_first="JANE", sysop_last="SYSOP",
                drop_path="G:\\NODE1\\DOOR.SYS", game_dir_path="G:", locked_baud="NO",
                bbs_type=1, fossil=False, max_baud="19200") -> bytes:
    """The 392-byte node configuration record. sysop_last None means no last name (176)."""
    last = b"\xb0".ljust(20, b" ") if sysop_last is None else field(sysop_last, 20)
    record = (field(bbs_name, 30) + field(sysop_first, 20) + last +
              field(drop_path, 75) + field(game_dir_path, 75) + field(locked_baud, 10) +
              field("Option Not Selected", 75) * 2 +
              (bbs_type + (100 if fossil else 0)).to_bytes(2, "little", signed=True) +
              field(max_baud, 10))
    assert len(record) == 392
    return record


def door_sys_lines(port="COM1:", rate="19200", data_bits="8", node="1", name="JOHN DOE",
                   seconds="3600", minutes="60", graphics_mode="GR", screen_length="24",
                   lines: dict[int, str] | None = None) -> list[str]:
    """The 52 lines of a DOOR.SYS as a BBS writes it; `lines` overrides lines by number."""
    text = [port, rate, data_bits, node, "19200", "Y", "Y", "Y", "Y", name, "SPRINGFIELD, IL",
            "555-555-0100", "555-555-0199", "SECRET", "30", "12", "05-30-2026", seconds,
            minutes, graphics_mode, screen_length, "Y", "1,2,3", "1", "12-31-2099", "42", "Z",
            "0", "0", "0", "9999", "01-01-1970", "C:\\BBS\\MAIN\\", "C:\\BBS\\GEN\\",
            "JANE SYSOP", "JOHNNY", "00:00", "Y", "Y", "Y", "7", "0", "05-30-2026", "10:00",
            "09:00", "9999", "0", "0", "0", "NONE", "0", "0"]
    for number, value in (lines or {}).items():
        while len(text) < number:
            text.append("")
        text[number - 1] = value
    return text


class GameDir:
    """A game directory: the installed files copied into `path`, which is drive G:."""

    def __init__(self, path: Path, installed: Path | None = None):
        self.path = Path(path)
        self.path.mkdir(parents=True, exist_ok=True)
        if installed is not None:
            for name in PROGRAMS + DATA_FILES:
                shutil.copy2(Path(installed) / name, self.path / name)

    def copy_files(self, source: Path, names=GAME_DATA_FILES) -> None:
        """Copies the named files that exist in source (by default a game's data files)."""
        for name in names:
            if (Path(source) / name).exists():
                shutil.copy2(Path(source) / name, self.path / name)

    @property
    def env(self) -> dict[str, str]:
        """The environment that maps drive G: to this directory."""
        return {f"TANGLO_DRIVE_{DRIVE}": str(self.path)}

    def host(self, name: str) -> Path:
        """The host path of a file name: "G:\\A\\B.SYS", "A\\B.SYS" or "B.SYS"."""
        if re.match(r"^[A-Za-z]:", name):
            assert name[0].upper() == DRIVE, f"{name} is not on drive {DRIVE}:"
            name = name[2:]
        parts = [p for p in re.split(r"[\\/]", name) if p]
        return self.path.joinpath(*parts) if parts else self.path

    def write(self, name: str, data: bytes | str | list[str]) -> Path:
        """Writes a file: bytes as they are, a text or a list of lines with CR LF line ends."""
        if isinstance(data, list):
            data = "".join(line + "\r\n" for line in data)
        if isinstance(data, str):
            data = data.encode("cp437")
        target = self.host(name)
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)
        return target

    def read(self, name: str) -> bytes:
        return self.host(name).read_bytes()

    def read_lines(self, name: str) -> list[str]:
        """The lines of a text file (CR LF or LF ends), decoded from code page 437."""
        text = self.read(name).decode("cp437")
        return text.replace("\r\n", "\n").split("\n")[:-1] if text.endswith("\n") else \
            text.replace("\r\n", "\n").split("\n")

    def exists(self, name: str) -> bool:
        return self.host(name).exists()

    def remove(self, name: str) -> None:
        self.host(name).unlink(missing_ok=True)

    def write_pat(self, text: str = f"{DRIVE}:\\") -> None:
        """_TANGLO.PAT: the game directory, "G:\\" by default."""
        self.write("_TANGLO.PAT", [text])

    def write_ver(self, text: str = VERSION) -> None:
        self.write("_TANGLO.VER", [text])

    def write_pos(self, start_param: str, is_returning: int = 0) -> None:
        self.write("_TANGLO.POS", [str(is_returning), start_param])

    @staticmethod
    def node_file(n: int) -> str:
        return f"_TANGLO.C{n:02d}"

    @staticmethod
    def drop_path(n: int) -> str:
        """The DOS path of node n's drop file as write_node stores it by default."""
        return f"{DRIVE}:\\NODE{n}\\DOOR.SYS"

    def write_node(self, n: int = 1, bbs_name="TANGLO TEST BBS", sysop_first="JANE",
                   sysop_last="SYSOP", drop_path: str | None = None, bbs_type=1, fossil=False,
                   locked_baud="NO", max_baud="19200") -> None:
        """Writes node n's configuration file, the record the installer writes."""
        self.write(self.node_file(n), node_record(
            bbs_name=bbs_name, sysop_first=sysop_first, sysop_last=sysop_last,
            drop_path=drop_path or self.drop_path(n), game_dir_path=f"{DRIVE}:",
            locked_baud=locked_baud, bbs_type=bbs_type, fossil=fossil, max_baud=max_baud))

    def write_door_sys(self, path: str | None = None, port="COM1:", rate="19200",
                       data_bits="8", node="1", name="JOHN DOE", seconds="3600",
                       minutes="60", graphics="GR", screen_length="24",
                       lines: dict[int, str] | None = None, line_end="\r\n") -> Path:
        """Writes a DOOR.SYS (by default node's drop file of write_node)."""
        text = door_sys_lines(port, rate, data_bits, node, name, seconds, minutes, graphics,
                              screen_length, lines)
        target = path or self.drop_path(int(node))
        return self.write(target, "".join(line + line_end for line in text).encode("cp437"))

    def lock(self) -> list[str] | None:
        """The game lock's holder (name, node text: its first two lines; the third marks the
        program that took it), or None when there is no lock."""
        if not self.exists("_TANGLO.XYZ") or len(self.read("_TANGLO.XYZ")) < 2:
            return None
        return self.read_lines("_TANGLO.XYZ")[:2]

    def write_lock(self, name: str, node: str) -> None:
        self.write("_TANGLO.XYZ", [name, node])

    def hold_lock_on_node_two(self) -> bytes:
        """MARY SMITH plays on node 2, and JOHN DOE calls on node 1 (his drop file is written):
        writes node 2's lock and gives its bytes, which node 1's visit must leave as they are."""
        self.write_lock(*NODE_TWO_HOLDER)
        self.write_door_sys()
        return self.read("_TANGLO.XYZ")


class WallClock:
    """The wall clock of the programs started with it: an offset from the real time in
    libfaketime's timestamp file, which a step rewrites."""

    def __init__(self, path: Path, start: str):
        self.path = path
        self.offset = datetime.datetime.fromisoformat(start).timestamp() - time.time()
        self._write()

    def step(self, seconds: float):
        self.offset += seconds
        self._write()

    def _write(self):
        # Written beside and renamed, so that a program never reads half a line.
        part = self.path.with_suffix(".new")
        part.write_text(f"{self.offset:+.0f}\n")
        part.replace(self.path)


class StartGate:
    """Holds programs at their start and lets them all go at one moment, for races between
    nodes. A gated program is started by a shell that reports at the gate (one byte on a pipe)
    and waits for the end of a second pipe; `open` waits until every program has reported, then
    closes that pipe's write end, which wakes all the waiting shells together. Each shell then
    execs its program: the same process, with no descriptor of the gate left open."""

    READY_FD, RELEASE_FD = 8, 9
    SCRIPT = (f'printf . >&{READY_FD}; exec {READY_FD}>&-; read -r _ <&{RELEASE_FD}; '
              f'exec {RELEASE_FD}<&-; exec "$0" "$@"')

    def __init__(self):
        self._release_read, self._release_write = os.pipe()
        self._ready_read, self._ready_write = os.pipe()
        self.held = 0

    def descriptors(self) -> dict[int, int]:
        """The gate's descriptors in a program to be held (as program's number -> ours)."""
        self.held += 1
        return {self.READY_FD: self._ready_write, self.RELEASE_FD: self._release_read}

    def open(self, timeout: float = 30) -> None:
        """Waits until every held program stands at the gate, then lets them all go."""
        deadline = time.monotonic() + timeout
        arrived = 0
        while arrived < self.held:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._ready_read], [], [], left)[0]:
                raise AssertionError(f"{arrived} of {self.held} programs reached the gate")
            arrived += len(os.read(self._ready_read, 256))
        self.close()

    def close(self) -> None:
        for name in ("_release_write", "_release_read", "_ready_read", "_ready_write"):
            fd = getattr(self, name)
            if fd is not None:
                os.close(fd)
                setattr(self, name, None)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


@dataclass(frozen=True)
class Cell:
    """One character cell of a screen, with DOS colour numbers."""
    char: str
    fore: int
    back: int


_COLOUR_NAMES = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


class DosScreen(pyte.Screen):
    """A pyte screen that keeps the bright foregrounds (SGR 90-97, or bold) apart, and clears
    on a form feed as a BBS caller's ANSI terminal does."""

    def select_graphic_rendition(self, *attrs, **kwargs):
        fg, bg, bold = self.cursor.attrs.fg, self.cursor.attrs.bg, self.cursor.attrs.bold
        for attr in attrs or (0,):
            if attr == 0:
                fg, bg, bold = "default", "default", False
            elif attr == 1:
                bold = True
            elif attr == 22:
                bold = False
            elif attr in graphics.FG_ANSI:
                fg = graphics.FG_ANSI[attr]
            elif attr in graphics.BG_ANSI:
                bg = graphics.BG_ANSI[attr]
            elif 90 <= attr <= 97:
                fg = "bright" + graphics.FG_AIXTERM[attr]
            elif 100 <= attr <= 107:
                bg = graphics.BG_AIXTERM[attr]
        self.cursor.attrs = self.cursor.attrs._replace(fg=fg, bg=bg, bold=bold)

    def form_feed(self):
        self.erase_in_display(2)
        self.cursor_position(1, 1)

    # Cursor moves and characters aimed past the screen's last row or column (which a real
    # terminal would clamp onto its edge, or scroll for), and line feeds that scrolled it.
    outside = 0

    def cursor_position(self, line=None, column=None):
        if (line or 1) > self.lines or (column or 1) > self.columns:
            self.outside += 1
        super().cursor_position(line, column)

    def draw(self, data):
        if self.cursor.x + len(data) > self.columns:
            self.outside += 1
        super().draw(data)

    def linefeed(self):
        if self.cursor.y == self.lines - 1:
            self.outside += 1
        super().linefeed()

    # What the terminal answers (a cursor position report), collected for the line; None for a
    # terminal that answers nothing.
    answers: list[str] | None = None

    def write_process_input(self, data):
        if self.answers is not None:
            self.answers.append(data)

    def cell(self, row: int, column: int) -> Cell:
        char = self.buffer[row - 1][column - 1]
        name = char.fg[6:] if char.fg.startswith("bright") else char.fg
        fore = _COLOUR_NAMES.index(name) if name in _COLOUR_NAMES else 7
        if char.fg.startswith("bright") or char.bold:
            fore |= 8
        back = _COLOUR_NAMES.index(char.bg) if char.bg in _COLOUR_NAMES else 0
        return Cell(char.data, fore, back)

    def text(self, row: int) -> str:
        return self.display[row - 1]


class _DosStream(pyte.Stream):
    basic = dict(pyte.Stream.basic, **{ctrl.FF: "form_feed"})


class _DosByteStream(pyte.ByteStream):
    basic = dict(pyte.ByteStream.basic, **{ctrl.FF: "form_feed"})


class TelnetDecoder:
    """Splits what a telnet endpoint sends into data bytes and commands."""

    def __init__(self):
        self.state = "data"
        self.commands: list[tuple[int, ...]] = []
        self._sub = bytearray()

    def feed(self, data: bytes) -> bytes:
        out = bytearray()
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif b in (WILL, WONT, DO, DONT):
                    self._sub = bytearray([b])
                    self.state = "option"
                elif b == SB:
                    self._sub = bytearray([SB])
                    self.state = "sub"
                else:
                    self.commands.append((b,))
                    self.state = "data"
            elif self.state == "option":
                self.commands.append((self._sub[0], b))
                self.state = "data"
            elif self.state == "sub":
                if b == IAC:
                    self.state = "sub-iac"
                else:
                    self._sub.append(b)
            elif self.state == "sub-iac":
                if b == SE:
                    self.commands.append(tuple(self._sub))
                    self.state = "data"
                else:
                    self._sub.append(b)
                    self.state = "sub"
        return bytes(out)


def _open_pty(raw: bool, rows=25, columns=80) -> tuple[int, int, str]:
    """A pseudo-terminal, raw or as a login terminal is (cooked, with echo): master, slave and
    the slave's device path."""
    master, slave = os.openpty()
    if raw:
        tty.setraw(slave)
    termios.tcsetwinsize(slave, (rows, columns))
    return master, slave, os.ttyname(slave)


class Visit:
    """One run of a program in a game directory (see the module's notes).

    program: the program file; TANGLO-M.OVL (the default) and TANGLO-S.OVL are started with
    the arguments "0" and start_param after _TANGLO.VER ("v8.20", when missing) and _TANGLO.POS
    ("0", start_param) are written (hand_over=False writes neither); any other program (such
    as "TANGLO") gets `args`, its command line.
    line: "pty", "stdio", "fd", "telnet" or None; port: the n of TANGLO_COM<n>.
    line_settings, line_size: the termios settings (as termios.tcgetattr gives them) and the
    rows and columns of a "pty" or "stdio" line's pseudo-terminal, as a BBS sets them up.
    terminal: the caller's terminal, one of TERMINALS (see the module's notes); with
    answers_held, it keeps its answers until the test calls release_answers(), as a terminal at
    the end of a slow line seems to the door to do.
    console: True for a console pseudo-terminal, "stdio" for one that is the program's standard
    input, output and error (TANGLO_CONSOLE unset), a value for TANGLO_CONSOLE ("none"), or None
    to leave it unset, as a BBS does; read_console=False keeps only the console's raw bytes (no
    screen), as benchmarks want.
    env: further variables (TANGLO_*; None unsets one, such as the TANGLO_COM<n> of the line);
    inherit: further descriptors for the program, its number -> ours (the program gets a copy);
    faketime/speed: see the module's notes. wall_clock: a WallClock that sets the wall clock
    alone, so that the test can step it while the program runs (see the module's notes).
    controlling_line=True (a "stdio" line) makes the line's terminal the program's controlling
    terminal, with the program in its foreground, as a BBS's pty is for the door it starts: a
    ^C typed while the terminal is still cooked then sends SIGINT.
    gate: a StartGate that holds the program at its start until the test opens the gate.
    user: run the program as this user id (with its own group and no other) through setpriv,
    as a BBS that runs its doors as its own user does; the test's pseudo-terminals are given to
    that user. The game directory must then be reachable by that user.
    console_size: the rows and columns of the console's pseudo-terminal, whose screen then has
    exactly that size (by default 25 by 80, with a row more on the screen for the line end
    that may follow the program's last screen).
    """

    def __init__(self, game: GameDir, start_param: str = "/L", line: str | None = None,
                 program: str = "TANGLO-M.OVL", args: list[str] | None = None, port: int = 1,
                 console: bool | str = True, env: dict[str, str] | None = None,
                 faketime: str | None = None, speed: float | None = None,
                 wall_clock: "WallClock | None" = None, hand_over: bool = True, read_console: bool = True,
                 line_settings: list | None = None, line_size: tuple[int, int] = (25, 80),
                 inherit: dict[int, int] | None = None, gate: StartGate | None = None,
                 controlling_line: bool = False, terminal: str = "cp437",
                 user: int | None = None, console_size: tuple[int, int] | None = None,
                 answers_held: bool = False):
        assert line in LINE_KINDS + (None,), line
        assert not controlling_line or line == "stdio", "only a stdio line is the terminal"
        assert terminal in TERMINALS, terminal
        assert user is None or (gate is None and not controlling_line), "setpriv runs it alone"
        self.game = game
        self.line = line
        self._lock = threading.Condition()
        self._fds: dict[int, str] = {}   # descriptor -> what it carries, for the reader
        self.console_raw = bytearray()
        self.caller_raw = bytearray()    # every byte from the line, telnet commands included
        self.caller_data = bytearray()   # the data bytes (telnet commands taken out)
        self.output = bytearray()        # the program's stdout (when not the line) and stderr
        self.telnet = TelnetDecoder() if line == "telnet" else None
        self._telnet_options: dict[tuple[int, int], bool] = {}  # (WILL or DO, option) -> on
        # One row more than the local screen: the program leaves the cursor below the 25 rows
        # when it gives the terminal back, and that line end must not scroll the screen.
        self.console_size = console_size
        rows, columns = console_size or (26, 80)
        self._console_screen = DosScreen(columns, rows)
        self._console_stream = _DosByteStream(self._console_screen)
        self._caller_screen = DosScreen(80, 25)
        if terminal != "silent":
            self._caller_screen.answers = []
        self._answers_held = answers_held
        self.held_answers = bytearray()  # what the terminal answered while its answers were held
        # A UTF-8 terminal (xterm) takes a form feed for a line feed, as pyte itself does.
        self._caller_stream = (pyte.Stream if terminal == "utf8" else _DosStream)(
            self._caller_screen)
        self.charset = "utf-8" if terminal == "utf8" else "cp437"
        self._caller_decoder = codecs.getincrementaldecoder(self.charset)(errors="replace")
        self._read_console = read_console
        self._expect_pos = 0
        self.status: int | None = None
        self.exited_at: float | None = None
        self._caller: int | socket.socket | None = None
        self._closed = False
        self._hangup = None
        self._taking: int | None = None
        self._line_slave: int | None = None
        self._console_slave: int | None = None

        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                       "HOME": os.environ.get("HOME", "/root"), "LANG": "C.UTF-8",
                       "TERM": "xterm"}
        environment.update(game.env)
        # A sanitizer build reports through these (they change nothing else): its findings end
        # the program with status 86, which no test takes for one of the program's own.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            environment[name] = os.environ.get(name, "exitcode=86")
        self._own_fds: list[int] = []    # the test's descriptors, closed by close()
        child: dict[int, int] = {}       # the program's descriptor number -> ours
        keep_open: list[int] = []        # slaves the test keeps open while the program runs

        self._console_master = None
        console_on_stdio = console == "stdio"
        if console_on_stdio:
            console = True
        if console is True:
            # A sysop's terminal is cooked until the program takes it over.
            self._console_master, slave, name = _open_pty(False, *(console_size or (25, 80)))
            self._console_slave = slave
            self.console_settings_at_start = termios.tcgetattr(slave)
            self._own_fds += [self._console_master, slave]
            self._fds[self._console_master] = "console"
            if not console_on_stdio:
                environment["TANGLO_CONSOLE"] = name
            if user is not None:
                os.chown(name, user, -1)
        elif console is not None:
            environment["TANGLO_CONSOLE"] = str(console)

        devnull = os.open(os.devnull, os.O_RDONLY | os.O_CLOEXEC)
        out_read, out_write = os.pipe()
        self._own_fds.append(out_read)
        self._fds[out_read] = "output"
        child[0], child[1], child[2] = devnull, out_write, out_write
        passed = [devnull, out_write]
        if console_on_stdio:
            # The sysop's terminal is standard input, output and error, as when the sysop
            # starts a program by hand.
            child[0] = child[1] = child[2] = self._console_slave

        com = f"TANGLO_COM{port}"
        if line in ("pty", "stdio"):
            # A serial device is raw; a BBS's pseudo-terminal on stdio is left as it comes.
            master, slave, name = _open_pty(raw=line == "pty", rows=line_size[0],
                                            columns=line_size[1])
            if line_settings is not None:
                termios.tcsetattr(slave, termios.TCSANOW, line_settings)
            self._line_slave = slave
            self.line_settings_at_start = termios.tcgetattr(slave)
            self._caller = master
            self._own_fds.append(master)
            self._fds[master] = "caller"
            if line == "pty":
                # The test keeps the slave open too, so that reading the master does not fail
                # before the program has opened the device.
                keep_open.append(slave)
                environment[com] = name
                if user is not None:
                    os.chown(name, user, -1)
            else:
                child[0] = child[1] = slave
                keep_open.append(slave)
                environment[com] = "stdio"
        elif line in ("fd", "telnet"):
            if line == "fd":
                mine, theirs = socket.socketpair()
            else:
                listener = socket.create_server(("127.0.0.1", 0))
                mine = socket.create_connection(listener.getsockname())
                theirs, _ = listener.accept()
                listener.close()
                mine.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            self._caller = mine
            self._fds[mine.fileno()] = "caller"
            child[3] = theirs.detach()
            passed.append(child[3])
            environment[com] = f"{line}:3"

        if faketime is not None or speed is not None or wall_clock is not None:
            environment["LD_PRELOAD"] = require_faketime()
            if linked_statically(game.path / "TANGLO-M.OVL"):
                raise RuntimeError(f"the programs in {game.path} are linked statically, which "
                                   "libfaketime cannot reach: build the end-to-end tests' build "
                                   "with -DTANGLO_STATIC=OFF (as scripts/test does)")
            # The preload comes before a sanitizer's runtime, which would refuse to start.
            asan = environment.get("ASAN_OPTIONS", "")
            environment["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "verify_asan_link_order=0"
        if wall_clock is not None:
            assert faketime is None and speed is None, "the wall clock file sets the clock"
            environment["FAKETIME_TIMESTAMP_FILE"] = str(wall_clock.path)
            environment["FAKETIME_NO_CACHE"] = "1"
            environment["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        elif faketime is not None or speed is not None:
            setting = f"@{faketime}" if faketime is not None else "+0"
            if speed is not None:
                setting += f" x{speed:g}"
            environment["FAKETIME"] = setting
            environment["FAKETIME_DONT_RESET"] = "1"
        for name, value in (env or {}).items():
            if value is None:
                environment.pop(name, None)
            else:
                environment[name] = value
        self.env = environment
        child.update(inherit or {})

        if program.upper() in ("TANGLO-M.OVL", "TANGLO-S.OVL") and args is None:
            if hand_over:
                if not game.exists("_TANGLO.VER"):
                    game.write_ver()
                game.write_pos(start_param)
            args = ["0", start_param]
        self.program = program
        self.args = list(args or [])

        executable, argv = str(game.path / program), [program] + self.args
        if gate is not None:
            child.update(gate.descriptors())
            argv = ["sh", "-c", StartGate.SCRIPT, executable] + self.args
            executable = "/bin/sh"
        # Each descriptor is first copied above 9, so that no copy lands on its own target.
        high = {fd: fcntl.fcntl(fd, fcntl.F_DUPFD_CLOEXEC, 10) for fd in set(child.values())}
        actions = [(os.POSIX_SPAWN_DUP2, high[fd], target) for target, fd in child.items()]
        for fd in self._fds:
            os.set_blocking(fd, False)
        # posix_spawn has no working-directory action before Python 3.13: the program file is
        # named by its full path and inherits the directory set here for the moment.
        with _CWD_LOCK:
            old_cwd = os.getcwd()
            os.chdir(game.path)
            try:
                self.started_at = time.monotonic()
                path = executable
                if controlling_line:
                    # setsid(1) starts a session on the same process (which leads no group
                    # here, so it does not fork) and takes standard input as its terminal.
                    path, argv = shutil.which("setsid"), ["setsid", "--ctty", executable] + argv[1:]
                if user is not None:
                    # setpriv(1) changes the user of the same process and execs the program.
                    path, argv = shutil.which("setpriv"), [
                        "setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups",
                        executable] + argv[1:]
                self.pid = os.posix_spawn(path, argv, environment, file_actions=actions,
                                          setsid=not controlling_line)
            finally:
                os.chdir(old_cwd)
        for fd in list(high.values()) + passed:
            os.close(fd)
        self._own_fds += keep_open
        self._pidfd = os.pidfd_open(self.pid)
        self._wake_read, self._wake_write = os.pipe()
        self._own_fds += [self._pidfd, self._wake_read, self._wake_write]
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()
        transcripts.started(self)

    # -- collecting ---------------------------------------------------------------------------

    def _read_loop(self):
        while True:
            with self._lock:
                if self._hangup is not None:
                    self._close_caller(self._hangup)
                    self._hangup = None
                    self._lock.notify_all()
                if self._taking is not None:
                    self._fds.pop(self._taking, None)
                    self._taking = None
                    self._lock.notify_all()
                fds = list(self._fds)
            wanted = fds + [self._wake_read] + ([self._pidfd] if self.status is None else [])
            poller = select.poll()
            for fd in wanted:
                poller.register(fd, select.POLLIN)
            ready = {fd for fd, _ in poller.poll()}
            if self._wake_read in ready:
                os.read(self._wake_read, 512)
                if self._closed:
                    return
            # The caller's line first, so that a console redraw never delays what it receives.
            for fd in sorted(fds, key=lambda fd: self._fds.get(fd) != "caller"):
                if fd in ready:
                    self._read_from(fd)
            if self._pidfd in ready and self.status is None:
                _, status = os.waitpid(self.pid, 0)
                for fd in fds:
                    while self._read_from(fd):
                        pass
                with self._lock:
                    self.status = os.waitstatus_to_exitcode(status)
                    self.exited_at = time.monotonic()
                    self._lock.notify_all()

    def _read_from(self, fd: int) -> bool:
        """Reads what waits on fd; False when nothing more is there."""
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            return False
        except OSError:  # EIO: the other side of a pseudo-terminal is gone
            data = b""
        with self._lock:
            kind = self._fds.get(fd)
            if kind is None:
                return False
            if not data:
                if kind != "console":
                    del self._fds[fd]
                    self._lock.notify_all()
                return False
            if kind == "console":
                self.console_raw += data
                if self._read_console:
                    self._console_stream.feed(data)
            elif kind == "caller":
                self.caller_raw += data
                payload = data
                if self.telnet:
                    seen = len(self.telnet.commands)
                    payload = self.telnet.feed(data)
                    self._answer_telnet(self.telnet.commands[seen:])
                self.caller_data += payload
                self._caller_stream.feed(self._caller_decoder.decode(payload))
                self._answer_terminal()
            else:
                self.output += data
            self._lock.notify_all()
        return True

    def _answer_terminal(self) -> None:
        """Sends what the caller's terminal answers (its cursor position reports)."""
        answers = self._caller_screen.answers
        if not answers:
            return
        data = "".join(answers).encode("ascii")
        answers.clear()
        if self._answers_held:
            self.held_answers += data
            return
        self._send_answer(data)

    def release_answers(self) -> None:
        """Sends the answers held back (answers_held), and every later one at once."""
        with self._lock:
            self._answers_held = False
            data, self.held_answers = bytes(self.held_answers), bytearray()
            self._send_answer(data)

    def _send_answer(self, data: bytes) -> None:
        caller = self._caller
        try:
            if isinstance(caller, socket.socket):
                caller.sendall(data)
            elif caller is not None:
                os.write(caller, data)
        except OSError:  # the door has gone
            pass

    def _answer_telnet(self, commands) -> None:
        """Answers the door's negotiation as a caller's telnet client does: it lets the door
        echo, suppress go-ahead and send binary, sends binary itself, refuses anything else,
        and answers only a request that changes an option (RFC 1143), so that the offer made
        again by each program of a visit goes unanswered."""
        answer = bytearray()
        for command in commands:
            if len(command) != 2 or command[0] not in (WILL, WONT, DO, DONT):
                continue
            verb, option = command
            # WILL/WONT are about the door's side of the option, DO/DONT about the caller's.
            side = WILL if verb in (WILL, WONT) else DO
            agreed = option in ((OPT_ECHO, OPT_SGA, OPT_BINARY) if side == WILL else
                                (OPT_BINARY,))
            on = self._telnet_options.get((side, option), False)
            if verb in (WILL, DO) and not on:
                self._telnet_options[(side, option)] = agreed
                yes, no = (DO, DONT) if side == WILL else (WILL, WONT)
                answer += bytes([IAC, yes if agreed else no, option])
            elif verb in (WONT, DONT) and on:
                self._telnet_options[(side, option)] = False
                answer += bytes([IAC, DONT if side == WILL else WONT, option])
        if answer and isinstance(self._caller, socket.socket):
            try:
                self._caller.sendall(answer)
            except OSError:  # the door has gone
                pass

    def _wait_for(self, predicate, timeout: float, what: str, after_exit: bool = False):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                result = predicate()
                if result is not None and result is not False:
                    return result
                if self.status is not None and not after_exit:
                    raise AssertionError(f"program ended (status {self.status}) before {what}"
                                         f"\n{self.describe()}")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out after {timeout} s waiting for {what}"
                                         f"\n{self.describe()}")
                self._lock.wait(left)

    # -- the caller's side --------------------------------------------------------------------

    def _decoded(self, data: bytes) -> str:
        """Bytes the caller received as the caller's terminal decodes them."""
        return data.decode(self.charset, errors="replace")

    def caller_text(self) -> str:
        """Everything the caller has received, decoded as the caller's terminal decodes it."""
        with self._lock:
            return self._decoded(bytes(self.caller_data))

    def expect(self, pattern: str | re.Pattern, timeout: float = 5) -> re.Match:
        """Waits until what the caller received (after the last match) holds the text or
        regular expression; returns the match and moves past it."""
        regex = pattern if isinstance(pattern, re.Pattern) else re.compile(re.escape(pattern))

        def search():
            match = regex.search(self._decoded(bytes(self.caller_data)), self._expect_pos)
            if match:
                self._expect_pos = match.end()
            return match
        return self._wait_for(search, timeout, f"the caller to receive {regex.pattern!r}")

    def wait_caller(self, predicate, timeout: float = 5, what: str = "the caller's line"):
        """Waits until predicate(all data bytes the caller received) gives a true value."""
        return self._wait_for(lambda: predicate(bytes(self.caller_data)) or None, timeout, what)

    def expect_shown(self, text: str, timeout: float = 5) -> re.Match:
        """Like expect for a plain text that may have colour and cursor sequences between its
        characters, as texts written in several colours have."""
        between = r"(?:\x1b\[[0-9;?]*[A-Za-z])*"
        return self.expect(re.compile(between.join(re.escape(c) for c in text)), timeout)

    def send(self, data: bytes | str, timeout: float = 10) -> None:
        """Types as the caller (bytes go out as they are, also on a telnet line; a text in the
        terminal's code page). Every byte is sent: while the line is full (the program does not
        read) this waits up to timeout."""
        if isinstance(data, str):
            data = data.encode(self.charset)
        caller = self._caller
        assert caller is not None, "this visit has no caller's line"
        # The line is non-blocking for the reader thread: a write may take only a part.
        fd = caller.fileno() if isinstance(caller, socket.socket) else caller
        left = memoryview(data)
        deadline = time.monotonic() + timeout
        while left:
            try:
                left = left[caller.send(left) if isinstance(caller, socket.socket) else
                            os.write(fd, left):]
                continue
            except BlockingIOError:
                pass
            writable = select.poll()
            writable.register(fd, select.POLLOUT)
            wait = deadline - time.monotonic()
            if wait <= 0 or not writable.poll(wait * 1000):
                raise AssertionError(f"the line took {len(data) - len(left)} of {len(data)} "
                                     f"bytes in {timeout} s\n{self.describe()}")

    def hangup(self) -> None:
        """The caller hangs up: closes the test's end of the line."""
        caller, self._caller = self._caller, None
        self._close_in_reader(caller)

    def close_console(self) -> None:
        """The sysop's terminal goes away (its window is closed): closes the test's end of it,
        without a signal to the program."""
        master, self._console_master = self._console_master, None
        if master is None:
            return
        self._close_in_reader(master)
        self._own_fds.remove(self._console_slave)
        os.close(self._console_slave)
        self._console_slave = None

    def _close_in_reader(self, end) -> None:
        """Has the reader thread close the test's end of the line or console, so that its poll
        never meets a closed descriptor."""
        if end is None:
            return
        with self._lock:
            self._hangup = end
            self._wake()
            while self._hangup is not None and self._reader.is_alive():
                self._lock.wait(1)

    def take_caller(self) -> int:
        """Stops collecting the caller's line and returns its descriptor (non-blocking), for a
        benchmark that reads it directly; hangup() and close() still close it."""
        fd = self._caller.fileno() if isinstance(self._caller, socket.socket) else self._caller
        with self._lock:
            self._taking = fd
            self._wake()
            while self._taking is not None and self._reader.is_alive():
                self._lock.wait(1)
        return fd

    def _close_caller(self, caller):
        fd = caller.fileno() if isinstance(caller, socket.socket) else caller
        self._fds.pop(fd, None)
        self.hung_up_at = time.monotonic()
        if isinstance(caller, socket.socket):
            try:
                caller.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            caller.close()
        else:
            self._own_fds.remove(caller)
            os.close(caller)

    def line_settings(self) -> list:
        """The termios settings of the caller's pseudo-terminal ("pty" and "stdio" lines) as
        they are now: [iflag, oflag, cflag, lflag, ispeed, ospeed, cc]."""
        assert self._line_slave is not None, "only pty and stdio lines are terminals"
        return termios.tcgetattr(self._line_slave)

    def line_foreground_group(self) -> int:
        """The foreground process group of the caller's pseudo-terminal ("pty" and "stdio")."""
        assert isinstance(self._caller, int), "only pty and stdio lines are terminals"
        return os.tcgetpgrp(self._caller)

    def console_settings(self) -> list:
        """The termios settings of the console's terminal as they are now."""
        assert self._console_slave is not None, "this visit has no console terminal"
        return termios.tcgetattr(self._console_slave)

    def caller_screen(self) -> list[str]:
        """The caller's ANSI terminal (80 by 25), one text per row."""
        with self._lock:
            return list(self._caller_screen.display)

    def wait_caller_screen(self, predicate, timeout: float = 5, what: str = "the caller's screen"):
        """Waits until predicate(the caller's screen rows) gives a true value; returns it."""
        return self._wait_for(lambda: predicate(list(self._caller_screen.display)) or None,
                              timeout, what)

    def caller_cell(self, row: int, column: int) -> Cell:
        with self._lock:
            return self._caller_screen.cell(row, column)

    # -- the sysop's side ---------------------------------------------------------------------

    def console_screen(self) -> list[str]:
        """The local screen as the sysop sees it, 25 rows of 80 characters."""
        with self._lock:
            return list(self._console_screen.display[:25])

    def console_text(self, row: int) -> str:
        with self._lock:
            return self._console_screen.text(row)

    def console_cell(self, row: int, column: int) -> Cell:
        with self._lock:
            return self._console_screen.cell(row, column)

    def console_cursor(self) -> tuple[int, int, bool]:
        """Row, column and visibility of the console's cursor."""
        with self._lock:
            cursor = self._console_screen.cursor
            return cursor.y + 1, cursor.x + 1, not cursor.hidden

    def expect_console(self, pattern: str | re.Pattern, timeout: float = 5) -> int:
        """Waits until the console screen shows the text (or regular expression) on one row;
        returns that row."""
        regex = pattern if isinstance(pattern, re.Pattern) else re.compile(re.escape(pattern))

        def find():
            for number, text in enumerate(self._console_screen.display[:25], 1):
                if regex.search(text):
                    return number
            return None
        return self._wait_for(find, timeout, f"the console to show {regex.pattern!r}")

    def wait_console(self, predicate, timeout: float = 5, what: str = "the console",
                     after_exit: bool = False):
        """Waits until predicate(console rows) gives a true value; returns it. With after_exit
        the wait goes on once the program has ended (for what others write on its terminal)."""
        return self._wait_for(lambda: predicate(list(self._console_screen.display[:25])) or None,
                              timeout, what, after_exit)

    def resize_console(self, rows: int, columns: int) -> None:
        """Gives the console's terminal a new size and tells the program, as a terminal
        emulator does (TIOCSWINSZ and SIGWINCH)."""
        with self._lock:
            termios.tcsetwinsize(self._console_slave, (rows, columns))
            self._console_screen.resize(rows, columns)
            self.console_size = (rows, columns)
        self.signal(signals.SIGWINCH)

    def console_outside(self) -> int:
        """How often the program drew past the console terminal's last row or column."""
        with self._lock:
            return self._console_screen.outside

    def press_local(self, keys: bytes | str) -> None:
        """Types on the sysop's keyboard (F7 is b"\\x1b[18~", see the constants)."""
        assert self._console_master is not None, "this visit has no console terminal"
        os.write(self._console_master, keys.encode() if isinstance(keys, str) else keys)

    # -- the process --------------------------------------------------------------------------

    def signal(self, sig: int = signals.SIGHUP) -> bool:
        """Sends the signal to the program; False when it had already ended. The signal goes
        through the process's pidfd, so that it never reaches another process that was given
        the number of a program that has ended."""
        try:
            signals.pidfd_send_signal(self._pidfd, sig)
        except ProcessLookupError:
            return False
        self.signalled_at = time.monotonic()
        return True

    def running(self) -> bool:
        with self._lock:
            return self.status is None

    def wait(self, timeout: float = 10) -> int:
        """Waits for the program's end; returns its exit status (-N for signal N)."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while self.status is None:
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"program still running after {timeout} s\n"
                                         f"{self.describe()}")
                self._lock.wait(left)
            return self.status

    def describe(self) -> str:
        """What the program showed so far, for failure messages."""
        console = "\n".join(r.rstrip() for r in self._console_screen.display[:25])
        caller = self._decoded(bytes(self.caller_data[-1500:]))
        return (f"--- console ---\n{console}\n--- caller (last bytes) ---\n{caller!r}\n"
                f"--- stdout/stderr ---\n{bytes(self.output[-1500:]).decode(errors='replace')}")

    def _wake(self):
        try:
            os.write(self._wake_write, b"!")
        except OSError:
            pass

    def close(self) -> None:
        """Kills the program if still running and releases everything."""
        if self._closed:
            return
        self._closed = True
        if self.running():
            try:
                os.kill(self.pid, signals.SIGKILL)
            except ProcessLookupError:
                pass
            try:
                self.wait(5)
            except AssertionError:
                pass
        self._wake()
        self._reader.join(5)
        transcripts.closing(self)
        if self._caller is not None:
            self._close_caller(self._caller)
            self._caller = None
        for fd in self._own_fds:
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def run_program(game: GameDir, args: list[str], env: dict[str, str],
                timeout: float = 60) -> subprocess.CompletedProcess:
    """Runs a program of the game directory with its command line (args[0] is the program's
    file), as a sysop's script or pipe does: standard input from /dev/null, no terminal, the
    environment exactly as given; gives its status and its standard output and error."""
    return subprocess.run(["./" + args[0]] + args[1:], cwd=game.path, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=timeout)


_CWD_LOCK = threading.Lock()

# The main menu's prompt row on the console: ten blanks, the sysop entry for a sysop, "> ".
MENU_PROMPT_ROW = re.compile(r"^ {10}(  \[S\] Sysop Maint)?> ")


def wait_main_menu(visit: Visit, timeout: float = 30) -> int:
    """Waits until the main menu asks for a key (on the caller's line too, when there is one);
    returns the console row of the prompt."""
    if visit.line is not None:
        visit.expect("> ", timeout)
    return visit.expect_console(MENU_PROMPT_ROW, timeout)


def make_seed_game(root: Path, installed: Path) -> Path:
    """The data files of a new game in root, made by a local visit that quits at the main menu
    (its clock twenty times faster when libfaketime is there and reaches the programs); returns
    root. The tests and the benchmarks all make their seed game here."""
    game = GameDir(root, installed)
    if transcripts.SEED_GAME is not None:
        return transcripts.copy_seed_game(root)
    game.write_pat()
    game.write_node(1)
    sped_up = faketime_library() and not linked_statically(installed / "TANGLO-M.OVL")
    speed = 20 if sped_up else None
    with Visit(game, "/L", speed=speed) as visit:
        try:
            wait_main_menu(visit, 60)
            visit.press_local("Q")
            status = visit.wait(30)
        except AssertionError as error:
            raise RuntimeError(f"the local visit that makes the seed game failed: {error}")
        if status != 0:
            raise RuntimeError(f"the local visit that makes the seed game ended with {status}\n"
                               + visit.describe())
    missing = [name for name in GAME_DATA_FILES if not game.exists(name)]
    if missing:
        raise RuntimeError(f"the seed game has no {', '.join(missing)}")
    return root


@contextlib.contextmanager
def scratch_game_install(prefix: str):
    """For benchmarks: a scratch directory with the build of TANGLO_BUILD_DIR installed and a
    seed game made; gives (scratch directory, installed programs, seed game's files) and removes
    it all afterwards."""
    with tempfile.TemporaryDirectory(prefix=prefix) as scratch:
        root = Path(scratch)
        installed = install(root / "install", BUILD_DIR)
        yield root, installed, make_seed_game(root / "seed", installed)
