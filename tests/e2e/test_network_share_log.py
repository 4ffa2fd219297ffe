"""The visit log of nodes on two machines that share one game directory, imitated on this
machine as in test_network_share.py: one directory served by a private sshd and mounted twice
with sshfs, each mount with its own client caches. sshfs keeps record locks on each machine
only; every line must still reach the one log on the share whole, through its roll-over.

Boards of its own, so that the storm of runs here leaves the caches of the other share tests
as they were."""

import os
import re
import subprocess
import threading

import pytest

from share_mounts import missing_tools
from tanglo_harness import GameDir
# The boards of the share tests, made anew for this module: two mounts for each mount mode.
from test_network_share import MODES, boards  # noqa: F401

MISSING = missing_tools()
pytestmark = pytest.mark.skipif(MISSING is not None,
                                reason=f"no network share can be mounted here: {MISSING}")


LOG_LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d [+-]\d{4} pid (\d+) node (\d+|-) \S+ \S.*$")
# A log some 200 lines short of its size, so that it rolls over while both machines write.
EARLIER_LINE = "2027-01-03 02:03:40 +0100 pid {pid} node 1 TANGLO-M.OVL end CALLER {n:05}: quit\n"
EARLIER = "".join(EARLIER_LINE.format(pid=1_000_000 + n, n=n)
                  for n in range((1024 * 1024 - 20_000) // len(EARLIER_LINE.format(pid=0, n=0))))


def log_lines_of(server: GameDir) -> list[str]:
    """The lines of the old and the current log as the server holds them."""
    text = b"".join(server.read(name) for name in ("TANGLO.OLD", "TANGLO.LOG")
                    if server.exists(name)).decode("utf-8", "replace")
    assert text.endswith("\n"), text[-300:]
    return text.splitlines()


@pytest.mark.parametrize("mode", MODES)
def test_log_lines_of_two_machines_writing_at_once_stay_whole(boards, mode):
    """Five sysop's lock resets on each machine at once, one after another, each writing one
    line to the log, which rolls over on the way: every line is whole, the earlier lines all
    kept in the old log, nothing left beside the two logs; with the guide's options none lost.
    (With sshfs's defaults, which keep their own view of names and lengths for up to 20 s, a
    program may still miss the log past its 2 s bound around the roll-over: about once in
    1,000 lines here.)"""
    server, machines = boards[mode].server, boards[mode].machines.values()
    server.write("TANGLO.LOG", EARLIER.encode())
    if server.exists("TANGLO.OLD"):
        server.path.joinpath("TANGLO.OLD").unlink()
    runs_each = 100
    pids: list[int] = []
    failures: list[str] = []

    def resets(machine: GameDir) -> None:
        for _ in range(runs_each):
            run = subprocess.Popen(["./TANGLO", "/R"], cwd=machine.path,
                                   env=os.environ | machine.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            pids.append(run.pid)
            if run.wait(60) not in (0, 2):
                failures.append(f"{machine.path}: status {run.returncode}")

    threads = [threading.Thread(target=resets, args=(machine,))
               for machine in machines for _ in range(5)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    lines = log_lines_of(server)
    torn = [line for line in lines if not LOG_LINE.match(line)]
    assert not torn, torn[:5]
    by_pid: dict[int, int] = {}
    for line in lines:
        pid = int(LOG_LINE.match(line).group(1))
        by_pid[pid] = by_pid.get(pid, 0) + 1
    lost = [pid for pid in pids if by_pid.get(pid) != 1]
    assert len(lost) <= (0 if mode == "guide" else 3), \
        f"{len(lost)} of {len(pids)} runs have no single line"
    old = server.read("TANGLO.OLD").decode()
    assert old.startswith(EARLIER), f"the old log holds {len(old)} bytes: {old[:300]}"
    beside = sorted(p.name for p in server.path.glob("TANGLO.*")
                    if p.name not in ("TANGLO.LOG", "TANGLO.OLD"))
    assert not [name for name in beside if "LOG" in name or "OLD" in name], beside
