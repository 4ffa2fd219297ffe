#!/usr/bin/python3
"""Measures the door's caller's line against `cat` on the same kind of endpoint, run by hand:

    /usr/bin/python3 bench/idle_and_echo.py [--idle 30] [--keys 500] [--paste 1000]
                                            [--lines pty,stdio,fd,telnet] [--no-console]

For every kind of line the door waits at the line prompt of a level board while `cat` waits on
an endpoint of the same kind; the script prints, for both and as the ratio door/cat:
processor time and voluntary context switches over the idle seconds (from /proc), key echo
latency (median and 99th percentile), the time until a pasted block is fully echoed (median of
21 pastes), and the time from the caller's hang-up until the process has exited. cat's terminal
line (pty, stdio) has the settings that the door gave its own. The door
draws its console on a pseudo-terminal that a process of its own reads, as a sysop's terminal
does, so that the console's bytes cost the script nothing while it times door and cat
(--no-console: none).
The build comes from TANGLO_BUILD_DIR (default /work/main/build).
"""

import argparse
import os
import select
import statistics
import subprocess
import sys
import termios
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests" / "e2e"))

from tanglo_harness import LINE_KINDS, GameDir, Visit, scratch_game_install  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
PASTE_ROUNDS = 21

# cat on the endpoint that the door would get from TANGLO_COM1. A terminal line (pty, stdio)
# comes set as the door set its own (raw, and the node's flow control), so that the system's
# work for the line's settings weighs on both alike.
CAT_SCRIPT = """#!/bin/sh
case "$TANGLO_COM1" in
    stdio) exec cat ;;
    fd:*|telnet:*) exec cat <&3 >&3 ;;
    *) exec cat <"$TANGLO_COM1" >"$TANGLO_COM1" ;;
esac
"""


def process_usage(pid: int) -> tuple[float, int]:
    """Processor seconds (user + system) and voluntary context switches so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
    switches = 0
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("voluntary_ctxt_switches:"):
            switches = int(line.split()[1])
    return cpu, switches


def make_game(root: Path, installed: Path, seed: Path | None) -> GameDir:
    game = GameDir(root, installed)
    game.write_pat()
    game.write_node(1)
    game.write_door_sys(seconds="9000", minutes="150")
    if seed is not None:
        game.copy_files(seed)
    game.write("CAT.SH", CAT_SCRIPT)
    (root / "CAT.SH").chmod(0o755)
    return game


class DrainedConsole:
    """A pseudo-terminal for the door's console whose output `cat` reads and throws away, in a
    process of its own: the harness's reader (a thread of this script) would take the console's
    bytes between the timings, and so lengthen those of cat more than the door's own."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        termios.tcsetwinsize(self.slave, (25, 80))
        self.name = os.ttyname(self.slave)
        self.reader = subprocess.Popen(["cat"], stdin=self.master, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)

    def close(self):
        # With the last slave closed, the master reads end of file (EIO), and cat ends.
        os.close(self.slave)
        self.reader.wait(10)
        os.close(self.master)


def start_door(game: GameDir, line: str, console: DrainedConsole | None) -> Visit:
    """A node visit waiting at the line prompt of the level 1 board."""
    visit = Visit(game, "_TANGLO.C01", line=line, read_console=False,
                  console=console.name if console is not None else "none")
    visit.expect("> ", 30)
    visit.send(b"1")
    visit.expect("=Quit", 30)
    visit.expect(">> ", 30)
    return visit


def start_cat(game: GameDir, line: str, line_settings: list | None) -> Visit:
    visit = Visit(game, program="CAT.SH", args=[], line=line, line_settings=line_settings)
    # Once cat echoes, it has the endpoint open.
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        visit.send(b".")
        try:
            visit.expect(".", 0.2)
            return visit
        except AssertionError:
            continue
    raise RuntimeError(f"cat on {line} does not echo")


def read_until(fd: int, count: int, byte: bytes, timeout: float = 10) -> None:
    """Reads the line until `count` more copies of `byte` have come."""
    poller = select.poll()
    poller.register(fd, select.POLLIN)
    deadline = time.monotonic() + timeout
    while count > 0:
        if not poller.poll(max(deadline - time.monotonic(), 0) * 1000):
            raise RuntimeError("the echo did not come")
        count -= os.read(fd, 65536).count(byte)


def echo_latency(fd: int, key: bytes) -> float:
    start = time.perf_counter()
    os.write(fd, key)
    read_until(fd, 1, key)
    return time.perf_counter() - start


