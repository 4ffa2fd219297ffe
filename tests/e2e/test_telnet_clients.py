"""Tanglo played with real telnet client programs, as a caller at home plays it: the door gets the
caller's socket as `TANGLO_COM1=telnet:3` (accepted here and passed on, as a BBS's socket door
does), and the client program runs in a pseudo-terminal that the test drives as the caller's
keyboard and reads as the caller's screen, a UTF-8 terminal that answers a cursor position
request as xterm does. Each client plays a whole visit (the menu, a level, a guess, quit), and
a hang-up (the client killed, or its terminal closed) at the menu and at a line input each end
the visit within seconds, releasing the lock.
"""

import codecs
import os
import re
import select
import shutil
import socket
import subprocess
import termios
import threading
import time
from dataclasses import dataclass

import pyte
import pytest

from game_steps import (BOARD_PROMPT, ESCAPES, GUESS, ends_within_seconds, needs_faketime, shown,
                        try_word, wait_menu)
from tanglo_harness import IAC, DosScreen


@dataclass(frozen=True)
class Client:
    """A caller's client program: its command (PORT stands for the door's port), its Debian
    package, whether it speaks telnet (socat passes the door's bytes through as they are), and
    the node's TANGLO_CHARSET1 (None: unset, so that the door asks the terminal through the
    client; "utf8" names the terminal's code page)."""
    name: str
    command: tuple
    package: str
    telnet: bool = True
    charset: str | None = None


CLIENTS = [
    Client("inetutils-telnet", ("inetutils-telnet", "127.0.0.1", "PORT"), "inetutils-telnet"),
    # Debian's netkit telnet is the one built with SSL; without -z ssl it is plain telnet.
    Client("netkit-telnet", ("telnet-ssl", "127.0.0.1", "PORT"), "telnet-ssl", charset="utf8"),
    Client("libtelnet", ("telnet-client", "127.0.0.1", "PORT"), "libtelnet-utils",
           charset="utf8"),
    Client("socat", ("socat", "-,raw,echo=0", "TCP:127.0.0.1:PORT"), "socat", telnet=False),
]


class _Terminal(DosScreen):
    """The caller's terminal: it answers what the door asks (a cursor position report) on the
    keyboard, as xterm does."""

    def __init__(self, columns, rows, answer):
        super().__init__(columns, rows)
        self._answer = answer

    def write_process_input(self, data):
        self._answer(data.encode("ascii"))


