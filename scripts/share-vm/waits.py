#!/usr/bin/python3
"""For a round that hangs in the VM: each program of the game stuck in a system call of the
kernel (state D), with the call and the file it names (read from the program's memory)."""
import os
import re

OPEN_CALLS = {257: 1, 2: 0, 4: 0, 6: 0, 82: 0, 87: 0, 262: 1, 21: 0, 269: 1, 439: 1}
for pid in filter(str.isdigit, os.listdir("/proc")):
    try:
        stat = open(f"/proc/{pid}/stat").read()
        if not re.search(r"\) D ", stat) or "TANGLO" not in stat:
            continue
        call = open(f"/proc/{pid}/syscall").read().split()
        number = int(call[0])
        name = ""
        if number in OPEN_CALLS:
            address = int(call[1 + OPEN_CALLS[number]], 16)
            with open(f"/proc/{pid}/mem", "rb") as memory:
                memory.seek(address)
                name = memory.read(300).split(b"\0")[0].decode(errors="replace")
        print(f"{pid} {stat.split()[1]} syscall {number} {name}")
    except (OSError, ValueError, IndexError):
        pass
