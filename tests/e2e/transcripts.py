"""The record of every byte a visit sent, for comparing two builds (scripts/compare-bytes).

When TANGLO_TRANSCRIPT_DIR is set, each Visit of a test leaves two files in that directory:
what the harness read from the caller's line (telnet commands included) and from the local
console, named by the test, the visit's place among the test's visits and the stream:

    test_door_exits.py_test_caller_hanging_up_at_a_prompt_pty_.01.line
    test_door_exits.py_test_caller_hanging_up_at_a_prompt_pty_.01.console

When the visit closes, what the programs still left on the line and the console is read up to
its end, so that the record does not depend on when the test stopped reading. Without the
variable nothing is recorded and the harness does what it always did.

TANGLO_SEED_GAME names a directory with the files a seed game's visit left (its data files, the
hand-over files, the log), which the session's seed game then copies instead of making a new one.
"""

from __future__ import annotations

import contextlib
import hashlib
import os
import re
import select
import shutil
import socket
import threading
import time
from pathlib import Path

DIRECTORY = os.environ.get("TANGLO_TRANSCRIPT_DIR")
# The data files of one game that every run's seed game copies, so that two runs (and two
# builds) show the same scrambles: a new game draws them from a seed taken from the clock.
SEED_GAME = os.environ.get("TANGLO_SEED_GAME")
# How long the end of a record may take to come: the program has ended, and no other process
# holds the line or the console, so what is left comes at once.
DRAIN_SECONDS = 5

_lock = threading.Lock()
_test: str | None = None      # the file name of the running test
_visits: list = []            # its visits still to be recorded
_started = 0                  # how many visits it has started


def file_stem(node_id: str) -> str:
    """A file name for a pytest test id, without its folders. One whose parameters have other
    characters than letters, digits and ".=-" (which are replaced), or that is long, is given
    a hash of the whole id, so that two tests never share a name."""
    path, _, test = node_id.partition("::")
    name = re.sub(r"[^A-Za-z0-9._=-]+", "_", Path(path).name + "::" + test)
    parameters = test[test.find("[") + 1:-1] if test.endswith("]") else ""
    if len(name) > 150 or re.search(r"[^A-Za-z0-9.=-]", parameters):
        name = name[:140] + "-" + hashlib.sha1(node_id.encode()).hexdigest()[:9]
    return name


@contextlib.contextmanager
def recording(node_id: str):
    """Names the visits started while the test runs; records those the test left open."""
    global _test, _started
    if DIRECTORY is None:
        yield
        return
    with _lock:
        _test, _started = file_stem(node_id), 0
    try:
        yield
    finally:
        with _lock:
            left = list(_visits)
        for visit in left:
            visit.close()
        with _lock:
            _test = None
            _visits.clear()


def started(visit) -> None:
    """Called when a visit has started: gives it its place among the test's visits."""
    global _started
    if DIRECTORY is None:
        return
    with _lock:
        if _test is None:  # a visit outside any test (the session's seed game)
            return
        _started += 1
        visit._transcript = f"{_test}.{_started:02d}"
        _visits.append(visit)


def closing(visit) -> None:
    """Called when a visit closes, after its program has ended and the harness has stopped
    reading, before the descriptors are closed: reads the rest and writes the record."""
    name = getattr(visit, "_transcript", None)
    if name is None:
        return
    with _lock:
        if visit in _visits:
            _visits.remove(visit)
    # The harness's own copies of the pseudo-terminals' slaves would keep their ends open.
    for slave in (visit._line_slave, visit._console_slave):
        if slave is not None and slave in visit._own_fds:
            visit._own_fds.remove(slave)
            os.close(slave)
    caller = visit._caller
    if caller is not None:
        visit.caller_raw += _rest(caller.fileno() if isinstance(caller, socket.socket) else caller)
    # (A test that takes the console away from the program has closed it itself.)
    if visit._console_master in visit._own_fds:
        visit.console_raw += _rest(visit._console_master)
    directory = Path(DIRECTORY)
    directory.mkdir(parents=True, exist_ok=True)
    streams = [("console", visit.console_raw)] if visit._console_master is not None else []
    if visit.line is not None:
        streams.insert(0, ("line", visit.caller_raw))
    for stream, data in streams:
        with open(directory / f"{name}.{stream}", "ab") as record:
            record.write(data)


def copy_seed_game(root: Path) -> Path:
    """The files of TANGLO_SEED_GAME copied into root, beside the installed programs."""
    shutil.copytree(SEED_GAME, root, dirs_exist_ok=True)
    return root


def _rest(fd: int) -> bytes:
    """What is still to read on fd up to its end (EOF, or EIO on a pseudo-terminal whose
    other side is closed)."""
    rest = bytearray()
    deadline = time.monotonic() + DRAIN_SECONDS
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return bytes(rest)
        try:
            data = os.read(fd, 65536)
        except BlockingIOError:
            continue
        except OSError:
            return bytes(rest)
        if not data:
            return bytes(rest)
        rest += data