def paste_time(fd: int, size: int) -> float:
    start = time.perf_counter()
    os.write(fd, b"K" * size)
    read_until(fd, size, b"K", 30)
    return time.perf_counter() - start


def hangup_time(visit: Visit) -> float:
    visit.hangup()
    visit.wait(10)
    return visit.exited_at - visit.hung_up_at


def percentile(values: list[float], fraction: float) -> float:
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(fraction * (len(ordered) - 1))))]


def ratio(a: float, b: float) -> str:
    return f"{a / b:.2f}" if b > 0 else ("1.00" if a == 0 else "inf")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--idle", type=float, default=30, help="idle seconds (default 30)")
    parser.add_argument("--keys", type=int, default=500, help="keys echoed one by one")
    parser.add_argument("--paste", type=int, default=1000, help="bytes pasted at once")
    parser.add_argument("--no-console", action="store_true",
                        help="run the door without a console terminal (TANGLO_CONSOLE=none)")
    parser.add_argument("--lines", default=",".join(LINE_KINDS),
                        help="kinds of line, from " + ",".join(LINE_KINDS))
    options = parser.parse_args()
    lines = [kind for kind in options.lines.split(",") if kind]

    with scratch_game_install("tanglo-bench-") as (root, installed, seed):
        runs = {}
        consoles = []
        for kind in lines:
            console = None if options.no_console else DrainedConsole()
            if console is not None:
                consoles.append(console)
            door = start_door(make_game(root / f"door-{kind}", installed, seed), kind, console)
            settings = door.line_settings() if kind in ("pty", "stdio") else None
            cat = start_cat(make_game(root / f"cat-{kind}", installed, None), kind, settings)
            runs[kind] = {"door": door, "cat": cat}

        print(f"Idle at the prompt for {options.idle:g} s (door and cat on every line at once)...",
              flush=True)
        before = {(k, who): process_usage(v.pid) for k, r in runs.items() for who, v in r.items()}
        time.sleep(options.idle)
        idle = {}
        for (kind, who), (cpu0, sw0) in before.items():
            cpu1, sw1 = process_usage(runs[kind][who].pid)
            idle[kind, who] = (cpu1 - cpu0, sw1 - sw0)

        results = {}
        for kind, run in runs.items():
            print(f"Echo, paste and hang-up on {kind}...", flush=True)
            # Door and cat take turns key by key and paste by paste, so that the load of the
            # machine weighs on both alike.
            # The script reads the line itself, without the harness's reader in between.
            fds = {who: visit.take_caller() for who, visit in run.items()}
            latencies = {"door": [], "cat": []}
            for i in range(options.keys):
                key = b"ABCDEFGHIJ"[i % 10:i % 10 + 1]
                for who, fd in fds.items():
                    latencies[who].append(echo_latency(fd, key))
            pastes = {"door": [], "cat": []}
            for _ in range(PASTE_ROUNDS):
                for who, fd in fds.items():
                    pastes[who].append(paste_time(fd, options.paste))
            for who, visit in run.items():
                results[kind, who] = {
                    "cpu": idle[kind, who][0], "wakeups": idle[kind, who][1],
                    "median": statistics.median(latencies[who]),
                    "p99": percentile(latencies[who], 0.99),
                    "paste": statistics.median(pastes[who]), "hangup": hangup_time(visit)}
                visit.close()
        for console in consoles:
            console.close()

    print()
    print(f"{'line':7} {'who':4} {'idle cpu s':>10} {'wake-ups':>8} {'echo med ms':>11} "
          f"{'echo p99 ms':>11} {'paste ms':>9} {'hang-up ms':>10}")
    for kind in lines:
        for who in ("door", "cat"):
            r = results[kind, who]
            print(f"{kind:7} {who:4} {r['cpu']:10.3f} {r['wakeups']:8d} {r['median'] * 1e3:11.3f} "
                  f"{r['p99'] * 1e3:11.3f} {r['paste'] * 1e3:9.3f} {r['hangup'] * 1e3:10.1f}")
        d, c = results[kind, "door"], results[kind, "cat"]
        print(f"{kind:7} door/cat: echo median {ratio(d['median'], c['median'])} "
              f"(target <= 1.2), echo p99 {ratio(d['p99'], c['p99'])}, "
              f"paste {ratio(d['paste'], c['paste'])} (target <= 2), "
              f"door idle wake-ups {d['wakeups']} (target 0), "
              f"door hang-up {d['hangup'] * 1e3:.0f} ms (target <= 1000)")


if __name__ == "__main__":
    main()
