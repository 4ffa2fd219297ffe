"""Rounds of the crash test: a scripted visit of the node's sysop, ended at a random moment by
SIGKILL, SIGHUP, SIGTERM or the caller hanging up; then every file of the game directory is
checked against its format and a later visit must reach the main menu and clean up.

The visit goes through the launcher, as a BBS starts it, and covers every kind of write the
game makes: a level played (a correct guess and the new word, a wrong guess, the level saved on
leaving it), the hand-over to maintenance, a word edited there, the top ten reset, the way back
to the game and the quit. The moment is drawn per round from a seeded generator: first a step
of the script (each equally likely), then a delay within the time that step took in a clean
visit on the same kind of line, so that short steps such as a reset get as many endings as the
long ones. A round is repeated from its seed and number alone.

Used by tests/e2e/test_crash.py (a few dozen rounds) and bench/crash_soak.py (the long run).
"""

from __future__ import annotations

import random
import shutil
import signal
import string
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

import game_files
from game_steps import BOARD_PROMPT, MENU_PROMPT, guess_word, set_new_word, shown
from tanglo_harness import LINE_KINDS, GameDir, Visit

ENDINGS = ("SIGKILL", "SIGHUP", "SIGTERM", "hang-up")
SIGNALS = {"SIGKILL": signal.SIGKILL, "SIGHUP": signal.SIGHUP, "SIGTERM": signal.SIGTERM}
# The clock of the programs runs this many times faster: the pauses of the script take a
# twentieth of their time, while the three minutes without input after which a visit ends by
# itself still take 9 real seconds, well beyond the few seconds a signal may take.
SPEED = 20
# Real seconds within which a visit ended by a hang-up signal or a closed line must be gone.
END_LIMIT = 5.0
SYSOP = "JANE SYSOP"
OTHER_CALLER = "MARY SMITH"
CLOSING = shown("Closing Door and Returning you to ")


@dataclass
class RoundResult:
    """What one round found."""
    number: int
    line: str
    ending: str
    step: str
    delay: float
    landed: bool = False            # the ending reached a running program
    landed_in: str = ""             # the step under way and the program running at that moment
    too_early: bool = False         # the signal came before the launcher could take any
    status: int | None = None       # the exit status of the ended visit
    seconds_to_end: float | None = None
    lock_left: list[str] | None = None
    problems: list[str] = field(default_factory=list)      # data files found bad
    leftovers: list[str] = field(default_factory=list)     # after a later start
    failures: list[str] = field(default_factory=list)      # everything else that went wrong

    @property
    def catchable(self) -> bool:
        return self.ending != "SIGKILL"

    @property
    def not_ended(self) -> bool:
        """A visit that a hang-up signal or a closed line did not end within the limit."""
        return self.catchable and self.landed and (
            self.seconds_to_end is None or self.seconds_to_end > END_LIMIT)

    def describe(self) -> str:
        head = (f"round {self.number} ({self.line}, {self.ending} {self.delay * 1000:.0f} ms "
                f"after step {self.step!r} began, in {self.landed_in}): ")
        late = []
        if self.not_ended:
            ended = "never" if self.seconds_to_end is None else f"{self.seconds_to_end:.1f} s"
            late = [f"ended after {ended} (status {self.status})"]
        return head + "; ".join(late + self.problems + self.failures +
                                [f"leftover {name}" for name in self.leftovers])


class Stopped(Exception):
    """The script stops: the visit is being ended."""


class Caller:
    """The caller's keyboard in a scripted visit: once the ending has come nothing more is
    typed, so that a visit that goes on after a hang-up is seen waiting, not kept busy."""

    def __init__(self, visit: Visit):
        self.visit = visit
        self.ended = threading.Event()
        self.step = ""

    def send(self, keys: str) -> None:
        if self.ended.is_set():
            raise Stopped()
        self.visit.send(keys)

    def expect(self, pattern, timeout=10):
        return self.visit.expect(pattern, timeout)

    def describe(self) -> str:
        return self.visit.describe()


# -- the script -------------------------------------------------------------------------------

@dataclass
class Plan:
    """The words of one scripted visit, drawn from the round's generator."""
    solved: int          # word of level 1 guessed correctly
    answer: str
    new_word: str        # the champion's new word for it
    missed: int          # word of level 1 guessed wrong
    edited: int          # word of level 2 replaced in maintenance
    edit_word: str


