"""One game directory on a network share, mounted twice on this machine as two machines of a
board mount it: a private sshd on a loopback port and two sshfs mounts of the same directory,
each with its own client caches.

The sshd runs from a scratch directory with its own configuration, host key and authorized user
key, all made there; no system configuration is touched (only the privilege separation
directory /run/sshd is made when it is missing, as the sshd package's service would).

    with NetworkShare(scratch, export) as share:
        a = share.mount(scratch / "a", GUIDE_OPTIONS)
        b = share.mount(scratch / "b", GUIDE_OPTIONS)

`missing_tools()` names what this machine lacks for it (FUSE, sshd, sshfs), for a skip message.
`make_board` lays out a game directory for ten nodes, `start_node` starts node n's caller on a
machine's mount, and `outcome` tells how the lock check answered that caller.
"""

from __future__ import annotations

import getpass
import os
import re
import shutil
import socket
import subprocess
import time
from pathlib import Path

from tanglo_harness import GameDir, Visit

SSHD = "/usr/sbin/sshd"
# sshfs as it comes: its own attribute and directory caches, the kernel's one-second ones.
DEFAULT_OPTIONS: tuple[str, ...] = ()
# The options of the sysop's guide: no cache in sshfs (dir_cache=no, formerly cache=no), none in
# the kernel.
GUIDE_OPTIONS = ("dir_cache=no", "attr_timeout=0", "entry_timeout=0", "negative_timeout=0")


def missing_tools() -> str | None:
    """Why one directory cannot be mounted twice over sshfs here, or None when it can."""
    if not os.path.exists("/dev/fuse"):
        return "no /dev/fuse: FUSE is not available here"
    if not os.access("/dev/fuse", os.R_OK | os.W_OK):
        return "/dev/fuse cannot be opened by this user"
    for tool, package in ((SSHD, "openssh-server"), ("ssh-keygen", "openssh-client"),
                          ("sshfs", "sshfs"), ("fusermount3", "fuse3")):
        if shutil.which(tool) is None:
            return f"{tool} is missing (Debian package {package})"
    if os.geteuid() != 0:
        return "sshd with its own configuration runs as root here; this user is not root"
    return None


def free_port() -> int:
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class NetworkShare:
    """A private sshd that serves `export`, and the sshfs mounts made of it."""

    def __init__(self, scratch: Path, export: Path):
        self.scratch = Path(scratch)
        self.export = Path(export)
        self.user = getpass.getuser()
        self.port = 0
        self.mounts: list[Path] = []
        self._sshd: subprocess.Popen | None = None
        self._keys = self.scratch / "sshd"

    def __enter__(self) -> NetworkShare:
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def start(self) -> None:
        self._keys.mkdir(parents=True, exist_ok=True)
        for name in ("host_key", "user_key"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            str(self._keys / name)], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(self._keys / "user_key.pub", self._keys / "authorized_keys")
        Path("/run/sshd").mkdir(mode=0o755, exist_ok=True)
        self.port = free_port()
        config = self._keys / "sshd_config"
        config.write_text(f"""Port {self.port}
ListenAddress 127.0.0.1
HostKey {self._keys / "host_key"}
PidFile none
AuthorizedKeysFile {self._keys / "authorized_keys"}
AllowUsers {self.user}
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
StrictModes no
UsePAM no
UseDNS no
PrintMotd no
MaxStartups 50
Subsystem sftp internal-sftp
""")
        log = open(self._keys / "sshd.log", "wb")
        self._sshd = subprocess.Popen([SSHD, "-D", "-e", "-f", str(config)],
                                      stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        deadline = time.monotonic() + 10
        while True:
            if self._sshd.poll() is not None:
                raise RuntimeError(f"sshd stopped at once: {self.log()}")
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.5).close()
                return
            except OSError:
                if time.monotonic() > deadline:
                    raise RuntimeError(f"sshd does not listen on port {self.port}: {self.log()}")
                time.sleep(0.05)

    def log(self) -> str:
        path = self._keys / "sshd.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def mount(self, at: Path, options: tuple[str, ...] | list[str],
              directory: Path | None = None) -> Path:
        """Mounts the served directory (or a directory under it) at `at` with the sshfs options
        (and those of the key login); returns `at`."""
        at = Path(at)
        at.mkdir(parents=True, exist_ok=True)
        login = ["IdentityFile=" + str(self._keys / "user_key"), "IdentitiesOnly=yes",
                 "UserKnownHostsFile=/dev/null", "StrictHostKeyChecking=no", "BatchMode=yes",
                 "LogLevel=ERROR"]
        command = ["sshfs", "-F", "/dev/null", "-p", str(self.port),
                   f"{self.user}@127.0.0.1:{directory or self.export}", str(at),
                   "-o", ",".join(login + list(options))]
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)
        if done.returncode != 0:
            raise RuntimeError(f"sshfs could not mount {at}: {done.stderr.strip()}\n{self.log()}")
        self.mounts.append(at)
        return at

    def close(self) -> None:
        for at in reversed(self.mounts):
            if subprocess.run(["fusermount3", "-u", str(at)], capture_output=True).returncode:
                subprocess.run(["fusermount3", "-u", "-z", str(at)], capture_output=True)
        self.mounts.clear()
        if self._sshd is not None and self._sshd.poll() is None:
            self._sshd.terminate()
            try:
                self._sshd.wait(5)
            except subprocess.TimeoutExpired:
                self._sshd.kill()
                self._sshd.wait(5)
        self._sshd = None


# What the lock check answers a caller: the main menu (inside the game), the game-in-use
# notice, or a run-time error.
OUTCOME = re.compile(r"(?P<menu>MAIN MENU)|(?P<fatal>Fatal Error: *\d+)|"
                     r"TANGLO is currently in use by (?P<name>.*?) on Node #(?P<node>\d*)")


def caller_name(n: int) -> str:
    return f"CALLER {n}"


def make_board(path: Path, installed: Path, seed: Path, nodes: int = 10) -> GameDir:
    """A game directory with the programs, the data files of `seed`, and nodes 1 to `nodes`,
    each with its drop file (caller_name(n) on node n) in G:\\NODE<n>."""
    game = GameDir(path, installed)
    game.copy_files(seed)
    game.write_pat()
    game.write_ver()
    for n in range(1, nodes + 1):
        game.write_node(n)
        game.write_door_sys(node=str(n), name=caller_name(n))
    return game


def start_node(game: GameDir, n: int, **kwargs) -> Visit:
    """Starts the game on node n in the game directory as that machine sees it (drive G: is
    its mount), as the launcher would, with the caller on a socket."""
    kwargs.setdefault("console", "none")
    return Visit(game, args=["0", GameDir.node_file(n)], hand_over=False, line="fd", **kwargs)


def outcome(visit: Visit, timeout: float = 30) -> tuple[str, str]:
    """How the lock check answered: ("menu", ""), ("in use", "name/node"), ("fatal", the error
    line), or ("ended", status) for a program that ended without any of them."""
    try:
        match = visit.expect(OUTCOME, timeout)
    except AssertionError:
        if visit.running():
            raise
        return "ended", str(visit.status)
    if match.group("menu"):
        return "menu", ""
    if match.group("fatal"):
        return "fatal", match.group("fatal")
    return "in use", f"{match.group('name')}/{match.group('node')}"
