import pytest, re
from tanglo_harness import DosScreen, _DosByteStream

def test_dbg(seeded_game_dir, start_visit):
    game = seeded_game_dir
    game.hold_lock_on_node_two()
    visit = start_visit(game, "_TANGLO.C01", line="telnet", speed=10, console_size=(5, 20))
    visit.wait(20)
    raw = bytes(visit.console_raw)
    scr = DosScreen(20, 5); st = _DosByteStream(scr)
    for i in range(len(raw)):
        before = scr.outside
        st.feed(raw[i:i+1])
        if scr.outside != before:
            print("OUTSIDE at", i, repr(raw[max(0,i-300):i+20]))