def random_word(rng: random.Random, shortest: int, longest: int) -> str:
    while True:
        word = "".join(rng.choice(string.ascii_uppercase)
                       for _ in range(rng.randint(shortest, longest)))
        if len(set(word)) > 1:
            return word


def make_plan(rng: random.Random, game: GameDir) -> Plan:
    level = game.read_lines("_TANGLO.LV1")
    solved, missed = rng.sample(range(1, 16), 2)
    return Plan(solved=solved, answer=level[2 + 6 * (solved - 1)],
                new_word=random_word(rng, 5, 7), missed=missed, edited=rng.randint(1, 15),
                edit_word=random_word(rng, 8, 11))


def menu(caller: Caller, timeout=30):
    caller.expect(MENU_PROMPT, timeout)


def step_start(caller, plan):
    menu(caller)


def step_level(caller, plan):
    caller.send("1")
    caller.expect(BOARD_PROMPT)


def step_correct_guess(caller, plan):
    guess_word(caller, plan.solved, plan.answer)


def step_new_word(caller, plan):
    caller.send("\r")
    set_new_word(caller, plan.new_word)


def step_wrong_guess(caller, plan):
    guess_word(caller, plan.missed, "WRONGLY")


def step_leave_level(caller, plan):
    caller.send("Q\r")
    menu(caller)


def step_to_maintenance(caller, plan):
    caller.send("S")
    caller.expect(shown("Enter Command: "), 30)


def step_word_edit(caller, plan):
    caller.send("4")
    caller.expect(shown("Enter Level to Edit (Q=Quit): "))
    caller.send("2")
    caller.expect(shown("Enter Word# to Edit (Q=Quit): "))
    caller.send(f"{plan.edited}\r")
    caller.expect(shown(" EDIT: "))
    caller.expect(shown("> "))
    caller.send(plan.edit_word + "\r")
    caller.expect(shown(f"Is {plan.edit_word} Spelled Correctly? [Y/N] "))
    caller.send("Y")
    caller.expect(shown("Scramble Word Again? [Y/N] -> "))


def step_store_word(caller, plan):
    caller.send("N")
    caller.expect(shown("Enter Level to Edit (Q=Quit): "))
    caller.send("Q")
    caller.expect(shown("Enter Command: "))


def step_top_ten_reset(caller, plan):
    caller.send("2")
    caller.expect(shown("Reset Top 10 List: Are You Sure? (Y/N): "))
    caller.send("Y")
    caller.expect(shown("Creating Player Stats..."))
    caller.expect(shown("Enter Command: "))


def step_back_to_game(caller, plan):
    caller.send("Q")
    menu(caller)


def step_quit(caller, plan):
    caller.send("Q")
    caller.expect(CLOSING)
    caller.visit.wait(10)


STEPS = (("start", step_start), ("level", step_level), ("correct guess", step_correct_guess),
         ("new word", step_new_word), ("wrong guess", step_wrong_guess),
         ("leave level", step_leave_level), ("to maintenance", step_to_maintenance),
         ("word edit", step_word_edit), ("store word", step_store_word),
         ("top-ten reset", step_top_ten_reset), ("back to game", step_back_to_game),
         ("quit", step_quit))


# -- the game directory -----------------------------------------------------------------------

def prepare_game(root: Path, installed: Path, seed_data: Path) -> GameDir:
    """A game directory with a game in it and node 1, whose sysop is JANE SYSOP."""
    if root.exists():
        shutil.rmtree(root)
    game = GameDir(root, installed)
    game.write_pat()
    game.write_node(1)
    game.copy_files(seed_data)
    return game


def start_visit(game: GameDir, line: str, name: str) -> Visit:
    """A node visit started through the launcher, as the node's batch file does."""
    game.write_door_sys(name=name)
    return Visit(game, program="TANGLO", args=["_TANGLO.C01"], line=line, speed=SPEED,
                 read_console=False)