class ClientCall:
    """A client program connected to the door, in a pseudo-terminal of 80 by 25.

    It has the caller's side of a Visit (send, expect, line, describe), so that the shared game
    steps drive it; the console and the program's end are the door's visit's."""

    line = "telnet"

    def __init__(self, client: Client, port: int):
        self.client = client
        self._master, slave = os.openpty()
        os.set_blocking(self._master, False)
        termios.tcsetwinsize(slave, (25, 80))
        self._lock = threading.Condition()
        self.raw = bytearray()
        self._text = ""
        self._expect_pos = 0
        self._decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")
        self.screen = _Terminal(80, 25, self.send)
        self._stream = pyte.Stream(self.screen)
        command = [str(port) if "PORT" == part else part.replace("PORT", str(port))
                   for part in client.command]
        environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "xterm",
                       "LANG": "C.UTF-8", "HOME": os.environ.get("HOME", "/root")}
        # setsid(1) makes the terminal the client's controlling terminal, so that closing it
        # hangs the client up as closing a terminal window does.
        self.process = subprocess.Popen([shutil.which("setsid"), "--ctty"] + command,
                                        stdin=slave, stdout=slave, stderr=slave,
                                        env=environment, close_fds=True)
        os.close(slave)
        self.door = None
        # The reader thread alone closes the terminal (on request, through the wake pipe), so
        # that it never waits on a descriptor closed under it.
        self._wake_read, self._wake_write = os.pipe()
        self._reader = threading.Thread(target=self._read_loop, daemon=True)
        self._reader.start()

    def _read_loop(self):
        poller = select.poll()
        poller.register(self._master, select.POLLIN)
        poller.register(self._wake_read, select.POLLIN)
        while True:
            ready = {fd for fd, _ in poller.poll()}
            with self._lock:
                if self._wake_read in ready:
                    os.close(self._master)
                    self._master = -1
                    self._lock.notify_all()
                    return
                try:
                    data = os.read(self._master, 65536)
                except BlockingIOError:
                    continue
                except OSError:  # EIO: the client has gone
                    data = b""
                if not data:
                    self._lock.notify_all()
                    return
                self.raw += data
                text = self._decoder.decode(data)
                self._text += text
                self._stream.feed(text)
                self._lock.notify_all()

    def send(self, data, timeout: float = 10) -> None:
        """Types on the caller's keyboard."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        deadline = time.monotonic() + timeout
        while data:
            try:
                data = data[os.write(self._master, data):]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise AssertionError(f"the client's terminal took no keys\n{self.describe()}")
                select.select([], [self._master], [], 0.1)
            except OSError:  # the terminal is closed
                return

    def expect(self, pattern, timeout: float = 5) -> re.Match:
        """Waits until the caller's screen has been sent the text or regular expression (after
        the last match); returns the match and moves past it."""
        regex = pattern if isinstance(pattern, re.Pattern) else re.compile(re.escape(pattern))
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                match = regex.search(self._text, self._expect_pos)
                if match:
                    self._expect_pos = match.end()
                    return match
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"timed out after {timeout} s waiting for the caller "
                                         f"to see {regex.pattern!r}\n{self.describe()}")
                self._lock.wait(min(left, 0.5))

    def position(self) -> int:
        """Where the next expect starts looking, in the text received."""
        with self._lock:
            return self._expect_pos

    def text(self, start: int, end: int) -> str:
        with self._lock:
            return self._text[start:end]

    def screen_rows(self) -> list[str]:
        with self._lock:
            return list(self.screen.display)

    # The door's side, for the shared steps.
    def expect_console(self, pattern, timeout: float = 5):
        return self.door.expect_console(pattern, timeout)

    def wait(self, timeout: float = 10) -> int:
        return self.door.wait(timeout)

    def describe(self) -> str:
        with self._lock:
            screen = "\n".join(row.rstrip() for row in self.screen.display)
            tail = self._text[-800:]
        door = self.door.describe() if self.door is not None else ""
        return f"--- {self.client.name}'s screen ---\n{screen}\n--- last text ---\n{tail!r}\n{door}"

    def client_ends(self, timeout: float = 10) -> int:
        return self.process.wait(timeout)

    def kill(self) -> None:
        """The client is killed: the kernel closes its connection."""
        self.process.kill()
        self.process.wait(10)

    def close_terminal(self) -> None:
        """The caller closes the client's terminal window: the client is hung up."""
        self._stop_reading()
        self.process.wait(10)

    def _stop_reading(self) -> None:
        if self._reader.is_alive():
            os.write(self._wake_write, b"!")
            self._reader.join(5)
        if self._master >= 0:  # the reader ended when the client had gone
            os.close(self._master)
            self._master = -1

    def close(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self._stop_reading()
        os.close(self._wake_read)
        os.close(self._wake_write)


@pytest.fixture
def client_call(seeded_game_dir, start_visit, request):
    """The client of the test's parameter connected to node 1's door, which the launcher
    starts on the accepted socket; the call and the game directory."""
    client = request.param
    if shutil.which(client.command[0]) is None:
        pytest.skip(f"{client.command[0]} is not installed (Debian package {client.package})")
    game = seeded_game_dir
    game.write_node(1, bbs_name="THE BOARD")
    game.write_door_sys(name="John Doe")
    listener = socket.create_server(("127.0.0.1", 0))
    listener.settimeout(10)
    call = ClientCall(client, listener.getsockname()[1])
    try:
        accepted, _ = listener.accept()
        listener.close()
        call.door = start_visit(game, program="TANGLO", args=["_TANGLO.C01"],
                                env={"TANGLO_COM1": "telnet:3",
                                     "TANGLO_CHARSET1": client.charset},
                                inherit={3: accepted.fileno()}, speed=10)
        accepted.close()
        yield call, game
    finally:
        listener.close()
        call.close()


clients = pytest.mark.parametrize("client_call", CLIENTS, ids=[c.name for c in CLIENTS],
                                  indirect=True)


@needs_faketime
@clients
def test_whole_visit(client_call):
    call, game = client_call
    wait_menu(call)
    assert game.lock() == ["JOHN DOE", "1"]
    # The screens clear on the terminal, which shows the title's frame in UTF-8 at the top.
    rows = call.screen_rows()
    assert rows[0].startswith(" \u2554\u2550\u2550"), call.describe()
    assert any("MAIN MENU" in row for row in rows), call.describe()
    if call.client.telnet:
        # The client takes the door's option negotiation: none of it reaches the screen.
        assert IAC not in call.raw
    else:
        # socat speaks no telnet: the door's offers reach the caller's terminal as bytes, which
        # a UTF-8 terminal shows as a few unknown characters before the first screen clears.
        assert call.raw.startswith(bytes([IAC])), bytes(call.raw[:20])
    call.send("1")
    call.expect(BOARD_PROMPT, 10)
    # Each Enter of the client (CR LF or a bare CR) is one: S1 asks for a guess, and the
    # guess typed next is the one judged (a second Enter would have judged an empty guess).
    assert try_word(call, 1) == GUESS
    asked = call.position()
    call.send("XQXQX\r")
    judged = call.expect(shown("Sorry, Maybe Next Time ! "), 10)
    assert re.sub(ESCAPES, "", call.text(asked, judged.start())).strip() == "XQXQX"
    call.expect(BOARD_PROMPT, 10)
    call.send("Q\r")
    wait_menu(call, 10)
    call.send("Q")
    call.expect(shown("Closing Door and Returning you to THE BOARD"), 10)
    assert call.wait(20) == 0, call.describe()
    assert game.lock() is None
    # The door's end closes the connection, and the client ends.
    call.client_ends(10)


@needs_faketime
@clients
@pytest.mark.parametrize("hang_up", ["kill", "close_terminal"])
@pytest.mark.parametrize("at", ["menu", "line input"])
def test_hang_up(client_call, at, hang_up):
    call, game = client_call
    wait_menu(call)
    if at == "line input":
        call.send("1")
        call.expect(BOARD_PROMPT, 10)
        assert try_word(call, 1) == GUESS
        call.send("WRO")
        call.expect("WRO", 10)
    getattr(call, hang_up)()
    ends_within_seconds(call, game)
