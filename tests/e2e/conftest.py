"""Fixtures of the end-to-end tests: the installed build and a fresh game directory per test."""

import pytest

import transcripts

from tanglo_harness import BUILD_DIR, LINE_KINDS, GameDir, Visit, install, make_seed_game


@pytest.fixture(scope="session")
def installed(tmp_path_factory):
    """The build of TANGLO_BUILD_DIR installed once with `cmake --install`."""
    try:
        return install(tmp_path_factory.mktemp("install"), BUILD_DIR)
    except RuntimeError as error:
        pytest.fail(str(error), pytrace=False)


@pytest.fixture
def game_dir(tmp_path, installed):
    """A fresh game directory on drive G: with _TANGLO.PAT and node 1 written (no game yet: the
    first visit makes a new game, which takes some seconds)."""
    game = GameDir(tmp_path / "game", installed)
    game.write_pat()
    game.write_node(1)
    return game


@pytest.fixture(scope="session")
def seeded_game_data(tmp_path_factory, installed):
    """The data files of a new game, made once by a local visit that quits at the main menu."""
    try:
        return make_seed_game(tmp_path_factory.mktemp("seed"), installed)
    except RuntimeError as error:
        pytest.fail(str(error), pytrace=False)


@pytest.fixture
def seeded_game_dir(game_dir, seeded_game_data):
    """Like game_dir, with the data files of a new game already there, so that a visit goes
    straight to the main menu."""
    game_dir.copy_files(seeded_game_data)
    return game_dir


@pytest.fixture(params=LINE_KINDS)
def line(request):
    """The kind of the caller's line: a test that takes it runs once on each kind (pty,
    stdio, fd, telnet) and starts its callers' visits on that kind."""
    return request.param


@pytest.fixture
def start_visit():
    """Starts visits like Visit(...) and closes every one of them after the test."""
    visits = []

    def start(*args, **kwargs):
        visit = Visit(*args, **kwargs)
        visits.append(visit)
        return visit
    yield start
    for visit in visits:
        visit.close()


@pytest.fixture(autouse=True)
def transcript(request):
    """Names the visits of the test in the record of TANGLO_TRANSCRIPT_DIR, when it is set."""
    with transcripts.recording(request.node.nodeid):
        yield