def run_script(plan: Plan, caller: Caller, timings: list[float] | None = None,
               ending=None) -> str | None:
    """Runs the steps in order; `ending` is (step index, delay, function) and fires the
    ending that many seconds after the step began. Stops at the first step that cannot go on
    once the ending has come; a step that fails before gives the failure."""
    timer = None
    try:
        for index, (name, step) in enumerate(STEPS):
            if ending is not None and index == ending[0]:
                timer = threading.Timer(ending[1], ending[2])
                timer.start()
            began = time.monotonic()
            caller.step = name
            try:
                step(caller, plan)
            except (Stopped, AssertionError, OSError) as error:
                if caller.ended.is_set():
                    return None
                if timer is not None:
                    timer.cancel()
                return f"step {name!r} failed before the ending: {error}"
            if timings is not None:
                timings.append(time.monotonic() - began)
    finally:
        if timer is not None:
            timer.join()
    return None


def calibrate(work: Path, installed: Path, seed_data: Path, line: str) -> list[float]:
    """Runs the script once without an ending and gives how long each step took; the visit
    must leave every file sound and nothing behind."""
    game = prepare_game(work, installed, seed_data)
    timings: list[float] = []
    with start_visit(game, line, SYSOP) as visit:
        plan = make_plan(random.Random(0), game)
        failure = run_script(plan, Caller(visit), timings)
        assert failure is None, f"the clean visit on a {line} line: {failure}"
        status = visit.wait(10)
    problems = game_files.check_game_dir(game.path) + \
        [f"leftover {name}" for name in game_files.leftovers(game.path)]
    assert status == 0 and not problems and game.lock() is None, \
        f"the clean visit on a {line} line: status {status}, lock {game.lock()}, {problems}"
    return timings


# -- a round ----------------------------------------------------------------------------------

def round_generator(seed: int, number: int) -> random.Random:
    return random.Random(f"{seed}/{number}")


def choose(seed: int, number: int, timings: dict[str, list[float]]):
    """The line, ending, step and delay of a round: every line kind and every ending in turn,
    the step and the delay drawn."""
    rng = round_generator(seed, number)
    line = LINE_KINDS[number % len(LINE_KINDS)]
    ending = ENDINGS[(number // len(LINE_KINDS)) % len(ENDINGS)]
    step = rng.randrange(len(STEPS))
    delay = rng.uniform(0, timings[line][step] * 1.2)
    return rng, line, ending, step, delay


def signals_taken(pid: int) -> int:
    """The signals that the process catches, blocks or ignores, as a mask (bit n - 1 for
    signal n); 0 when it is gone."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return 0
    mask = 0
    for line in status.splitlines():
        if line.split(":")[0] in ("SigBlk", "SigIgn", "SigCgt"):
            mask |= int(line.split()[1], 16)
    return mask


def end_visit(visit: Visit, caller: Caller, ending: str, result: RoundResult) -> None:
    """Fires the ending; notes whether it reached a running program, and which."""
    caller.ended.set()
    try:
        program = Path(f"/proc/{visit.pid}/comm").read_text().strip()
    except OSError:
        program = "no program"
    result.landed_in = f"step {caller.step!r}, {program}"
    # Before its first instruction the launcher cannot take a signal, and nothing can change
    # what the signal then does; the programs after it must take them at every moment.
    sig = SIGNALS.get(ending)
    result.too_early = (program == "TANGLO" and result.catchable and sig is not None and
                        not signals_taken(visit.pid) & 1 << (sig - 1))
    if ending == "hang-up":
        result.landed = visit.running()
        visit.hangup()
        visit.ended_by_test_at = visit.hung_up_at
    else:
        result.landed = visit.signal(sig)
        visit.ended_by_test_at = visit.signalled_at if result.landed else time.monotonic()


def allowed_statuses(result: RoundResult) -> set[int]:
    """How a visit told to end may end: normally (0); when the caller hung up before a program
    opened the line, as a line that cannot be opened does (2); when the signal came before the
    launcher's first instruction, by that signal."""
    allowed = {0}
    if result.ending == "hang-up":
        allowed.add(2)
    if result.too_early:
        allowed.add(-SIGNALS[result.ending])
    return allowed


def run_round(seed: int, number: int, work: Path, installed: Path, seed_data: Path,
              timings: dict[str, list[float]]) -> RoundResult:
    rng, line, ending, step, delay = choose(seed, number, timings)
    result = RoundResult(number, line, ending, STEPS[step][0], delay)
    game = prepare_game(work, installed, seed_data)
    plan = make_plan(rng, game)

    with start_visit(game, line, SYSOP) as visit:
        caller = Caller(visit)
        failure = run_script(plan, caller,
                             ending=(step, delay, lambda: end_visit(visit, caller, ending, result)))
        if failure is not None:
            result.failures.append(failure + "\n" + visit.describe())
            return result
        try:
            result.status = visit.wait(END_LIMIT * 3)
            result.seconds_to_end = visit.exited_at - visit.ended_by_test_at
        except AssertionError:
            result.failures.append("still running 15 s after the ending\n" + visit.describe())
        if ending == "SIGKILL":
            result.landed = result.status == -signal.SIGKILL
        if not result.landed:
            return result
    if result.catchable:
        if result.status not in allowed_statuses(result):
            result.failures.append(f"exit status {result.status}")
        result.lock_left = game.lock()
        if result.lock_left is not None:
            result.failures.append(f"lock left: {result.lock_left}")
        # A visit told to end finishes every file it writes.
        for name in game_files.leftovers(game.path):
            result.failures.append(f"{name} left behind after the {ending}")
    result.problems = game_files.check_game_dir(game.path)
    recover(game, line, rng, result)
    return result


def recover(game: GameDir, line: str, rng: random.Random, result: RoundResult) -> None:
    """The next visit on the node: it reaches the main menu (a lock left by the killed visit
    is its own node's), the leftovers are gone, and it quits cleanly."""
    name = rng.choice((SYSOP, OTHER_CALLER))
    # A start takes away a killed program's temporary once nothing has written it for a minute
    # (a younger one may still be another machine's writer's); the next visit here comes at
    # once, so it finds the temporaries as a start a few minutes later would.
    game_files.age_temporaries(game.path, 180)
    with start_visit(game, line, name) as visit:
        try:
            visit.expect(MENU_PROMPT, 60)
        except AssertionError as error:
            result.failures.append(f"the next visit did not reach the main menu: {error}")
            return
        result.leftovers = game_files.leftovers(game.path)
        visit.send("Q")
        try:
            visit.expect(CLOSING, 10)
            status = visit.wait(10)
        except AssertionError as error:
            result.failures.append(f"the next visit did not quit: {error}")
            return
    if status != 0 or game.lock() is not None:
        result.failures.append(f"the next visit ended with {status}, lock {game.lock()}")
    for problem in game_files.check_game_dir(game.path):
        result.failures.append(f"after the next visit: {problem}")


def run_rounds(seed: int, rounds: int, work: Path, installed: Path, seed_data: Path,
               jobs: int = 2, report=None) -> list[RoundResult]:
    """Calibrates each kind of line, then runs the rounds, `jobs` at a time; `report` is
    called with each result as it comes."""
    work.mkdir(parents=True, exist_ok=True)
    with ThreadPoolExecutor(jobs) as pool:
        timings = dict(zip(LINE_KINDS, pool.map(
            lambda line: calibrate(work / f"calibrate-{line}", installed, seed_data, line),
            LINE_KINDS)))
        slots = [work / f"slot-{n}" for n in range(jobs)]
        free = list(slots)
        free_lock = threading.Lock()

        def one(number):
            with free_lock:
                slot = free.pop()
            try:
                result = run_round(seed, number, slot, installed, seed_data, timings)
            finally:
                with free_lock:
                    free.append(slot)
            if report is not None:
                report(result)
            return result
        return list(pool.map(one, range(rounds)))


def summary(results: list[RoundResult]) -> dict[str, int]:
    """The figures of a run."""
    landed = [r for r in results if r.landed]
    return {
        "rounds": len(results),
        "kills": sum(1 for r in landed if r.ending == "SIGKILL"),
        "signals": sum(1 for r in landed if r.ending in ("SIGHUP", "SIGTERM")),
        "signals before the launcher took any": sum(
            1 for r in landed if r.too_early and r.status == -SIGNALS[r.ending]),
        "hang-ups": sum(1 for r in landed if r.ending == "hang-up"),
        "files found bad": sum(len(game_files.bad_files(r.problems)) for r in results),
        "rounds with bad files": sum(1 for r in results if r.problems),
        "visits that did not end": sum(1 for r in results if r.not_ended),
        "locks left": sum(1 for r in landed if r.catchable and r.lock_left is not None),
        "leftovers after a later start": sum(len(r.leftovers) for r in results),
        "other failures": sum(len(r.failures) for r in results),
    }
